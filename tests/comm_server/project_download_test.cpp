/*
 * Runs whole project downloads against the link server and compares what arrives with the files on
 * disk. A download brings the offered files in order, the archive first and then the retained
 * register files that loading added to the offer. The tests also cover how those register files
 * are saved when a further client downloads, and loaded again. The application path has to be set
 * before a load or a save, since without it neither touches a file.
 */
#include "comm_server/server_core/retained_registers.h"
#include "platform/machine_root.h"
#include "session_fixture.h"

#include <QFileInfo>

namespace {

using namespace merlo;
using namespace server_test;

// The full size of one retained file. A saved file must have exactly this size, and a much shorter
// one fails to load.
constexpr qsizetype kServerDatBytes = 175046;

// The seed shifts every byte, so files made with different seeds differ at each position: seed 1
// starts 1, 8, 15 and seed 2 starts 2, 9, 16. The buffer can start uninitialized because the loop
// writes all of it.
QByteArray pattern(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return bytes;
}

class ProjectDownloadTest : public SessionTest {
protected:
    QString archive() const { return platform::programFolder() + "Taverlin.vn6"; }
    // The closing slash matters, as file names are appended to the folder directly.
    QString dataFolder() const { return root() + "/orvex/"; }
};

TEST_F(ProjectDownloadTest, ArchiveAndBothRetainedFilesArriveByteForByte)
{
    // 6144 bytes end exactly on a chunk's end, so the last chunk is a full one and the transfer
    // must end without a fourth.
    const QByteArray archiveBytes = pattern(2048 * 3, 1);
    QByteArray link1 = pattern(kServerDatBytes, 2);
    // Words are stored low byte first, so 34 12 has to load as 0x1234.
    link1[0] = 0x34;   // word 0 of word area 0
    link1[1] = 0x12;
    const QByteArray link2 = pattern(kServerDatBytes, 3);
    writeFile(archive(), archiveBytes);
    writeFile(dataFolder() + "Link1.Dat", link1);
    writeFile(dataFolder() + "Link2.Dat", link2);
    // The archive is offered before the load appends the two register files, which gives the order
    // expected below: archive, Link1.Dat, Link2.Dat.
    context_.offeredFiles.setArchive(archive());
    context_.applicationPath.replace(dataFolder());
    EXPECT_EQ(loadBothRegisterDat(context_), (QStringList{"Load: < " + dataFolder() + "Link1.Dat > Succeed",
                                                          "Load: < " + dataFolder() + "Link2.Dat > Succeed"}));
    EXPECT_EQ(context_.words.read(0, 0), 0x1234);

    auto client = connectClient();
    const DownloadResult got = downloadProject(*client);
    ASSERT_TRUE(got.done) << got.fault.toStdString();
    ASSERT_EQ(got.files.size(), 3u) << "three announcements, each after the code word 1";
    EXPECT_EQ(got.files[0].line, "6144|Taverlin.vn6\r\n");
    EXPECT_EQ(got.files[0].bytes, archiveBytes);
    EXPECT_EQ(got.files[0].chunks, 3) << "2048 x 3 bytes take three chunks";
    EXPECT_EQ(got.files[1].name, "Link1.Dat");
    EXPECT_EQ(got.files[1].bytes, link1);
    EXPECT_EQ(got.files[2].name, "Link2.Dat");
    EXPECT_EQ(got.files[2].bytes, link2);
    EXPECT_TRUE(client->silent()) << "nothing follows the transfer's end";
    EXPECT_EQ(context_.clients.size(), 1);
    EXPECT_FALSE(context_.clients.paused()) << "the end of the download ends the pause";
    // The message is posted to the recorder and only counted once this thread handles its events,
    // which waitFor does.
    ASSERT_TRUE(waitFor([&] { return recorder_.count(WM_NEWCLIENT) == 1; }));
    EXPECT_EQ(context_.clients.entries().front().name, "Client-0");
}

TEST_F(ProjectDownloadTest, MissingFileIsAnnouncedEmptyAndOneEmptyRequestEndsIt)
{
    // A path is offered even when no file is there. It is announced with size 0, and the client
    // still makes one chunk request before the end comes.
    context_.offeredFiles.setArchive(archive());   // not there
    auto client = connectClient();
    const DownloadResult got = downloadProject(*client);
    ASSERT_TRUE(got.done) << got.fault.toStdString();
    ASSERT_EQ(got.files.size(), 1u);
    EXPECT_EQ(got.files[0].line, "0|Taverlin.vn6\r\n");
    EXPECT_EQ(got.files[0].chunks, 1);
}

TEST_F(ProjectDownloadTest, DownloadAgainKeepsTheEntry)
{
    writeFile(archive(), pattern(10, 4));
    context_.offeredFiles.setArchive(archive());
    auto client = registeredClient();
    const DownloadResult again = downloadProject(*client);
    EXPECT_TRUE(again.done);
    EXPECT_EQ(context_.clients.size(), 1);
    ASSERT_TRUE(waitFor([&] { return recorder_.count(WM_NEWCLIENT) == 1; }));
    // The wait above is already satisfied by the first message, so this pause gives a wrong second
    // one time to arrive.
    settle();
    EXPECT_EQ(recorder_.count(WM_NEWCLIENT), 1) << "no new client the second time";
}

TEST_F(ProjectDownloadTest, FurtherClientsDownloadSavesTheRetainedFilesFirst)
{
    writeFile(archive(), pattern(10, 5));
    context_.offeredFiles.setArchive(archive());
    context_.applicationPath.replace(dataFolder());
    QDir().mkpath(dataFolder());
    auto first = registeredClient();
    EXPECT_FALSE(QFile::exists(dataFolder() + "Link1.Dat")) << "the first client's download saves nothing";

    context_.words.write(0, 5, 555);
    // Link 2's word areas start at 8, the same base its file is loaded with below, so the fourth
    // section is area 11 and 255 its last index.
    context_.words.write(8 + 3, 255, 77);   // the last word of link 2's fourth section
    context_.bits.write(0, 0, 1);
    auto second = registeredClient();
    EXPECT_TRUE(waitForLog("Save: < " + dataFolder() + "Link1.Dat > Succeed"));
    EXPECT_TRUE(waitForLog("Save: < " + dataFolder() + "Link2.Dat > Succeed"));
    // A fresh context holds none of the values written above, so whatever it reads back came from
    // the files.
    ServerContext reread;
    ASSERT_EQ(QFileInfo(dataFolder() + "Link1.Dat").size(), kServerDatBytes);
    EXPECT_EQ(LoadRegisterDat(reread, 0, dataFolder() + "Link1.Dat"), "Load: < " + dataFolder() + "Link1.Dat > Succeed");
    EXPECT_EQ(LoadRegisterDat(reread, 8, dataFolder() + "Link2.Dat"), "Load: < " + dataFolder() + "Link2.Dat > Succeed");
    EXPECT_EQ(reread.words.read(0, 5), 555);
    EXPECT_EQ(reread.words.read(11, 255), 77);
    EXPECT_EQ(reread.bits.read(0, 0), 0) << "the bit sections are written as zeros";
}

TEST_F(ProjectDownloadTest, FailedSaveIsLoggedAndTheDownloadGoesOn)
{
    writeFile(archive(), pattern(10, 6));
    context_.offeredFiles.setArchive(archive());
    context_.applicationPath.replace(dataFolder());
    // mkpath creates both levels, so Link1.Dat is itself a folder and cannot be written as a file.
    // Link2.Dat beside it can, which shows that one failed save does not stop the other.
    QDir().mkpath(dataFolder() + "Link1.Dat/in-the-way");   // a folder where the file should go
    auto first = registeredClient();
    auto second = connectClient();
    const DownloadResult got = downloadProject(*second);
    EXPECT_TRUE(got.done) << "the client gets its project all the same";
    EXPECT_TRUE(waitForLogStarting("Save: < " + dataFolder() + "Link1.Dat > Fail "));
    EXPECT_TRUE(waitForLog("Save: < " + dataFolder() + "Link2.Dat > Succeed"));
}

TEST_F(ProjectDownloadTest, LoadingTellsMissingAndBrokenFilesAndOffersEachOnce)
{
    context_.offeredFiles.setArchive(archive());
    context_.applicationPath.replace(dataFolder());
    // The bytes give the words 1 and 2 and a lone 03. The length is passed because the literal
    // contains zero bytes, where a plain string would end.
    writeFile(dataFolder() + "Link1.Dat", QByteArray("\x01\x00\x02\x00\x03", 5));   // two words and a half
    EXPECT_EQ(loadBothRegisterDat(context_), (QStringList{"Load: < " + dataFolder() + "Link1.Dat > Fail ",
                                                          dataFolder() + "Link2.Dat not FileExists！"}));
    EXPECT_EQ(context_.words.read(0, 0), 1) << "what was read before the error stays";
    EXPECT_EQ(context_.words.read(0, 1), 2);
    // The second load meets the same broken file again and must not add it to the offer twice.
    loadBothRegisterDat(context_);
    EXPECT_EQ(context_.offeredFiles.files(), (QStringList{archive(), dataFolder() + "Link1.Dat"}))
        << "the broken file is offered, once; the missing one not at all";

    context_.applicationPath.replace(QString());
    EXPECT_TRUE(loadBothRegisterDat(context_).isEmpty()) << "without ApplicationPath nothing is read";
    EXPECT_TRUE(saveBothRegisterDat(context_).isEmpty()) << "nor written anywhere";
}

} // namespace
