// An .rtf file loaded into a notepad: its text and styled runs without the markup, and the files
// that are refused with the place of the fault.
#include "screen_runtime/notepad/rtf_text.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace notepad {

// It stands in notepad itself, not in the unnamed namespace below, because gtest finds it by the
// namespace of RtfRun and that lookup does not look into unnamed namespaces.
void PrintTo(const RtfRun &run, std::ostream *os)
{
    *os << '"' << run.text.toStdString() << '"' << (run.bold ? " bold" : "") << (run.italic ? " italic" : "")
        << (run.underline ? " underlined" : "");
}

namespace {

// The three style flags keep their defaults, so the run equals one read with no style on.
RtfRun plain(const QString &text) { return {text}; }

// The expected runs are compared as a whole list, so a case also fails when the reader splits one
// style into two runs or keeps an empty run.
TEST(RtfText, TextAndStylesWithoutTheMarkup)
{
    struct Case {
        const char *name;
        QByteArray file;
        std::vector<RtfRun> runs;
    };
    const Case cases[] = {
        {"plain text, the last paragraph mark dropped", R"({\rtf1\ansi Hello world\par})", {plain("Hello world")}},
        {"paragraphs and tabs", R"({\rtf1 one\par two\tab three\line four\par})", {plain("one\ntwo\tthree\nfour")}},
        {"tables, fonts, colours and styles are not text",
         R"({\rtf1{\fonttbl{\f0\fswiss Arial;}}{\colortbl;\red255\green0\blue0;}{\stylesheet{\s0 Normal;}}{\info{\title T}}\f0 body})",
         {plain("body")}},
        {"an ignorable destination is skipped whole", R"({\rtf1 a{\*\generator Writer 1.0;}b})", {plain("ab")}},
        {"bold, italic and underline runs",
         R"({\rtf1 n \b b\b0  \i i\i0  \ul u\ulnone  \b\i bi\plain  end})",
         {plain("n "), {"b", true}, plain(" "), {"i", false, true}, plain(" "), {"u", false, false, true}, plain(" "),
          {"bi", true, true}, plain(" end")}},
        {"a group's style ends with the group", R"({\rtf1 a{\b b}c})", {plain("a"), {"b", true}, plain("c")}},
        {"unicode characters skip their stand-in", R"({\rtf1 \u20320?\u22909?!})", {plain(QStringLiteral("你好!"))}},
        {"a negative unicode value is above 32767", R"({\rtf1 \u-3?})", {plain(QString(QChar(0xFFFD)))}},
        {"uc2 skips two stand-ins, a hex escape counting as one", R"({\rtf1\uc2 \u20320\'3f\'3fx})",
         {plain(QStringLiteral("你x"))}},
        {"hex escapes and escaped braces", R"({\rtf1 \'41\{\}\\})", {plain("A{}\\")}},
        {"text after the document's last brace is not read", R"({\rtf1 in}out)", {plain("in")}},
        {"groups left open end with the file", R"({\rtf1 open{\b bold)", {plain("open"), {"bold", true}}},
        {"a hex escape cut short is dropped", R"({\rtf1 a\'4)", {plain("a")}},
        {"leading white space before the document", "\r\n {\\rtf1 x}", {plain("x")}},
        {"an empty document", R"({\rtf1})", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto runs = ReadRtfText(c.file, platform::Language::English);
        // The runs may be read only when there is a value, so the test stops here on a refusal and
        // prints the reader's own reason.
        ASSERT_TRUE(runs.has_value()) << runs.error().text.toStdString();
        EXPECT_EQ(*runs, c.runs);
    }
}

// Runs are written and read back and must come out equal, with the same borders between runs. The
// reader drops the document's last paragraph mark, so a text that ends in a line break comes back
// whole only if the writer allows for that.
TEST(RtfText, WhatTheExportWritesTheLoaderReadsBack)
{
    struct Case {
        const char *name;
        std::vector<RtfRun> runs;
    };
    // The fire sign U+1F525 takes two UTF-16 units, D83D and DD25, and both must return in that
    // order. The control character 01 and the doubled line break must survive as well.
    const Case cases[] = {
        {"plain text", {plain("Hello world")}},
        {"paragraphs and tabs", {plain("one\ntwo\tthree\n\nfour")}},
        {"a last empty paragraph", {plain("line\n")}},
        {"styled runs side by side",
         {plain("n "), {"b", true}, {"i", false, true}, {"u", false, false, true}, {"all\nthree", true, true, true},
          plain(" end")}},
        {"the characters RTF keeps for itself", {plain("{braces} and \\back\\slashes\\")}},
        {"Chinese, a pair of surrogates and controls", {plain(QStringLiteral("温度 25℃ \U0001F525 \x01é"))}},
        {"a style across a paragraph break", {{"bold\nstill bold", true}, plain("\nplain")}},
        {"nothing at all", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray written = WriteRtfText(c.runs);
        // A byte from 0x80 up would be decoded by a code page, which depends on the language, so
        // the writer has to put such characters in plain ASCII escapes.
        for (const char byte : written)
            ASSERT_LT(static_cast<unsigned char>(byte), 0x80u) << "no code page between writer and reader";
        const auto read = ReadRtfText(written, platform::Language::English);
        ASSERT_TRUE(read.has_value()) << read.error().text.toStdString();
        EXPECT_EQ(*read, c.runs) << written.toStdString();
    }
}

// A refusal carries the byte offset of the fault and a text that is not empty. A file that does
// not open as an RTF document is reported at 0, its very start.
TEST(RtfText, FilesThatAreNotReadSayWhere)
{
    struct Case {
        const char *name;
        QByteArray file;
        size_t offset;
    };
    // In the last case the opening takes 7 bytes and its brace is the first level. That leaves
    // room for kMaxRtfDepth - 1 inner braces, and the next one is the fault: with a depth of 4 the
    // braces at 7, 8 and 9 pass and the offset is 10, that is 7 + 4 - 1.
    const Case cases[] = {
        {"plain text under an .rtf name", "just text", 0},
        {"empty", "", 0},
        {"a document opened with another word", R"({\rtx1 x})", 0},
        {"groups nested too deep", "{\\rtf1 " + QByteArray(kMaxRtfDepth + 5, '{'), 7 + kMaxRtfDepth - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto runs = ReadRtfText(c.file, platform::Language::English);
        ASSERT_FALSE(runs.has_value());
        EXPECT_EQ(runs.error().offset, c.offset);
        EXPECT_FALSE(runs.error().text.isEmpty());
    }
}

// The name test needs the dot, so a file called just rtf is not one, and upper or lower case makes
// no difference.
TEST(RtfText, LoadedFileAndItsNameByAnyCase)
{
    EXPECT_TRUE(IsRtfFileName(QStringLiteral("/tmp/a.RTF")));
    EXPECT_TRUE(IsRtfFileName(QStringLiteral("a.rtf")));
    EXPECT_FALSE(IsRtfFileName(QStringLiteral("a.txt")));
    EXPECT_FALSE(IsRtfFileName(QStringLiteral("rtf")));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("memo.rtf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({\rtf1 \b Note\b0\par})");
    // The file must be closed before it is loaded by its path, as until then the bytes may still
    // sit in the buffer.
    file.close();
    const auto runs = LoadRtfFile(path, platform::Language::English);
    ASSERT_TRUE(runs.has_value());
    // Bold ends before the paragraph mark, but that mark is the last one and is dropped, so no
    // second run without bold is left over.
    EXPECT_EQ(*runs, (std::vector<RtfRun>{{"Note", true}}));

    const auto missing = LoadRtfFile(dir.filePath(QStringLiteral("none.rtf")), platform::Language::English);
    ASSERT_FALSE(missing.has_value());
    // The message names the file that could not be opened, so the user can tell which one is
    // meant.
    EXPECT_TRUE(missing.error().text.contains(QStringLiteral("none.rtf")));
}

} // namespace
} // namespace notepad
