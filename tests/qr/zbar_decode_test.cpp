// Symbols rendered to images must scan back, byte for byte, with zbarimg.

#include "qr_peers.h"
#include "screen_runtime/qr/code_split.h"
#include "screen_runtime/qr/symbol_encoder.h"
#include "screen_runtime/qr/symbol_listing.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>

namespace {

using qr::AutoKanji;
using qr::ErrorLevel;

std::vector<uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The source text starts over when it runs out and the last copy is cut at length, so "abc" at
// length 5 gives "abcab". The text must not be empty, because its size is the divisor of the
// index.
std::vector<uint8_t> repeat(std::string_view text, size_t length)
{
    std::vector<uint8_t> out;
    while (out.size() < length)
        out.push_back(static_cast<uint8_t>(text[out.size() % text.size()]));
    return out;
}

// The step of 37 shares no factor with 256, so a run of 256 bytes holds each value once and the
// sequence then starts again. It begins 11, 48, 85; at i = 7 the sum is 270, which wraps to 14.
std::vector<uint8_t> allBytes(size_t length)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < length; ++i)
        out.push_back(static_cast<uint8_t>((i * 37 + 11) % 256));
    return out;
}

// The length is passed along with the pointer, so zero bytes in the middle of the data do not end
// the array.
QByteArray asBytes(const std::vector<uint8_t> &data)
{
    return QByteArray(reinterpret_cast<const char *>(data.data()), static_cast<qsizetype>(data.size()));
}

// 漢字テスト and 東京 in Shift JIS, then a pair led by 0xEB at the top of the Kanji range.
const std::string kShiftJis = "\x8a\xbf\x8e\x9a\x83\x65\x83\x58\x83\x67\x93\x8c\x8b\x9e\xea\xa4";
// 中文测试 温度 in GBK: several pairs look like Shift JIS Kanji (leads 0x81-0x9F, 0xE0-0xEB).
const std::string kGbk = "\xd6\xd0\xce\xc4\xb2\xe2\xca\xd4 \xce\xc2\xb6\xc8 \x81\x40\xe0\xa1\xeb\xfc";

// The cases fill settings by position: version, level, mode, mask, then the Kanji choice. As the
// case names show, modes 0 to 3 are numeric, alphanumeric, byte and Kanji, and -1 leaves the mode
// or the mask to the encoder.
struct DecodeCase {
    const char *name;
    qr::SymbolSettings settings;
    std::vector<uint8_t> data;
};

std::vector<DecodeCase> decodeCases()
{
    const auto sjis = bytes(kShiftJis);
    const auto gbk = bytes(kGbk);
    return {
        {"numeric, 1-L, mask 0", {1, ErrorLevel::L, 0, 0}, bytes("01234567890123456789012345678901234567890")},
        {"alphanumeric, 2-M, mask 1", {2, ErrorLevel::M, 1, 1}, bytes("HELLO WORLD $%*+-./: 0123456789")},
        {"byte, 5-Q, mask 2", {5, ErrorLevel::Q, 2, 2}, allBytes(60)},
        {"Kanji, 3-H, mask 3", {3, ErrorLevel::H, 3, 3}, sjis},
        {"automatic, Shift JIS Kanji among the rest, 10-L, mask 4",
         {10, ErrorLevel::L, -1, 4},
         [&] { auto d = bytes("ORDER 4711 "); d.insert(d.end(), sjis.begin(), sjis.end());
               // Letters, digits, Kanji pairs and lower case stand in one text, so that automatic
               // mode has to deal with several character classes in a single symbol.
               auto tail = bytes(" 3.14159265358979 price: $12"); d.insert(d.end(), tail.begin(), tail.end()); return d; }()},
        {"automatic, project text in GBK stays bytes, 4-M, automatic mask",
         {4, ErrorLevel::M, -1, -1, AutoKanji::Never}, gbk},
        {"automatic, GBK read as Shift JIS where it can be, 4-M, automatic mask",
         {4, ErrorLevel::M, -1, -1, AutoKanji::ShiftJisPairs}, gbk},
        {"byte full to the last codeword, 7-H, mask 5", {7, ErrorLevel::H, 2, 5},
         allBytes(static_cast<size_t>(qr::characterCapacity(7, ErrorLevel::H, qr::CharClass::Byte)))},
        {"automatic digits then letters, 14-Q, mask 6", {14, ErrorLevel::Q, -1, 6},
         repeat("20240131THE QUICK BROWN FOX 998877665544332211", 300)},
        {"automatic lower case, 21-H, mask 7", {21, ErrorLevel::H, -1, 7}, repeat("temperature=23.5C;", 400)},
        {"numeric, 27-M, automatic mask", {27, ErrorLevel::M, 0, -1}, repeat("31415926535897932384626433", 2000)},
        {"alphanumeric, 32-L, automatic mask", {32, ErrorLevel::L, 1, -1}, repeat("ZEMLOR PANEL 7:", 2400)},
        {"automatic over all byte values, 40-L, automatic mask", {40, ErrorLevel::L, -1, -1, AutoKanji::Never},
         allBytes(2900)},
        {"Kanji, 40-H, automatic mask", {40, ErrorLevel::H, 3, -1}, [&] {
             std::vector<uint8_t> d;
             // Whole copies keep the two-byte pairs unbroken, which Kanji mode needs. The string
             // has 16 bytes, so the loop stops at 62 copies: 992 bytes, or 496 characters.
             while (d.size() + sjis.size() <= 1000)
                 d.insert(d.end(), sjis.begin(), sjis.end());
             return d; }()},
    };
}

// What a scanner hands back for a Kanji segment is Shift JIS; for a byte segment the bytes.
TEST(ZbarDecode, everyModeLevelAndMaskScansBackToTheSameBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qr::SymbolEncoder encoder;
    int index = 0;
    // A failed ASSERT ends the test at that case, while a mismatch in the final EXPECT lets the
    // later cases run; the trace names the case in both.
    for (const auto &c : decodeCases()) {
        SCOPED_TRACE(c.name);
        const auto encoded = encoder.encode(c.data, c.settings);
        ASSERT_TRUE(encoded.has_value()) << qr::failureText(encoded.error());
        const QString path = dir.filePath(QStringLiteral("symbol%1.pgm").arg(index++));
        // One encoder serves all cases, so its matrix has to be written out before the next
        // encode.
        ASSERT_TRUE(qrtest::writePgm(encoder.matrix(), path));
        const auto decoded = qrtest::zbarDecode(path);
        ASSERT_TRUE(decoded.has_value()) << "zbarimg found no symbol";
        // Hex keeps a failure readable, since many cases hold bytes that are not printable text.
        EXPECT_EQ(decoded->toHex().toStdString(), asBytes(c.data).toHex().toStdString());
    }
}

// The symbols stand in the picture in reverse: only the header's position puts the text in order.
TEST(ZbarDecode, structuredAppendSequenceScansBackAsTheWholeText)
{
    // The pattern is 41 bytes long, so 230 bytes are five full copies and the first 25 bytes of a
    // sixth. Capitals, digits and lower case all occur.
    const auto data = repeat("STRUCTURED APPEND 0123456789 mixed Case; ", 230);
    qr::SplitLayout layout;
    // The wanted number of symbols goes in before splitCode works on the layout; the asserts then
    // make sure that the split is valid and really is a connected sequence.
    layout.count = 4;
    qr::splitCode(data, layout);
    ASSERT_TRUE(qr::checkSplit(data, layout).has_value());
    ASSERT_EQ(layout.qrMode(), qr::TQRMode::qrConnect);
    qr::SymbolEncoder encoder;
    std::vector<qr::ModuleMatrix> symbols;
    // Pieces and their append headers are numbered from 1, not 0.
    for (int s = 1; s <= layout.count; ++s) {
        const auto encoded = encoder.encode(qr::pieceOf(data, layout, s), {6, ErrorLevel::L, -1, -1},
                                            qr::appendFor(layout, s));
        ASSERT_TRUE(encoded.has_value()) << "symbol " << s;
        // The matrices are gathered here because the picture needs the whole sequence at once,
        // while the encoder goes on to the next piece.
        symbols.push_back(encoder.matrix());
    }
    std::reverse(symbols.begin(), symbols.end());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sequence.pgm"));
    ASSERT_TRUE(qrtest::writePgmRow(symbols, path));
    const auto decoded = qrtest::zbarDecode(path);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->toStdString(), asBytes(data).toStdString());
}

} // namespace
