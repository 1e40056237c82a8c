// Archives made by the 7-Zip tool unpack to the tree its own extraction makes; bad archives fail.
#include "archive_peers.h"
#include "shell/archive/seven_zip_extract.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace archive_test;
using shell::KeepPaths;
using shell::Recurse;

// A project-like tree: nested folders, an empty file and folder, names beyond ASCII, mixed case.
void writeProjectTree(const QString &root)
{
    writeFile(root + QStringLiteral("/GUI.bin"), sampleBytes(300000, 1));
    writeFile(root + QStringLiteral("/Extend.bin"), sampleBytes(508, 2));
    writeFile(root + QStringLiteral("/Sub-macro #3.bin"), sampleBytes(4000, 3));
    writeFile(root + QStringLiteral("/empty.bin"), {});
    writeFile(root + QStringLiteral("/画面 一.txt"), QStringLiteral("第一画面\n").toUtf8());
    writeFile(root + QStringLiteral("/Größe/Ärger.Bmp"), sampleBytes(70000, 4));
    writeFile(root + QStringLiteral("/pics/deep/er/P1_2.Bmp"), sampleBytes(120000, 5));
    writeFile(root + QStringLiteral("/pics/s1.wav"), sampleBytes(50000, 6));
    // No file lies in this folder, so it has to be made by itself; it checks that folders are
    // unpacked even when no member inside them would create them.
    QDir().mkpath(root + QStringLiteral("/pics/empty folder"));
    QFile::copy(QStringLiteral("/bin/ls"), root + QStringLiteral("/tool.exe"));   // something for the x86 filters
}

// Every test gets its own fixture object and with it a fresh temporary folder, which holds the
// source tree, the archives and the unpacked trees and is removed when the object goes.
class UnpackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sevenZip_ = findTool(QStringLiteral("7zz"));
        // A skip in SetUp keeps the test body from running, so no test sees an empty tool path or
        // a missing source tree.
        if (sevenZip_.isEmpty())
            GTEST_SKIP() << "7zz (Debian package 7zip) is not installed";
        ASSERT_TRUE(work_.isValid());
        // The source is a folder of its own inside work_, so archives and output written beside it
        // are never packed into a later archive.
        source_ = work_.filePath(QStringLiteral("source"));
        writeProjectTree(source_);
    }

    // The extra switches go between the archive type and the archive name. The check is an EXPECT
    // because gtest's ASSERT macros only work in functions that return void; after a failure the
    // path is still returned and the test goes on.
    QString makeArchive(const QString &name, const QStringList &switches)
    {
        const QString archive = work_.filePath(name);
        // Packing "." from inside the source folder gives the members paths relative to it, such
        // as pics/s1.wav, which the masks and the tree comparison rely on.
        const ToolRun run = runTool(sevenZip_, QStringList{QStringLiteral("a"), QStringLiteral("-t7z")} + switches
                                                   + QStringList{archive, QStringLiteral(".")},
                                    source_);
        EXPECT_TRUE(run.finished && run.exitCode == 0) << run.output.toStdString();
        return archive;
    }

    // Unpacks with the tool itself to get the tree that ours is compared with. The -o switch takes
    // its folder without a space, and -y answers every question with yes, so the run cannot wait
    // for input.
    std::vector<TreeEntry> sevenZipTree(const QString &archive, const QString &folder)
    {
        const ToolRun run = runTool(sevenZip_, {QStringLiteral("x"), archive, QStringLiteral("-o") + folder, QStringLiteral("-y")});
        EXPECT_TRUE(run.finished && run.exitCode == 0) << run.output.toStdString();
        return snapshot(folder);
    }

    // Unpacks everything with its folders and returns the result code; with no owner given, nobody
    // receives progress or log lines.
    static int unpack(const QString &archive, const QString &folder, const shell::SevenZipOwner &owner = {})
    {
        return shell::SevenZipExtract(owner, archive, QStringLiteral("*.*"), folder, KeepPaths::Yes, Recurse::Yes);
    }

    QString sevenZip_;
    QTemporaryDir work_;
    QString source_;
};

// The expected tree comes from the tool's extraction of the same archive, not from the source
// folder, so whatever the archive itself does not keep cannot cause a difference.
TEST_F(UnpackTest, EveryMethodGivesTheToolsOwnTree)
{
    const struct {
        const char *name;
        QStringList switches;
    } cases[] = {
        {"LZMA2 in one solid block", {QStringLiteral("-m0=LZMA2"), QStringLiteral("-ms=on")}},
        {"LZMA, one block per file", {QStringLiteral("-m0=LZMA"), QStringLiteral("-ms=off")}},
        {"PPMd", {QStringLiteral("-m0=PPMd")}},
        {"BCJ2 filter", {QStringLiteral("-mf=BCJ2")}},
        {"BCJ filter", {QStringLiteral("-mf=BCJ")}},
        {"solid blocks of two files", {QStringLiteral("-ms=2f")}},
        {"stored", {QStringLiteral("-m0=Copy")}},
    };
    int n = 0;
    for (const auto &c : cases) {
        // n is raised here and only read in the lines below, so this line must stay first: the
        // first case uses a1.7z, tool1 and ours1. Separate folders keep one case's files from
        // hiding what the next one fails to write.
        const QString archive = makeArchive(QStringLiteral("a%1.7z").arg(++n), c.switches);
        const std::vector<TreeEntry> expected = sevenZipTree(archive, work_.filePath(QStringLiteral("tool%1").arg(n)));
        const QString ours = work_.filePath(QStringLiteral("ours%1").arg(n));
        std::vector<QString> log;
        shell::SevenZipOwner owner;
        owner.log = [&log](const QString &line) { log.push_back(line); };
        EXPECT_EQ(unpack(archive, ours, owner), 0) << c.name << ": " << (log.empty() ? "" : log.back().toStdString());
        EXPECT_EQ(snapshot(ours), expected) << c.name;
        // Two empty trees would be equal as well. The source has nine files and five folders, so
        // at least 12 entries show that something was really unpacked.
        EXPECT_GE(expected.size(), 12u) << c.name;
    }
}

TEST_F(UnpackTest, ProgressRunsUpToTheTotalAndCanAbort)
{
    const QString archive = makeArchive(QStringLiteral("p.7z"), {});
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    shell::SevenZipOwner owner;
    // The callback gets the total first and the bytes done second; returning true lets the
    // unpacking go on, and false aborts it.
    owner.progress = [&calls](uint64_t total, uint64_t done) {
        calls.emplace_back(total, done);
        return true;
    };
    ASSERT_EQ(unpack(archive, work_.filePath(QStringLiteral("out")), owner), 0);
    ASSERT_FALSE(calls.empty());
    // The total counts unpacked bytes, so it is compared with the summed sizes of the source files
    // and not with the size of the archive.
    uint64_t sourceBytes = 0;
    for (const TreeEntry &entry : snapshot(source_))
        sourceBytes += static_cast<uint64_t>(entry.content.size());
    EXPECT_EQ(calls.back().first, sourceBytes);
    EXPECT_EQ(calls.back().second, sourceBytes);
    // Starts at 1 because each call is compared with the one before it. Equal values pass:
    // progress may repeat but not go back.
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_GE(calls[i].second, calls[i - 1].second);

    // The same owner is used again with a callback that refuses at once; the result must be 2, not
    // the 1 of a damaged archive.
    owner.progress = [](uint64_t, uint64_t) { return false; };
    EXPECT_EQ(unpack(archive, work_.filePath(QStringLiteral("aborted")), owner), 2);
}

TEST_F(UnpackTest, MasksPathsAndRecursionChooseTheMembers)
{
    const QString archive = makeArchive(QStringLiteral("m.7z"), {});
    // A mask that selects nothing is no failure: *.bmp without recursion expects an empty list and
    // still the result 0.
    const struct {
        const char *name;
        const char *masks;
        KeepPaths keepPaths;
        Recurse recurse;
        std::vector<const char *> files;
    } cases[] = {
        {"root name, case ignored", "gui.BIN", KeepPaths::Yes, Recurse::No, {"GUI.bin"}},
        {"pictures at any depth", "*.bmp", KeepPaths::Yes, Recurse::Yes, {"Größe/Ärger.Bmp", "pics/deep/er/P1_2.Bmp"}},
        {"pictures at the root only", "*.bmp", KeepPaths::Yes, Recurse::No, {}},
        {"a folder with its contents", "pics", KeepPaths::Yes, Recurse::No, {"pics/deep/er/P1_2.Bmp", "pics/s1.wav"}},
        {"second mask included", "Extend.bin,*.wav", KeepPaths::Yes, Recurse::Yes, {"Extend.bin", "pics/s1.wav"}},
        {"flat drops the folders", "*.bmp,*.wav", KeepPaths::No, Recurse::Yes, {"P1_2.Bmp", "s1.wav", "Ärger.Bmp"}},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString out = work_.filePath(QStringLiteral("masks%1").arg(++n));
        EXPECT_EQ(shell::SevenZipExtract({}, archive, QString::fromUtf8(c.masks), out, c.keepPaths, c.recurse), 0) << c.name;
        std::vector<QString> files;
        for (const TreeEntry &entry : snapshot(out)) {
            // Folders are left out of the comparison, as the cases list only files.
            if (entry.type == 'f')
                files.push_back(entry.path);
        }
        std::vector<QString> expected;
        for (const char *file : c.files)
            expected.push_back(QString::fromUtf8(file));
        // The files found are not sorted here, so the snapshot's order has to agree with
        // QString's, which goes by UTF-16 code units: P1_2.Bmp, s1.wav, Ärger.Bmp, as Ä comes
        // after every ASCII letter.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files, expected) << c.name;
    }
}

TEST_F(UnpackTest, MissingOrDamagedArchiveGivesOne)
{
    const QString good = makeArchive(QStringLiteral("good.7z"), {QStringLiteral("-m0=LZMA2")});
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();

    QByteArray flipped = bytes;
    // A 7z archive starts with a header of 32 bytes and the packed streams follow it, so bytes 200
    // to 259 are member data. XOR with a value other than zero changes each of them.
    for (int i = 200; i < 260; ++i)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    // The cases fail at different stages: flipped data leaves the headers readable, half a file
    // has lost the headers at its end, and six bytes are just the signature.
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"packed data flipped", flipped},
        {"cut in half", bytes.left(bytes.size() / 2)},
        {"signature only", bytes.left(6)},
        {"not an archive", QByteArrayLiteral("GUI.bin is not here\n")},
        {"empty file", {}},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString archive = work_.filePath(QStringLiteral("bad%1.7z").arg(++n));
        writeFile(archive, c.content);
        QString report;
        shell::SevenZipOwner owner;
        // Each line replaces the one before, so the check below wants the error in the last line
        // logged, not just somewhere in the log.
        owner.log = [&report](const QString &line) { report = line; };
        EXPECT_EQ(unpack(archive, work_.filePath(QStringLiteral("bad%1").arg(n)), owner), 1) << c.name;
        EXPECT_TRUE(report.toLower().contains(QLatin1String("error:"))) << c.name << ": " << report.toStdString();
    }
    // This archive was never written, so the same result also covers a file that cannot be opened.
    EXPECT_EQ(unpack(work_.filePath(QStringLiteral("missing.7z")), work_.filePath(QStringLiteral("none"))), 1);
}

TEST_F(UnpackTest, DamagedMemberLeavesNoHalfFile)
{
    const struct {
        const char *name;
        QStringList switches;
    } cases[] = {
        {"compressed stream damaged", {QStringLiteral("-m0=LZMA2"), QStringLiteral("-ms=off")}},
        {"stored data damaged: only the checksum tells", {QStringLiteral("-m0=Copy")}},
    };
    // Paths and contents of the source are the reference here, since the tool's own extraction of
    // a damaged archive would be no measure.
    const std::vector<TreeEntry> source = snapshot(source_);
    int n = 0;
    for (const auto &c : cases) {
        QFile file(makeArchive(QStringLiteral("one%1.7z").arg(++n), c.switches));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        // The packed streams come first and fill most of the archive: its middle is member data.
        for (int i = 0; i < 16; ++i)
            bytes[bytes.size() / 2 + i] = static_cast<char>(bytes[bytes.size() / 2 + i] ^ 0xFF);
        const QString damaged = work_.filePath(QStringLiteral("damaged%1.7z").arg(n));
        writeFile(damaged, bytes);
        const QString out = work_.filePath(QStringLiteral("half%1").arg(n));
        EXPECT_EQ(unpack(damaged, out), 1) << c.name;
        // A file may be missing after the failure, but one that is there must have its full
        // original content. Files that do not depend on the damaged bytes may therefore stay.
        for (const TreeEntry &entry : snapshot(out)) {
            if (entry.type != 'f')
                continue;
            const auto original = std::find_if(source.begin(), source.end(), [&](const TreeEntry &s) { return s.path == entry.path; });
            // An ASSERT, because the next line reads through the iterator, which must not happen
            // at the end of the list.
            ASSERT_NE(original, source.end()) << entry.path.toStdString();
            EXPECT_EQ(entry.content, original->content) << c.name << ": " << entry.path.toStdString();
        }
    }
}

} // namespace
