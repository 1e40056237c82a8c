// The text lists: their encodings and line ends, and the alarm count they give.
#include "tests/project_loading/package_folder.h"

#include "platform/code_page.h"
#include "shell/loading/project_files.h"
#include "shell/loading/text_lists.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace pb = project_builder;

// Turns text files into lists of lines and checks how many alarms such a list holds. Most cases go
// straight from bytes to ReadTextList, with the builder's files passed through encoded(), which
// copies them into the byte array the reader takes. The last two tests write a package into a
// folder and load it whole, joining the line rules with the language count in the header. A line
// end closes a line and does not open a new one, and the alarm count relies on that.
QByteArray encoded(const pb::TextFile &file)
{
    const auto bytes = pb::EncodeTextFile(file);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// lines is what the reader has to return for the file, with encoding marks and line ends gone.
struct ListCase {
    const char *name;
    pb::TextFile file;
    QStringList lines;
};

TEST(TextLists, EncodingsAndLineEnds)
{
    // Raw writes these bytes unchanged. They are not valid UTF-8, so the reader has to fall back
    // to the code page to get the text back.
    const std::string gbkText = platform::toCodePage(QStringLiteral("温度过高"));
    // Where a case names no line end or encoding, the builder writes UTF-8 with CR LF and ends the
    // last line. So {"a", ""} is stored as a, CR LF, CR LF, and reads back as two lines.
    const ListCase cases[] = {
        {"UTF-8 with CR LF and a last line end", {.lines = {"Erste", "Zweite"}}, {"Erste", "Zweite"}},
        {"no line end after the last line", {.lines = {"Erste", "Zweite"}, .endsWithLineEnd = false}, {"Erste", "Zweite"}},
        {"LF alone", {.lines = {"a", "b"}, .lineEnd = "\n"}, {"a", "b"}},
        {"CR alone", {.lines = {"a", "b"}, .lineEnd = "\r"}, {"a", "b"}},
        {"empty lines inside are lines", {.lines = {"a", "", "c"}}, {"a", "", "c"}},
        {"an empty line at the end is a line", {.lines = {"a", ""}}, {"a", ""}},
        {"UTF-8 with a byte-order mark", {.lines = {"Größe"}, .encoding = pb::TextEncoding::Utf8WithMark}, {QStringLiteral("Größe")}},
        {"UTF-16 with a byte-order mark",
         {.lines = {"压力", "Druck"}, .encoding = pb::TextEncoding::Utf16LittleEndianWithMark},
         {QStringLiteral("压力"), QStringLiteral("Druck")}},
        {"code-page bytes that are not UTF-8", {.lines = {gbkText}, .encoding = pb::TextEncoding::Raw}, {QStringLiteral("温度过高")}},
        {"an empty file has no lines", {.lines = {}}, {}},
    };
    for (const ListCase &c : cases)
        EXPECT_EQ(project::ReadTextList(encoded(c.file)), c.lines) << c.name;
}

// CR LF counts as one line end. In the second text the first pair closes "a" and the second pair
// closes an empty line, which gives two lines and not three.
TEST(TextLists, ALoneLineEndIsOneEmptyLine)
{
    EXPECT_EQ(project::ReadTextList(QByteArray("\r\n")), QStringList{QString()});
    EXPECT_EQ(project::ReadTextList(QByteArray("a\r\n\r\n")), (QStringList{QStringLiteral("a"), QString()}));
}

// cut tells whether lines were left out. Three lines under a bound of 3 are whole, though a line
// end follows the last; under a bound of 2 the unended "c" is dropped and cut is set.
TEST(TextLists, LinesPastTheBoundAreLeftAndSaidSo)
{
    const struct {
        const char *name;
        QByteArray file;
        qsizetype maxLines;
        QStringList lines;
        bool cut;
    } cases[] = {
        {"line ends alone", QByteArray(1000, '\n'), 3, {QString(), QString(), QString()}, true},
        {"exactly the bound", QByteArray("a\nb\nc\n"), 3, {"a", "b", "c"}, false},
        {"a last line without its end past the bound", QByteArray("a\nb\nc"), 2, {"a", "b"}, true},
        {"within the bound", QByteArray("a\nb"), 5, {"a", "b"}, false},
    };
    for (const auto &c : cases) {
        // Starts as the opposite of the expected answer, so the reader has to write the flag in
        // both outcomes to pass.
        bool cut = !c.cut;
        EXPECT_EQ(project::ReadTextList(c.file, c.maxLines, &cut), c.lines) << c.name;
        EXPECT_EQ(cut, c.cut) << c.name;
    }
}

// extraLanguages counts those beyond the two that each alarm has in any case.
struct CountCase {
    const char *name;
    qsizetype lines;
    int extraLanguages;
    int count;
};

// An alarm takes 2 + extraLanguages lines, and a last incomplete one still counts. With one extra
// language, 31 lines make ten groups of three and one line over, so 11; with two extra, a single
// line of a group of four already makes 1.
TEST(TextLists, AlarmTextCount)
{
    const CountCase cases[] = {
        {"one extra language, 31 lines", 31, 1, 11},
        {"one extra language, 30 lines: ten whole alarms", 30, 1, 10},
        {"two languages, 2 lines", 2, 0, 1},
        {"two languages, 3 lines: the last alarm lacks a line", 3, 0, 2},
        {"four languages, 8 lines", 8, 2, 2},
        {"one line", 1, 2, 1},
        {"an empty list has no alarm", 0, 1, 0},
    };
    for (const CountCase &c : cases)
        EXPECT_EQ(project::AlarmTextCount(c.lines, c.extraLanguages), c.count) << c.name;
}

TEST(TextLists, AlarmFileWithATrailingLineEndCountsItsLinesOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    pb::ProjectPackage package = loading_test::oneScreenPackage();
    package.project.extraLanguageCount = 1;
    std::vector<std::string> lines;
    // With one extra language an alarm takes three lines, so 30 lines make exactly 10 alarms and
    // one line more would show.
    for (int i = 0; i < 30; ++i)
        lines.push_back("alarm line " + std::to_string(i));
    // 30 lines and a line end: a reader that counted an empty 31st line would give 11 alarms.
    package.alarms = pb::TextFile{.lines = lines, .endsWithLineEnd = true};
    package.language3 = pb::TextFile{.lines = {"eins", "zwei"}};
    loading_test::writeMembers(folder.path(), pb::Members(package));

    const auto files = project::ReadProjectFiles(folder.path(), platform::Language::English);
    ASSERT_TRUE(files.has_value()) << files.error().text;
    // The list and the count are checked apart: a phantom last line would change both, a wrong
    // group size only the count.
    EXPECT_EQ(files->AlarmString.size(), 30);
    EXPECT_EQ(files->AlarmTextCount, 10);
    EXPECT_EQ(files->Language3, (QStringList{QStringLiteral("eins"), QStringLiteral("zwei")}));
    EXPECT_TRUE(files->Language4.isEmpty()) << "a missing list is empty";
}

// The first round writes no alarm file and the second one without a line. Both have to load and
// give the same empty result.
TEST(TextLists, MissingAndEmptyAlarmFilesGiveNoAlarms)
{
    for (const bool present : {false, true}) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        pb::ProjectPackage package = loading_test::oneScreenPackage();
        if (present)
            package.alarms = pb::TextFile{};
        loading_test::writeMembers(folder.path(), pb::Members(package));
        const auto files = project::ReadProjectFiles(folder.path(), platform::Language::English);
        // Neither a missing nor an empty alarm list may stop the load, unlike a missing GUI.bin.
        ASSERT_TRUE(files.has_value());
        EXPECT_TRUE(files->AlarmString.isEmpty()) << (present ? "empty file" : "missing file");
        EXPECT_EQ(files->AlarmTextCount, 0) << (present ? "empty file" : "missing file");
    }
}

} // namespace
