// The command line, the report's result, the wildcard rules and the refusal of members.
#include "outside/sevenzip/member_rules.h"
#include "shell/archive/seven_zip_extract.h"

#include <gtest/gtest.h>

namespace {

using outside::sevenzip::CheckMember;
using outside::sevenzip::MaskSelects;
using outside::sevenzip::MemberKind;
using outside::sevenzip::Refusal;
using outside::sevenzip::SplitPath;
using outside::sevenzip::WildcardMatches;
using shell::KeepPaths;
using shell::Recurse;

// masks holds the unsplit text with its commas and quotes, and expected the whole command line, so
// a changed space or switch order fails the case too.
struct CommandLineCase {
    const char *name;
    const char *masks;
    KeepPaths keepPaths;
    Recurse recurse;
    const char *expected;
};

// The mask text goes through SplitMasks first and its result into SevenZipCommandLine, so the
// cases cover splitting, the dropping of quotes and the switches together.
TEST(SevenZipCommandLine, IsBuiltFromTheSplitMasks)
{
    // KeepPaths picks the command x or e, and Recurse adds -r. The first mask is a plain quoted
    // argument; a later one becomes an include switch, -ir! when recursing and -i! when not. So
    // "GUI.bin,*.Bmp" with recursion gives "GUI.bin" -ir!"*.Bmp" -r. Quotes are dropped only as a
    // pair: the text "a.bin with a single leading quote keeps it and ends up as ""a.bin" in the
    // line.
    const CommandLineCase cases[] = {
        {"project load", "*.*", KeepPaths::Yes, Recurse::Yes, R"(x "/run/Taverlin.vn6" -o"/run" "*.*" -r -hide -y)"},
        {"no masks means every name", "", KeepPaths::Yes, Recurse::Yes, R"(x "/run/Taverlin.vn6" -o"/run" "*.*" -r -hide -y)"},
        {"two masks recursing", "GUI.bin,*.Bmp", KeepPaths::Yes, Recurse::Yes,
         R"(x "/run/Taverlin.vn6" -o"/run" "GUI.bin" -ir!"*.Bmp" -r -hide -y)"},
        {"two masks flat without recursion", "GUI.bin,*.Bmp", KeepPaths::No, Recurse::No,
         R"(e "/run/Taverlin.vn6" -o"/run" "GUI.bin" -i!"*.Bmp" -hide -y)"},
        {"quotes at both ends dropped", "\"a b.bin\",\"*.wav\"", KeepPaths::Yes, Recurse::No,
         R"(x "/run/Taverlin.vn6" -o"/run" "a b.bin" -i!"*.wav" -hide -y)"},
        {"a lone quote stays", "\"a.bin", KeepPaths::Yes, Recurse::No, R"(x "/run/Taverlin.vn6" -o"/run" ""a.bin" -hide -y)"},
    };
    for (const CommandLineCase &c : cases) {
        const QString line = shell::SevenZipCommandLine(QStringLiteral("/run/Taverlin.vn6"), shell::SplitMasks(QString::fromUtf8(c.masks)),
                                                        QStringLiteral("/run"), c.keepPaths, c.recurse);
        EXPECT_EQ(line.toStdString(), c.expected) << c.name;
    }
}

// The result is read from the report's text alone: 0 for success, 1 for an error and 2 for an
// abort. The unpacking tests expect the same three numbers from SevenZipExtract.
TEST(SevenZipResult, ReadsTheReportWhateverItsCase)
{
    // An error is the word with its colon, anywhere in a line: "Some Error: here" counts, while
    // "errors: none" does not, as an s stands before the colon. A report with both an error and an
    // abort gives 2, so the abort has to take precedence over the error.
    const struct {
        const char *name;
        const char *report;
        int expected;
    } cases[] = {
        {"clean report", "Unpacked 3 files, 1 folders, 20 bytes\n", 0},
        {"error in upper case", "ERROR: damaged data in GUI.bin\n", 1},
        {"error in mixed case", "Some Error: here\n", 1},
        {"abort wins over the error it caused", "ERROR: x\nOperation Aborted\n", 2},
        {"the word alone is no error", "errors: none\n", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shell::SevenZipResult(QString::fromUtf8(c.report)), c.expected) << c.name;
}

// These cases match one pattern against one whole name; how masks apply to the steps of a path is
// tested separately through MaskSelects.
TEST(Wildcard, MatchesNamesAsOnWindows)
{
    // A question mark stands for exactly one character, so P?_1 takes p3_1 but not P13_1.
    // Upper-casing ß would give SS, two characters for one, which is why größe.txt and GRÖSSE.TXT
    // stay different. The pattern with many stars meets a name without any b: it must fail, and a
    // matcher that retries every star in every combination would take very long to find that out.
    const struct {
        const char *pattern;
        const char *name;
        bool expected;
    } cases[] = {
        {"*.*", "README", true},            // every name, extension or not
        {"*.*", "GUI.bin", true},
        {"*", "", true},
        {"*.bin", "GUI.BIN", true},         // case does not count
        {"gui.bin", "GUI.bin", true},
        {"größe.txt", "GRÖSSE.TXT", false}, // case folding is one character for one
        {"ÄNDERN.txt", "ändern.TXT", true},
        {"P?_1.Bmp", "p3_1.bmp", true},
        {"P?_1.Bmp", "P13_1.bmp", false},
        {"*.bin", "GUI.bin.bak", false},
        {"Sub-macro #*.bin", "sub-macro #12.bin", true},
        {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"a*", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WildcardMatches(QString::fromUtf8(c.pattern), QString::fromUtf8(c.name)), c.expected)
            << c.pattern << " against " << c.name;
}

// The member is split into its steps before the mask is applied, so a star in a mask works within
// one step and does not run across a separator.
TEST(Wildcard, SelectsMembersLikeSevenZip)
{
    // Without recursion a mask starts at the root, and with it at any depth. A mask that matches a
    // folder also selects everything below it: pics takes pics/deep/a.txt. In the same way *.*
    // matches the folder a, dot or not, and so brings a/b/c without recursion. A mask of three
    // steps cannot select a member of two, even when recursing.
    const struct {
        const char *name;
        const char *mask;
        bool recursive;
        const char *member;
        bool expected;
    } cases[] = {
        {"root name", "*.bmp", false, "P1_1.Bmp", true},
        {"nested name needs recursion", "*.bmp", false, "pics/P1_1.Bmp", false},
        {"nested name with recursion", "*.bmp", true, "pics/deep/P1_1.Bmp", true},
        {"a selected folder brings its contents", "pics", false, "pics/deep/a.txt", true},
        {"folder mask anchored at the root", "pics/*.bmp", false, "pics/P1.bmp", true},
        {"folder mask not at depth without recursion", "pics/*.bmp", false, "x/pics/P1.bmp", false},
        {"folder mask at depth with recursion", "pics/*.bmp", true, "x/pics/P1.bmp", true},
        {"backslash separators", "pics\\*.bmp", false, "PICS/p1.BMP", true},
        {"every name at every depth", "*.*", false, "a/b/c", true},
        {"longer mask than member", "a/b/c", true, "a/b", false},
    };
    for (const auto &c : cases) {
        const outside::sevenzip::Mask mask{QString::fromUtf8(c.mask), c.recursive};
        EXPECT_EQ(MaskSelects(mask, SplitPath(QString::fromUtf8(c.member))), c.expected) << c.name;
    }
}

// CheckMember looks at the path and at the kind of the member: a link or a device is refused
// although its name alone would pass.
TEST(MemberCheck, RefusesWhatCouldLeaveTheFolder)
{
    // The paths with parent steps all end above the folder: a/b/../../../x.bin goes down two steps
    // and up three. Dots count only when they are a whole step, so a..b and ..c are ordinary
    // names. On Windows c:x.bin is relative to the current folder of drive C, not to the target
    // folder, so it is refused like an absolute path.
    const struct {
        const char *name;
        const char *path;
        MemberKind kind;
        Refusal expected;
    } cases[] = {
        {"plain nested file", "a/b/GUI.bin", MemberKind::File, Refusal::None},
        {"dot steps are harmless", "./a/./b.bin", MemberKind::File, Refusal::None},
        {"dots inside a name are harmless", "a..b/..c", MemberKind::File, Refusal::None},
        {"folder", "pics/", MemberKind::Folder, Refusal::None},
        {"parent step", "../x.bin", MemberKind::File, Refusal::ParentStep},
        {"parent step deep inside", "a/b/../../../x.bin", MemberKind::File, Refusal::ParentStep},
        {"parent step with Windows separators", "a\\..\\..\\x.bin", MemberKind::File, Refusal::ParentStep},
        {"parent step of a folder", "..", MemberKind::Folder, Refusal::ParentStep},
        {"absolute", "/etc/x", MemberKind::File, Refusal::AbsolutePath},
        {"absolute with a backslash", "\\Windows\\x", MemberKind::File, Refusal::AbsolutePath},
        {"drive letter", "C:\\x.bin", MemberKind::File, Refusal::AbsolutePath},
        {"drive-relative", "c:x.bin", MemberKind::File, Refusal::AbsolutePath},
        {"symbolic link", "link", MemberKind::SymbolicLink, Refusal::Link},
        {"hard link", "hard", MemberKind::HardLink, Refusal::Link},
        {"device", "dev", MemberKind::Device, Refusal::Special},
        {"unknown kind", "what", MemberKind::Unknown, Refusal::Special},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckMember(QString::fromUtf8(c.path), c.kind), c.expected) << c.name;
}

// Two limits are tested, one for a single name and one for the whole path, and each gives TooLong.
TEST(MemberCheck, RefusesPathsTooLongToEmptyAgain)
{
    // Joins count names of the given length with slashes, which makes count * length + count - 1
    // characters. The letters start again at a after 26 names, so thirty steps still consist of
    // plain ASCII, one byte each.
    const auto steps = [](int count, int length) {
        QStringList parts;
        for (int i = 0; i < count; ++i)
            parts << QString(length, QLatin1Char('a' + i % 26));
        return parts.join(QLatin1Char('/'));
    };
    // U+4E2D takes three bytes in UTF-8, so 128 of them make 384 bytes and break the limit of 255
    // for a name. The path that fits has 767 + 1 + 200 = 968 bytes; steps(5, 204) has 5 * 204 + 4
    // = 1024 and is refused, although each of its names is short enough.
    const struct {
        const char *name;
        QString path;
        Refusal expected;
    } cases[] = {
        {"a name of 255 bytes fits", steps(1, 255), Refusal::None},
        {"a name of 256 bytes does not", steps(1, 256), Refusal::TooLong},
        {"multi-byte characters count as bytes", QString(128, QChar(0x4E2D)), Refusal::TooLong},
        {"a path of nearly 1000 bytes fits", steps(3, 255) + QLatin1Char('/') + steps(1, 200), Refusal::None},
        {"a path past 1024 bytes does not", steps(5, 204), Refusal::TooLong},
        {"thirty steps of 200 characters do not", steps(30, 200), Refusal::TooLong},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckMember(c.path, MemberKind::File), c.expected) << c.name;
}

} // namespace
