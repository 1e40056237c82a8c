// The language files' text without widgets: which lines count, lists and single texts in one line,
// the indexed path parts, and files in both encodings.
#include "shell/language_files/translation_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace language_files {
namespace {

// Checks the text form of language files in memory first, then the reading and writing of real
// files in a temporary folder. Parsing turns text into path and value pairs, and the noted form
// adds the Chinese text a line was translated from, so that staleTranslations can compare it with
// the forms as they are now. List values and single texts must be joined or escaped before they
// are formatted, because a line holds one value, and split or unescaped after parsing. The
// language passed to the file functions selects the wording of their errors.
TEST(TranslationText, LinesThatCarryAValue)
{
    struct Case {
        const char *name;
        const char *text;
        std::vector<std::pair<QString, QString>> lines;
    };
    const Case cases[] = {
        {"a line without an equals sign is left out", "MainForm.Caption\nA.B.Caption=x\n", {{"A.B.Caption", "x"}}},
        {"a blank value is left out", "A.Caption=   \nB.Caption=y", {{"B.Caption", "y"}}},
        {"the value keeps its leading blank", "A.WaitLabel.Caption= Please Wait...", {{"A.WaitLabel.Caption", " Please Wait..."}}},
        {"an equals sign in the value stays in it", "A.Hint=a=b", {{"A.Hint", "a=b"}}},
        {"a Windows line end is not part of the value", "A.Caption=x\r\nB.Caption=y\r\n", {{"A.Caption", "x"}, {"B.Caption", "y"}}},
        {"an empty path is left out", "=x\n", {}},
    };
    for (const Case &c : cases) {
        const std::vector<TextLine> lines = parseTranslationText(QString::fromUtf8(c.text));
        // Stops here on a wrong count, because the loop below uses one index for both vectors and
        // would run past the shorter one.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].path, c.lines[i].first) << c.name;
            EXPECT_EQ(lines[i].value, c.lines[i].second) << c.name;
        }
    }
}

TEST(TranslationText, EachLineKeepsTheChineseTextItTranslates)
{
    // Gives six texts, numbered 0 to 5 from MainForm.Caption to Gone.Label9.Caption. A note
    // belongs to the text on the very next line, so the blank line under the note for N6 leaves N6
    // without one.
    const QString english = QStringLiteral(
        "; the file's own comment, no note\n"
        "MainForm.Caption=Zemlor\n"                       // no note
        ";zh:连接(&L)\n"
        "MainForm.F1.N3.Caption=&Connect\n"
        ";zh:a=b\n"                                        // a note may hold "="
        "Form1.Label1.Caption=A equals B\n"
        ";zh:打印(&P)\n"
        "\n"                                               // a note is for the line just below
        "MainForm.F1.N6.Caption=&Print\n"
        ";zh:旧文本\n"
        "MainForm.F1.N7.Caption=Old\n"
        ";zh:不在窗体上\n"
        "Gone.Label9.Caption=Nowhere\n");
    const auto noted = language_files::parseNotedText(english);
    ASSERT_EQ(noted.size(), 6u) << "comment lines are no texts";
    EXPECT_EQ(noted[0].chinese, std::nullopt);
    EXPECT_EQ(noted[1].chinese, QStringLiteral("连接(&L)"));
    EXPECT_EQ(noted[2].line.path, "Form1.Label1.Caption");
    EXPECT_EQ(noted[2].chinese, QStringLiteral("a=b"));
    EXPECT_EQ(noted[3].chinese, std::nullopt);
    // The plain parser must skip the notes as well: ";zh:a=b" holds an equals sign and would
    // otherwise count as a seventh text.
    EXPECT_EQ(language_files::parseTranslationText(english).size(), 6u);

    // The forms as designed now: N7's Chinese text changed, "Gone" is no form any more.
    const std::vector<language_files::TextLine> forms = {
        {"MainForm.Caption", "Zemlor"},
        {"MainForm.F1.N3.Caption", QStringLiteral("连接(&L)")},
        {"Form1.Label1.Caption", "a=b"},
        {"MainForm.F1.N6.Caption", QStringLiteral("打印(&P)")},
        {"MainForm.F1.N7.Caption", QStringLiteral("新文本")},
    };
    QStringList stale;
    // A text is stale when its note is missing or differs from the form's present Chinese text.
    // MainForm.Caption is listed for want of a note even though its value equals the form's, N3
    // and Label1 match their notes, and Gone is passed over because no form line has its path.
    for (const auto &line : language_files::staleTranslations(forms, noted))
        stale << line.line.path;
    EXPECT_EQ(stale, (QStringList{"MainForm.Caption", "MainForm.F1.N6.Caption", "MainForm.F1.N7.Caption"}));
}

TEST(TranslationText, ListValues)
{
    // The break is the two characters backslash and n, not a real line end, so a list fits on one
    // line. It also follows the last piece, since splitListValue drops whatever stands after the
    // last break: without it "B" would be lost on the way back.
    EXPECT_EQ(joinListValue({"A", "B"}), "A\\nB\\n");
    struct Case {
        const char *name;
        QString value;
        QStringList pieces;
    };
    const Case cases[] = {
        {"every line ends with a break", "A\\nB\\n", {"A", "B"}},
        {"the piece after the last break is not used", "A\\nB", {"A"}},
        {"an empty line in the middle stays", "A\\n\\nC\\n", {"A", "", "C"}},
        {"no break gives nothing", "A", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitListValue(c.value), c.pieces) << c.name;
}

TEST(TranslationText, ALineBreakInASingleTextStaysOnItsLine)
{
    const QString text = "当$8255等于\n系统自动关机";
    const QString value = escapeSingleValue(text);
    // A raw line end would cut the text: its second half would become a line without an equals
    // sign, which the parser leaves out. The count of two further down would still hold, so it
    // needs this check and the comparison with the full text.
    EXPECT_FALSE(value.contains('\n'));
    const std::vector<TextLine> lines = parseTranslationText(formatTranslationText({{"F.L.Caption", value}, {"F.M.Caption", "next"}}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(unescapeSingleValue(lines[0].value), text);
    EXPECT_EQ(lines[1].path, "F.M.Caption");
}

TEST(TranslationText, IndexedParts)
{
    // The base and index are compared when one of the two flags is true; in the refused cases ""
    // and 0 just fill the fields.
    struct Case {
        const char *name;
        QString part;
        bool child;
        bool item;
        QString base;
        int index;
    };
    const Case cases[] = {
        {"unnamed child", "TPanel(3)", true, false, "TPanel", 3},
        {"collection item", "Items[12]", false, true, "Items", 12},
        {"plain name", "GoToNew", false, false, "", 0},
        {"no class before the index", "(3)", false, false, "", 0},
        {"index not closed", "TPanel(3", false, false, "", 0},
        {"negative index", "TPanel(-1)", false, false, "", 0},
        {"letters for an index", "Items[x]", false, false, "", 0},
        {"empty index", "Items[]", false, false, "", 0},
        {"a huge index is no index", "Items[99999999999]", false, false, "", 0},
    };
    for (const Case &c : cases) {
        // Both parsers get every part, so a form that one accepts is also shown to be refused by
        // the other: "TPanel(3)" is child 3 and no collection item, "Items[12]" the reverse.
        const auto child = childByIndex(c.part);
        const auto item = collectionItem(c.part);
        EXPECT_EQ(child.has_value(), c.child) << c.name;
        EXPECT_EQ(item.has_value(), c.item) << c.name;
        // Takes whichever parse matched. If neither did, this is the empty item and the comparison
        // is skipped.
        const auto &found = child ? child : item;
        if (found) {
            EXPECT_EQ(found->name, c.base) << c.name;
            EXPECT_EQ(found->index, c.index) << c.name;
        }
    }
    // The builders write the same notation the parsers above accept, with round brackets for a
    // child and square ones for a collection item; 0 is written out like any other index.
    EXPECT_EQ(childByIndexPart("TPanel", 3), "TPanel(3)");
    EXPECT_EQ(collectionItemPart("Items", 0), "Items[0]");
}

TEST(TranslationFile, WrittenAndReadBackInEitherEncoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("ZemlorChs.ini");
    ASSERT_TRUE(writeTranslationFile(path, {{"MainForm.GoToNew.Caption", "连接"}}, platform::Language::English).has_value());
    auto lines = readTranslationFile(path, platform::Language::English);
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ((*lines)[0].value, "连接");

    // A file saved by a Chinese Windows is GBK.
    QFile gbk(dir.filePath("gbk.ini"));
    ASSERT_TRUE(gbk.open(QIODevice::WriteOnly));
    // The byte 0xC1 cannot occur in UTF-8, so this content cannot be read as that encoding by
    // accident. The reader is not told the encoding and has to find it from the bytes.
    gbk.write("MainForm.GoToNew.Caption=\xC1\xAC\xBD\xD3\r\n");
    // Closing flushes the buffered bytes to disk before the reader opens the file by name.
    gbk.close();
    lines = readTranslationFile(gbk.fileName(), platform::Language::English);
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ((*lines)[0].value, "连接");
}

TEST(TranslationFile, FailuresNameTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto missing = readTranslationFile(dir.filePath("ZemlorEng.ini"), platform::Language::English);
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().contains("ZemlorEng.ini"));
    // The writer does not create missing folders, so a path below one that does not exist has to
    // fail.
    const auto unwritable = writeTranslationFile(dir.filePath("no/such/folder/ZemlorChs.ini"), {{"A.Caption", "x"}}, platform::Language::English);
    ASSERT_FALSE(unwritable.has_value());
    EXPECT_TRUE(unwritable.error().contains("ZemlorChs.ini"));
}

// What goes wrong with a language file is said in the interface language, Chinese, English,
// Chinese in one process, naming the file; the file system's own reason follows as it words it.
TEST(TranslationFile, FailuresAreSaidInTheLanguageGiven)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString large = dir.filePath("Large.ini");
    {
        // The inner block closes the file before it is read. Resizing gives it 4194305 bytes, one
        // more than 4 MiB, without writing any content.
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(4 * 1024 * 1024 + 1));
    }
    using platform::Language;
    const std::vector<TextLine> lines{{"A.Caption", "x"}};
    // Gives an empty string on success, so a case that unexpectedly works fails the text checks
    // instead of asking a good result for its error. It is generic because reading and writing
    // return different result types.
    const auto why = [](const auto &result) { return result ? QString() : result.error(); };
    const struct {
        const char *name;
        // Held as a function so that the same failure can be caused anew for each language.
        std::function<QString(Language)> failure;
        const char *chinese;
        const char *english;
    } cases[] = {
        {"a file that is not there",
         [&, why](Language l) { return why(readTranslationFile(dir.filePath("ZemlorEng.ini"), l)); }, "无法打开文件 \"",
         "Cannot open file \""},
        {"a file far larger than any language file", [&, why](Language l) { return why(readTranslationFileText(large, l)); },
         "\" 太大, 不是界面语言文件", "\" is too large for a language file"},
        {"a folder that is not there",
         [&, why](Language l) { return why(writeTranslationFile(dir.filePath("no/such/folder/ZemlorChs.ini"), lines, l)); },
         "无法创建文件 \"", "Cannot create file \""},
    };
    // Going back to Chinese catches wording that changes to English once and then stays there.
    for (const Language language : {Language::Chinese, Language::English, Language::Chinese}) {
        const bool chinese = language == Language::Chinese;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (chinese ? " (Chinese)" : " (English)"));
            const QString error = c.failure(language);
            EXPECT_TRUE(error.contains(QString::fromUtf8(chinese ? c.chinese : c.english))) << error.toStdString();
            // The other language's words must be absent too, or a message holding both would pass.
            EXPECT_FALSE(error.contains(QString::fromUtf8(chinese ? c.english : c.chinese))) << error.toStdString();
            EXPECT_TRUE(error.contains(".ini")) << error.toStdString();
        }
    }
}

} // namespace
} // namespace language_files
