// Members that try to leave the output folder are refused, and nothing lands outside it.
#include "archive_peers.h"
#include "shell/archive/seven_zip_extract.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace archive_test;

// Each test gets its own temporary tree: "pack" holds the archive and its inputs, "target" is the
// place links point to, and "run/out" receives the members. A test describes members as mtree
// lines, packs them with makeArchive, extracts with unpack, and then looks at the output folder,
// at "target" or at everything around them.
class EscapeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bsdtar_ = findTool(QStringLiteral("bsdtar"));
        if (bsdtar_.isEmpty())
            GTEST_SKIP() << "bsdtar (Debian package libarchive-tools) is not installed";
        ASSERT_TRUE(work_.isValid());
        // Every mtree member takes its content from this file, so each is 8 bytes long; the limits
        // test counts on that size.
        writeFile(work_.filePath(QStringLiteral("pack/content")), QByteArrayLiteral("payload\n"));
        QDir().mkpath(work_.filePath(QStringLiteral("target")));
        // Two levels below the temporary folder, so that "../up.txt" would land in "run" and
        // "..\..\win.txt" below "sub" would too, both where outside() sees them.
        out_ = work_.filePath(QStringLiteral("run/out"));
        QDir().mkpath(out_);
    }

    // A 7z archive of ok.txt, the member lines written as bsdtar's mtree input, and real files
    // named by their absolute paths; -P keeps ".." and absolute names as they are.
    QString makeArchive(const QString &memberLines, const QStringList &absoluteFiles = {})
    {
        // ok.txt goes into every archive, which lets a test tell one refused member from an
        // extraction that wrote nothing.
        const QString listing = work_.filePath(QStringLiteral("pack/members.mtree"));
        writeFile(listing, (QStringLiteral("#mtree\n./ok.txt type=file contents=content\n") + memberLines).toUtf8());
        const QString archive = work_.filePath(QStringLiteral("pack/evil.7z"));
        QFile::remove(archive);
        // The "@" makes bsdtar take its entries from the mtree listing instead of packing the
        // listing as a file.
        const QStringList arguments = QStringList{QStringLiteral("-c"), QStringLiteral("-P"), QStringLiteral("--format"),
                                                  QStringLiteral("7zip"), QStringLiteral("-f"), archive, QLatin1Char('@') + listing}
                                      + absoluteFiles;
        // Runs in "pack" because contents=content is a relative path.
        const ToolRun run = runTool(bsdtar_, arguments, work_.filePath(QStringLiteral("pack")));
        EXPECT_TRUE(run.finished && run.exitCode == 0) << run.output.toStdString();
        return archive;
    }

    // Everything outside the output folder, and outside the packing folder, which the tools use.
    std::vector<TreeEntry> outside() const
    {
        std::vector<TreeEntry> entries;
        for (const TreeEntry &entry : snapshot(work_.path())) {
            // The trailing slash matters: a sibling such as "run/outside.txt" still counts as
            // outside.
            const bool mine = entry.path == QLatin1String("run/out") || entry.path.startsWith(QLatin1String("run/out/"));
            if (!mine && !entry.path.startsWith(QLatin1String("pack/")))
                entries.push_back(entry);
        }
        return entries;
    }

    // Returns the extractor's result: the tests expect 0 for a whole extraction and 1 when a
    // member or the archive failed. refused must be a valid pointer, reasons may be null.
    int unpack(const QString &archive, QStringList *refused, QStringList *reasons = nullptr,
               const outside::sevenzip::ExtractLimits &limits = {})
    {
        shell::SevenZipOwner owner;
        owner.refusedMember = [refused, reasons](const QString &member, const QString &reason) {
            *refused << member;
            if (reasons)
                *reasons << reason;
        };
        // Failures share the reasons list but add nothing to refused, so an empty refused with one
        // reason means that no single member was turned down.
        owner.failure = [reasons](const QString &reason) {
            if (reasons)
                *reasons << reason;
        };
        owner.limits = limits;
        return shell::SevenZipExtract(owner, archive, QStringLiteral("*.*"), out_, shell::KeepPaths::Yes, shell::Recurse::Yes);
    }

    // Thirty steps of 200 characters: each step can be made through its parent's descriptor, but
    // the whole path is past what any call by path takes.
    static QString deepPath()
    {
        // 30 names of 200 characters and 29 slashes make 6029 characters, past Linux's path limit
        // of 4096, while each name stays below the usual 255.
        QStringList steps;
        for (int i = 0; i < 30; ++i)
            steps << QString(200, QLatin1Char('a' + i % 26));
        return steps.join(QLatin1Char('/'));
    }

    QString bsdtar_;
    // Deletes the whole tree when the fixture is destroyed.
    QTemporaryDir work_;
    QString out_;
};

TEST_F(EscapeTest, RefusedMembersAreNotWrittenAndTheRestIs)
{
    const QString target = work_.filePath(QStringLiteral("target"));
    const struct {
        const char *name;
        // In mtree text \134 is an octal escape: 64 + 24 + 4 = 92, the backslash.
        QString lines;
        // The name as the callback reports it, with the leading "./" and any backslashes kept.
        QString refused;
    } cases[] = {
        {"parent step", QStringLiteral("../up.txt type=file contents=content\n"), QStringLiteral("../up.txt")},
        {"parent steps with Windows separators", QStringLiteral("./sub/..\\134..\\134win.txt type=file contents=content\n"),
         QStringLiteral("./sub/..\\..\\win.txt")},
        {"symbolic link", QStringLiteral("./link type=link link=") + target + QStringLiteral("\n"), QStringLiteral("./link")},
        {"character device", QStringLiteral("./dev type=char device=native,1,3\n"), QStringLiteral("./dev")},
        {"named pipe", QStringLiteral("./fifo type=fifo\n"), QStringLiteral("./fifo")},
        {"a path too deep to be emptied again", QStringLiteral("./") + deepPath() + QStringLiteral(" type=file contents=content\n"),
         QStringLiteral("./") + deepPath()},
    };
    for (const auto &c : cases) {
        // The extraction has to create the output folder again itself, and no file of the previous
        // case can pass for a new one.
        QDir(out_).removeRecursively();
        // Taken before packing, which is harmless because makeArchive writes only below "pack".
        const std::vector<TreeEntry> before = outside();
        QStringList refused;
        EXPECT_EQ(unpack(makeArchive(c.lines), &refused), 1) << c.name;
        EXPECT_EQ(refused, QStringList{c.refused}) << c.name;
        EXPECT_EQ(outside(), before) << c.name;
        const std::vector<TreeEntry> written = snapshot(out_);
        // Exactly one entry also rules out leftover parents, such as an empty "sub" or the first
        // steps of the deep path.
        ASSERT_EQ(written.size(), 1u) << c.name;
        EXPECT_EQ(written[0].path, QStringLiteral("ok.txt")) << c.name;
    }
}

TEST_F(EscapeTest, AbsoluteNameIsRefused)
{
    // The file is packed under its absolute name and then removed: unpacking must not bring it back.
    const QString absolute = work_.filePath(QStringLiteral("target/abs.txt"));
    // bsdtar reads the file while packing, so it has to exist until makeArchive returns.
    writeFile(absolute, QByteArrayLiteral("payload\n"));
    const QString archive = makeArchive({}, {absolute});
    ASSERT_TRUE(QFile::remove(absolute));
    QStringList refused;
    EXPECT_EQ(unpack(archive, &refused), 1);
    EXPECT_EQ(refused, QStringList{absolute});
    EXPECT_FALSE(QFile::exists(absolute));
    EXPECT_TRUE(QFile::exists(out_ + QStringLiteral("/ok.txt")));
}

TEST_F(EscapeTest, NoFileGoesThroughALinkOfTheArchive)
{
    const QString target = work_.filePath(QStringLiteral("target"));
    QStringList refused;
    // The link is listed before the file that names it as its folder: an extractor that created
    // the link would then write through.txt into "target".
    const QString archive = makeArchive(QStringLiteral("./link type=link link=") + target
                                        + QStringLiteral("\n./link/through.txt type=file contents=content\n"));
    EXPECT_EQ(unpack(archive, &refused), 1);
    // The folder was empty from the start, so any entry here would have come through the link.
    EXPECT_TRUE(QDir(target).isEmpty());
    EXPECT_TRUE(QFileInfo(out_ + QStringLiteral("/link")).isDir());   // a real folder, made for through.txt
}

TEST_F(EscapeTest, LinksAlreadyInTheFolderAreNeverFollowed)
{
    const QString target = work_.filePath(QStringLiteral("target"));
    // Two plants: a link to a folder in the place of a member's parent, and a link in the place of
    // ok.txt whose target does not exist. Following either one would create a file in "target".
    ASSERT_TRUE(QFile::link(target, out_ + QStringLiteral("/planted")));
    ASSERT_TRUE(QFile::link(target + QStringLiteral("/victim.txt"), out_ + QStringLiteral("/ok.txt")));
    QStringList refused;
    const QString archive = makeArchive(QStringLiteral("./planted/x.txt type=file contents=content\n"));
    EXPECT_EQ(unpack(archive, &refused), 1);   // planted/x.txt cannot be written
    // The member's name is acceptable in itself, so this counts as a failed write and not as a
    // refusal.
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_TRUE(QDir(target).isEmpty());
    const QFileInfo ok(out_ + QStringLiteral("/ok.txt"));
    EXPECT_TRUE(ok.isFile() && !ok.isSymLink());   // the link was replaced, not written through
}

TEST_F(EscapeTest, RefusalsSayWhatTheMemberIs)
{
    const struct {
        const char *name;
        QString lines;
        // A fragment of the reason, which leaves the rest of its wording free to change.
        const char *word;
    } cases[] = {
        {"symbolic link", QStringLiteral("./link type=link link=/etc/passwd\n"), "link"},
        {"character device", QStringLiteral("./dev type=char device=native,1,3\n"), "device"},
        {"parent step", QStringLiteral("../up.txt type=file contents=content\n"), "outside"},
        {"deep path", QStringLiteral("./") + deepPath() + QStringLiteral(" type=file contents=content\n"), "longer than"},
    };
    for (const auto &c : cases) {
        QDir(out_).removeRecursively();
        QStringList refused;
        QStringList reasons;
        EXPECT_EQ(unpack(makeArchive(c.lines), &refused, &reasons), 1) << c.name;
        // Stops the test here when the count is wrong, as the next line reads reasons[0].
        ASSERT_EQ(reasons.size(), 1) << c.name;
        EXPECT_TRUE(reasons[0].contains(QLatin1String(c.word))) << c.name << ": " << reasons[0].toStdString();
    }
}

TEST_F(EscapeTest, AnArchivePastTheLimitsWritesNothing)
{
    // With ok.txt these make three members of 8 bytes, 24 bytes in all.
    const QString members = QStringLiteral("./two.txt type=file contents=content\n./three.txt type=file contents=content\n");
    const struct {
        const char *name;
        // Bytes first, then members. Each case breaks one limit only: 24 bytes exceed 20 while 3
        // members fit in 100, and 3 members exceed 2 while 24 bytes fit in 1000.
        outside::sevenzip::ExtractLimits limits;
        const char *word;
    } cases[] = {
        {"more bytes than allowed", {20, 100}, "bytes"},
        {"more members than allowed", {1000, 2}, "members"},
    };
    for (const auto &c : cases) {
        QDir(out_).removeRecursively();
        QStringList refused;
        QStringList reasons;
        EXPECT_EQ(unpack(makeArchive(members), &refused, &reasons, c.limits), 1) << c.name;
        // The archive is turned down as a whole, through the failure callback, so no member is
        // named.
        EXPECT_TRUE(refused.isEmpty()) << c.name;
        ASSERT_EQ(reasons.size(), 1) << c.name;
        EXPECT_TRUE(reasons[0].contains(QLatin1String(c.word))) << c.name << ": " << reasons[0].toStdString();
        EXPECT_TRUE(!QDir(out_).exists() || snapshot(out_).empty()) << c.name;
    }
    // Within the limits the same archive unpacks whole.
    QDir(out_).removeRecursively();
    QStringList refused;
    // 24 bytes and 3 members are the exact totals, which shows that a limit may be reached but not
    // passed.
    EXPECT_EQ(unpack(makeArchive(members), &refused, nullptr, {24, 3}), 0);
    EXPECT_EQ(snapshot(out_).size(), 3u);
}

} // namespace
