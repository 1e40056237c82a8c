// The notepad element's file, initial text, edit rule and frame, without a window.
#include "screen_runtime/notepad/notepad_edit.h"
#include "screen_runtime/notepad/notepad_file.h"

#include "platform/code_page.h"
#include "screen_model/text_table.h"
#include "shell/link_frames/frame_parser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// QString is a global type, so gtest finds this overload through argument-dependent lookup only if
// it stands in the global namespace. With it a failed comparison prints readable text.
static void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

namespace notepad_test {
namespace {

using namespace notepad;

// One text goes through each encoding the decoder tells apart: a little-endian mark, a big-endian
// mark, or no mark at all, which falls to the system code page.
TEST(NotepadFile, TextDecodedByItsMark)
{
    const QString text = QStringLiteral("记事 note\r\nline 2");
    QByteArray bigEndian("\xFE\xFF", 2);
    // Each UTF-16 unit goes in high byte first, so U+8BB0 becomes 8B B0 and the letter n becomes
    // 00 6E, the reverse of what EncodeNotepadText writes.
    for (const QChar c : text)
        bigEndian.append(static_cast<char>(c.unicode() >> 8)).append(static_cast<char>(c.unicode() & 0xFF));
    struct Case {
        const char *name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"UTF-16 little-endian after FF FE", EncodeNotepadText(text), text},
        {"UTF-16 big-endian after FE FF", bigEndian, text},
        {"no mark: the system code page", QByteArray::fromStdString(platform::toCodePage(text)), text},
        {"a lone mark is an empty text", QByteArray("\xFF\xFE", 2), QString()},
        {"an odd last byte is dropped", EncodeNotepadText(QStringLiteral("ab")) + 'x', QStringLiteral("ab")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeNotepadText(c.bytes), c.text) << c.name;
    // The literal is split because a hex escape takes in every hex digit that follows, so an A
    // directly after FE would become part of the number. The length 4 is given because the text
    // ends in a zero byte.
    EXPECT_TRUE(EncodeNotepadText(QStringLiteral("A")) == QByteArray("\xFF\xFE" "A\0", 4));
}

// The steps share one path: first no file, then a saved one, then the same file grown past the
// bound. The order matters, as the first checks need an empty folder.
TEST(NotepadFile, SavedLoadedStampedAndBounded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = NotepadFilePath(dir.path(), 7);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/BW_7.Txt")));
    // A file that does not exist has a stamp value of its own, while loading it gives no value
    // rather than an empty text.
    EXPECT_EQ(NotepadStamp(path), kNoFileStamp);
    EXPECT_FALSE(LoadNotepadFile(path, platform::Language::English).has_value());

    ASSERT_TRUE(SaveNotepadFile(path, QStringLiteral("第一 first")).has_value());
    EXPECT_EQ(LoadNotepadFile(path, platform::Language::English).value_or(QString()), QStringLiteral("第一 first"));
    const QString stamp = NotepadStamp(path);
    EXPECT_NE(stamp, kNoFileStamp);

    QFile big(path);
    // In Qt, WriteOnly alone truncates, so the saved text is gone and the file holds exactly one
    // byte more than the bound.
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(kMaxFileBytes + 1, 'x'));
    // Closing flushes the buffered bytes, so the loader below meets the full size.
    big.close();
    EXPECT_FALSE(LoadNotepadFile(path, platform::Language::English).has_value()) << "larger than any notepad: not loaded";
    // Saving does not create the missing folder: the failure comes back to the caller.
    EXPECT_FALSE(SaveNotepadFile(dir.path() + QStringLiteral("/missing/BW_1.Txt"), QStringLiteral("x")).has_value());
}

// The file is first written under another spelling of its name. The path lookup must return that
// existing spelling, or on a case-sensitive file system the save would leave BW_7.Txt beside
// bw_7.TXT.
TEST(NotepadFile, FoundByAnySpellingAndSavedWhereItWasFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString other = dir.filePath(QStringLiteral("bw_7.TXT"));
    ASSERT_TRUE(SaveNotepadFile(other, QStringLiteral("kept")).has_value());
    const QString path = NotepadFilePath(dir.path(), 7);
    EXPECT_EQ(path, other);
    EXPECT_EQ(LoadNotepadFile(path, platform::Language::English).value_or(QString()), QStringLiteral("kept"));
    ASSERT_TRUE(SaveNotepadFile(path, QStringLiteral("changed")).has_value());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("bw_7.TXT")}) << "no second file";
}

TEST(NotepadInitialText, RegionJoinedInTheLanguageEncoding)
{
    screen_model::TextTable texts;
    screen_model::TextRegion region(texts, 150);
    const std::string utf8 = QStringLiteral("第一行 and more text than one entry holds").toUtf8().toStdString();
    // The text is spread over the region's entries from 1 on, so it comes back equal only if the
    // pieces are joined in order before the comparison.
    region.setPieces(1, region.size(), utf8);
    EXPECT_EQ(NotepadInitialText(texts, 150, 2), QString::fromStdString(utf8)) << "font index 2: UTF-8";

    const std::string gbk = platform::toCodePage(QStringLiteral("代码页"));
    // Only entry 200 is filled. The empty entries before it add nothing to the text and do not end
    // the reading early.
    screen_model::TextRegion(texts, 135).set(200, gbk);
    EXPECT_EQ(NotepadInitialText(texts, 135, 1), QStringLiteral("代码页")) << "the last entry of 200 counts";
    EXPECT_TRUE(NotepadInitialText(texts, 255, 0).isEmpty());
}

// The border lies between levels 127 and 128: from 128 up nobody counts as logged in. Start mode 0
// lifts the refusal even at level 255.
TEST(NotepadEdit, RefusedOnlyWithNobodyLoggedInOutsideSimulation)
{
    struct Case {
        const char *name;
        uint8_t level;
        int startMode;
        bool refused;
    } cases[] = {
        {"nobody logged in, panel mode", 255, 1, true},
        {"nobody logged in, client mode", 128, 2, true},
        {"nobody logged in, simulation", 255, 0, false},
        {"level 0", 0, 1, false},
        {"level 127", 127, 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditRefused(c.level, c.startMode), c.refused) << c.name;
}

// The limit counts UTF-8 bytes, not characters: 3001 characters of 3 bytes make 9003 and are
// refused, though 9000 plain letters pass.
TEST(NotepadEdit, FrameCarriesUpTo9000Bytes)
{
    const auto exact = MemoTextFrame(3, QString(9000, QLatin1Char('a')));
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(exact->size(), 8u + 9000u);
    link_frames::FromClientParser parser;
    // The frame goes through the parser for client frames, so the writer and the reader are held
    // to the same layout.
    const auto items = parser.feed(*exact);
    ASSERT_EQ(items.size(), 1u);
    const auto &memo = std::get<link_frames::MsgMemoText>(items[0]);
    EXPECT_EQ(memo.memo, 3);
    EXPECT_EQ(memo.text.size(), 9000u);

    EXPECT_FALSE(MemoTextFrame(3, QString(9001, QLatin1Char('a'))).has_value());
    EXPECT_FALSE(MemoTextFrame(3, QString(3001, QChar(0x8BB0))).has_value()) << "3001 characters of 3 bytes";
    const auto chinese = MemoTextFrame(1, QStringLiteral("记"));
    ASSERT_TRUE(chinese.has_value());
    // The header is four 16-bit words, low byte first: 5, the memo number 1, the text length 3 in
    // bytes, and the XOR of these three, which is 7.
    EXPECT_EQ((std::vector<uint8_t>(chinese->begin(), chinese->begin() + 8)),
              (std::vector<uint8_t>{5, 0, 1, 0, 3, 0, 5 ^ 1 ^ 3, 0}));
}

} // namespace
} // namespace notepad_test
