// The design-source extraction without a window, in a machine root of its own: what the run
// folder offers, the copies with their log, a second extraction, wrong and short passwords, and
// targets that would leave the machine root.
#include "platform/machine_root.h"
#include "shell/source_extraction/source_extraction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace source_extraction {
namespace {

// Checks how design sources are copied out of a run folder into a drive folder, all inside a
// temporary machine root. The fixture sets ZEMLOR_ROOT and writes small .bin members, and
// extract() scans the run folder and hands the source name it found to extractSources() with a
// target, password and language. The tests then compare the log, the count and the folder of the
// outcome with what lies on disk. Copies that already exist are kept, so a loop that expects fresh
// ones has to clear drive_d first.
const std::array<char, 8> kPassword = {'S', 'e', 'c', 'r', 'e', 't', '1', '2'};

// GoogleTest builds a new fixture for each test, so each starts with an empty temporary root,
// which QTemporaryDir deletes with the object.
class Extraction : public ::testing::Test {
protected:
    // The variable is set before systemFolder() is asked, so that the run folder is worked out
    // from the temporary root.
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        qputenv("ZEMLOR_ROOT", root_.path().toUtf8());
        runFolder_ = platform::systemFolder() + "/Zemlor/Run1";
        ASSERT_TRUE(QDir().mkpath(runFolder_));
    }
    void TearDown() override { qunsetenv("ZEMLOR_ROOT"); }

    // WriteOnly truncates, so writing a name again replaces its bytes. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void member(const QString &name, const QByteArray &bytes) const
    {
        QFile file(runFolder_ + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // The three sources as an archive made on Windows may spell them.
    void allSources() const
    {
        member("Proj.DS6.bin", "design");
        member("proj.pic.BIN", "pictures");
        member("Proj.M.bin", "macros");
        member("GUI.bin", "screens");
    }
    // The run folder is scanned anew on each call, so members must be written before it. The
    // source name is passed on as found, also when there is no design project.
    Outcome extract(const QString &password, const QString &target = "D:\\Proj.DS6", Language language = Language::English) const
    {
        const SourceScan scan = scanRunFolder(runFolder_);
        return extractSources({runFolder_, scan.sourceName, target, password, language}, project::SuperPassword(kPassword));
    }
    // A file that is missing or can't be opened reads as empty, so compare only with text that
    // isn't empty.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString driveD() const { return platform::machineRoot() + "/drive_d"; }

    QTemporaryDir root_;
    QString runFolder_;
};

TEST_F(Extraction, TheRunFolderOffersItsSources)
{
    allSources();
    const SourceScan scan = scanRunFolder(runFolder_);
    // The .bin ending is dropped in either case while the rest keeps its spelling, so proj.pic.BIN
    // is listed as proj.pic. GUI.bin is not offered.
    EXPECT_EQ(scan.log, (QStringList{"Proj.DS6", "Proj.M", "proj.pic"}));
    EXPECT_EQ(scan.sourceName, "Proj.DS6");
    EXPECT_EQ(scan.target, "D:\\Proj.DS6");
}

TEST_F(Extraction, CopiesThenASecondExtractionCopiesNothing)
{
    allSources();
    const Outcome first = extract("Secret12");
    // The copies take the target's name and a capital ending, so proj.pic.BIN arrives as Proj.PIC.
    // The order is DS6, PIC, M, unlike the scan's DS6, M, pic.
    EXPECT_EQ(first.log, (QStringList{"------------------------------------", "", "Begin to extract: Proj.DS6", "Extract success!", "",
                                      "Begin to extract: Proj.PIC", "Extract success!", "", "Begin to extract: Proj.M",
                                      "Extract success!"}));
    EXPECT_EQ(first.copied, 3);
    EXPECT_EQ(first.folder, driveD() + "/Proj");
    EXPECT_EQ(contents(driveD() + "/Proj/Proj.DS6"), "design");
    EXPECT_EQ(contents(driveD() + "/Proj/Proj.PIC"), "pictures");
    EXPECT_EQ(contents(driveD() + "/Proj/Proj.M"), "macros");

    // New bytes in the source make an overwrite visible: the copy must still read "design"
    // afterwards.
    member("Proj.DS6.bin", "changed");
    const Outcome second = extract("Secret12");
    EXPECT_EQ(second.copied, 0);
    // The second run still logs that it begins, but without a success line, so the log alone tells
    // the two runs apart.
    EXPECT_FALSE(second.log.contains("Extract success!"));
    EXPECT_TRUE(second.log.contains("Begin to extract: Proj.DS6"));
    EXPECT_EQ(contents(driveD() + "/Proj/Proj.DS6"), "design") << "the first extraction's copy is not overwritten";
}

TEST_F(Extraction, RefusalsCopyNothing)
{
    struct Case {
        const char *name;
        bool withSources;
        QString password;
        QString line;
    };
    // The first three cases give one and the same line for a right, a wrong and an empty password,
    // so a missing design project is reported ahead of any password error.
    const Case cases[] = {
        {"no design project, right password", false, "Secret12", "There is no extractable file!"},
        {"no design project, wrong password", false, "nope", "There is no extractable file!"},
        {"no design project, no password", false, "", "There is no extractable file!"},
        {"wrong password", true, "Secret13", "Source file super password error!"},
        {"case counts", true, "secret12", "Source file super password error!"},
        {"a leading part is not enough", true, "Secret1", "Source file super password error!"},
    };
    for (const Case &c : cases) {
        // Without this, Proj.PIC.bin of the early cases would lie beside proj.pic.BIN of the later
        // ones on a file system that tells case apart.
        QDir(runFolder_).removeRecursively();
        QDir().mkpath(runFolder_);
        if (c.withSources)
            allSources();
        else
            member("Proj.PIC.bin", "pictures");
        const Outcome outcome = extract(c.password);
        EXPECT_EQ(outcome.log, (QStringList{"------------------------------------", c.line})) << c.name;
        EXPECT_EQ(outcome.copied, 0) << c.name;
        EXPECT_TRUE(outcome.folder.isEmpty()) << c.name;
        // A refusal comes before any folder is made: not even drive_d may exist.
        EXPECT_FALSE(QDir(driveD()).exists()) << c.name;
    }
}

TEST_F(Extraction, AShortPasswordIsTypedWithoutItsZeroPadding)
{
    // Header bytes "abc" and five zero bytes: the edit gives no way to type the zeros, so they
    // are not asked for.
    const project::SuperPassword shortOne(std::array<char, 8>{'a', 'b', 'c', 0, 0, 0, 0, 0});
    // Only the three bytes before the zeros count: "abc" copies 3 files, while "abc" with five
    // spaces has the full eight characters and still fails, as spaces are not zero bytes.
    const struct {
        QString typed;
        int copied;
    } cases[] = {{"abc", 3}, {"abc     ", 0}, {"ab", 0}, {"", 0}};
    for (const auto &c : cases) {
        // Copies left by "abc" would make the later cases yield 0 even if their passwords were
        // accepted.
        QDir(driveD()).removeRecursively();
        allSources();
        const SourceScan scan = scanRunFolder(runFolder_);
        const Outcome outcome = extractSources({runFolder_, scan.sourceName, "D:\\Proj.DS6", c.typed, Language::English}, shortOne);
        EXPECT_EQ(outcome.copied, c.copied) << c.typed.toStdString();
        // Ties a count of 0 to the password, so that it can't come from some other refusal.
        EXPECT_EQ(outcome.log.contains("Source file super password error!"), c.copied == 0) << c.typed.toStdString();
    }
}

TEST_F(Extraction, TheTargetsFolder)
{
    struct Case {
        const char *name;
        QString target;
        QString file;   // under drive_d; empty: refused
    };
    // The name without .DS6 becomes both the folder and the file: D:\v1.2\Line gives
    // v1.2/Line/Line.DS6, and the dot in v1.2 is not taken for an ending. "Saved" and "ab" guard
    // against cutting four characters off blindly.
    const Case cases[] = {
        {"the offered target", "D:\\Proj.DS6", "Proj/Proj.DS6"},
        {"a name typed without .DS6 keeps all of it", "D:\\Saved", "Saved/Saved.DS6"},
        {"a short name", "D:\\ab", "ab/ab.DS6"},
        {"a dotted folder", "D:\\v1.2\\Line", "v1.2/Line/Line.DS6"},
        {"dot-dot out of the root", "D:\\..\\..\\..\\..\\tmp\\Proj.DS6", ""},
        {"a path of this machine outside the root", "/tmp/zemlor-elsewhere/Proj.DS6", ""},
        {"a relative path", "Proj.DS6", ""},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        QDir(driveD()).removeRecursively();
        QDir(runFolder_).removeRecursively();
        QDir().mkpath(runFolder_);
        allSources();
        const Outcome outcome = extract("Secret12", c.target);
        if (c.file.isEmpty()) {
            EXPECT_EQ(outcome.copied, 0) << c.name;
            EXPECT_TRUE(outcome.folder.isEmpty()) << c.name;
            // Fatal on purpose: log[1] below needs the separator line and the message to be there.
            ASSERT_EQ(outcome.log.size(), 2) << c.name;
            EXPECT_TRUE(outcome.log[1].startsWith("The target lies outside")) << c.name;
        } else {
            EXPECT_EQ(outcome.copied, 3) << c.name;
            EXPECT_EQ(contents(driveD() + "/" + c.file), "design") << c.name;
        }
    }
    // The count and drive_d would not show a folder made at the absolute path itself, so it is
    // looked for here.
    EXPECT_FALSE(QDir("/tmp/zemlor-elsewhere").exists());
}

TEST_F(Extraction, ChineseLog)
{
    // One set of sources serves both runs, since the refused first one leaves no copies to block
    // the second.
    allSources();
    const Outcome wrong = extract("x", "D:\\Proj.DS6", Language::Chinese);
    // The marks differ and are compared exactly: this line ends in an ASCII exclamation mark, the
    // success line in a full-width one.
    EXPECT_EQ(wrong.log.last(), "源文件超级密码错误!");
    const Outcome right = extract("Secret12", "D:\\Proj.DS6", Language::Chinese);
    EXPECT_TRUE(right.log.contains("开始提取: Proj.DS6"));
    EXPECT_TRUE(right.log.contains("提取成功！"));
}

} // namespace
} // namespace source_extraction
