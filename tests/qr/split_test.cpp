// Dividing the data over symbols, checking the division, the "~" escapes and the bitmap listing.

#include "screen_runtime/qr/code_preparation.h"
#include "screen_runtime/qr/code_split.h"
#include "screen_runtime/qr/symbol_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using qr::TQRMode;

std::vector<uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// mode and count are what is asked for, offsets and resultMode what must come out. Piece i runs
// from offsets[i] up to but not including offsets[i + 1], so there is one offset more than pieces.
struct SplitCase {
    const char *name;
    std::vector<uint8_t> data;
    int count;
    TQRMode mode;
    std::vector<int> offsets;
    TQRMode resultMode;
};

// The layout goes in with a wanted count and mode and comes back adjusted. Ten bytes in three are
// expected as 4, 4 and 2, the share rounded up. Five in four would run out after 2, 2 and 1 that
// way, so each piece takes one byte and the last the rest.
TEST(SplitCode, piecesAndModeFollowTheLengthAndTheCharacters)
{
    // The double-byte rows test cuts inside a character. Five bytes in two would be cut at 3, on
    // 0xD0, so the cut goes back to 2. Four bytes in four would be cut at 1; going back to 0
    // leaves an empty piece, so it goes on to 2, and only two pieces come out.
    const SplitCase cases[] = {
        {"ten bytes in three: four, four, two", bytes("0123456789"), 3, TQRMode::qrSingle, {0, 4, 8, 10},
         TQRMode::qrConnect},
        {"ten bytes in four: three each, one left", bytes("0123456789"), 4, TQRMode::qrConnect, {0, 3, 6, 9, 10},
         TQRMode::qrConnect},
        {"five bytes in four: the last takes two", bytes("01234"), 4, TQRMode::qrConnect, {0, 1, 2, 3, 5},
         TQRMode::qrConnect},
        {"more symbols than bytes: one byte each", bytes("abc"), 5, TQRMode::qrPlus, {0, 1, 2, 3},
         TQRMode::qrPlus},
        {"no data: one empty symbol", {}, 4, TQRMode::qrConnect, {0, 0}, TQRMode::qrSingle},
        {"one piece is a single symbol", bytes("abcde"), 1, TQRMode::qrConnect, {0, 5}, TQRMode::qrSingle},
        {"seventeen pieces need the plus mode", std::vector<uint8_t>(34, 'x'), 17, TQRMode::qrConnect,
         {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34}, TQRMode::qrPlus},
        {"a boundary on the second byte of a GBK character moves back", {'a', 'b', 0xD6, 0xD0, 'c'}, 2,
         TQRMode::qrConnect, {0, 2, 5}, TQRMode::qrConnect},
        {"also when that byte could not follow a Shift JIS lead", {'a', 'b', 0xA1, 0xFE, 'c'}, 2,
         TQRMode::qrConnect, {0, 2, 5}, TQRMode::qrConnect},
        {"a boundary before a character start stays", {0xD6, 0xD0, 0xCE, 0xC4}, 2, TQRMode::qrConnect,
         {0, 2, 4}, TQRMode::qrConnect},
        {"a lead before a byte that cannot follow it is a lone byte", {'A', 0x81, 0x20, 'A'}, 2,
         TQRMode::qrConnect, {0, 2, 4}, TQRMode::qrConnect},
        {"moving back would empty the piece: it moves on, and the end stops it",
         {0xD6, 0xD0, 0xD6, 0xD0}, 4, TQRMode::qrConnect, {0, 2, 4}, TQRMode::qrConnect},
    };
    for (const auto &c : cases) {
        qr::SplitLayout layout;
        layout.count = c.count;
        layout.mode = static_cast<int>(c.mode);
        qr::splitCode(c.data, layout);
        EXPECT_EQ(layout.offsets, c.offsets) << c.name;
        EXPECT_EQ(layout.count, static_cast<int>(c.offsets.size()) - 1) << c.name;
        EXPECT_EQ(layout.qrMode(), c.resultMode) << c.name;
        EXPECT_TRUE(qr::checkSplit(c.data, layout).has_value()) << c.name;
    }
}

struct CheckCase {
    const char *name;
    qr::SplitLayout layout;
    std::string error;
};

// The default column is one the check accepts, so a case fails for the value it names rather than
// for the column.
qr::SplitLayout layoutOf(int len, int count, TQRMode mode, std::vector<int> offsets, int column = 16)
{
    qr::SplitLayout l;
    l.len = len;
    l.count = count;
    l.mode = static_cast<int>(mode);
    l.column = column;
    l.offsets = std::move(offsets);
    return l;
}

// Some layouts are wrong in more than one way, and the expected message fixes which fault is
// named: seventeen symbols in the connect mode come with no offsets at all, yet the count is
// reported. Offsets are named by index and value, so {0, 3, 2, 5} gives Offset[2] : 2.
TEST(CheckSplit, inconsistentValuesAreNamedWithTheirValue)
{
    const CheckCase cases[] = {
        {"negative length", layoutOf(-1, 1, TQRMode::qrSingle, {0, 0}), "Illegal Len : -1"},
        {"no symbol", layoutOf(5, 0, TQRMode::qrSingle, {0}), "Illegal Count : 0"},
        {"too many symbols", layoutOf(5000, 1025, TQRMode::qrPlus, {0}), "Illegal Count : 1025"},
        {"unknown mode", [] { auto l = layoutOf(5, 1, TQRMode::qrSingle, {0, 5}); l.mode = 3; return l; }(),
         "Illegal Mode : 3"},
        {"no column", layoutOf(5, 1, TQRMode::qrSingle, {0, 5}, 0), "Illegal Column : 0"},
        {"more symbols than bytes", layoutOf(2, 3, TQRMode::qrConnect, {0, 1, 2, 2}), "Illegal Count : 3"},
        {"two symbols in the single mode", layoutOf(4, 2, TQRMode::qrSingle, {0, 2, 4}), "Illegal Count : 2"},
        {"seventeen in the connect mode", layoutOf(17, 17, TQRMode::qrConnect, {}), "Illegal Count : 17"},
        {"one in the plus mode", layoutOf(5, 1, TQRMode::qrPlus, {0, 5}), "Illegal Count : 1"},
        {"first offset not zero", layoutOf(5, 2, TQRMode::qrConnect, {1, 3, 5}), "Illegal Offset[0] : 1"},
        {"a piece that runs backwards", layoutOf(5, 3, TQRMode::qrConnect, {0, 3, 2, 5}), "Illegal Offset[2] : 2"},
        {"an empty piece", layoutOf(5, 3, TQRMode::qrConnect, {0, 3, 3, 5}), "Illegal Offset[2] : 3"},
        {"last offset short of the length", layoutOf(5, 2, TQRMode::qrConnect, {0, 2, 4}), "Illegal Offset[2] : 4"},
        {"no data and two symbols", layoutOf(0, 2, TQRMode::qrConnect, {0, 0, 0}), "Illegal Count : 2"},
        {"no data in the connect mode", layoutOf(0, 1, TQRMode::qrConnect, {0, 0}), "Illegal Mode : 1"},
        {"no data but an offset", layoutOf(0, 1, TQRMode::qrSingle, {0, 1}), "Illegal Offset[1] : 1"},
    };
    const std::vector<uint8_t> data(5000, 'x');
    for (const auto &c : cases) {
        // A copy, because checkSplit takes a layout it can change, as the parity test below shows.
        auto layout = c.layout;
        const auto checked = qr::checkSplit(data, layout);
        ASSERT_FALSE(checked.has_value()) << c.name;
        EXPECT_EQ(checked.error().text(), c.error) << c.name;
    }
}

TEST(CheckSplit, parityIsTheExclusiveOrOfAllDataInTheConnectModeOnly)
{
    const std::vector<uint8_t> data = {0x12, 0x34, 0x56, 0x0F};
    auto connect = layoutOf(4, 2, TQRMode::qrConnect, {0, 2, 4});
    ASSERT_TRUE(qr::checkSplit(data, connect).has_value());
    // 0x12 ^ 0x34 is 0x26, with 0x56 it becomes 0x70 and with 0x0F it ends at 0x7F.
    EXPECT_EQ(connect.parity, 0x12 ^ 0x34 ^ 0x56 ^ 0x0F);
    auto plus = layoutOf(4, 2, TQRMode::qrPlus, {0, 2, 4});
    // Differs from the 0x7F these bytes would give, so a parity written in the plus mode would
    // show.
    plus.parity = 0x77;
    ASSERT_TRUE(qr::checkSplit(data, plus).has_value());
    EXPECT_EQ(plus.parity, 0x77);
}

// binaryOperationAfter is false when the text is taken as it stands; binary is true when the
// decoded bytes hold a control character other than tab, CR or LF.
struct EscapeCase {
    const char *name;
    std::string code;
    bool binaryOperation;
    std::string bytes;
    bool binaryOperationAfter;
    bool binary;
};

// One bad escape undoes the whole decoding: the expected bytes are then the code unchanged, tildes
// included. Tildes pair up from the left, so in ~~~41~ the first two make one tilde and the third
// opens the hex pair 41, an A.
TEST(PrepareCode, escapesGiveBytesAndAnyMalformedOneFallsBackToTheText)
{
    const EscapeCase cases[] = {
        {"hex pairs between tildes", "A~0D0A~B", true, "A\r\nB", true, false},
        {"three digits fall back", "A~0D0~B", true, "A~0D0~B", false, false},
        {"two tildes are one", "a~~b", true, "a~b", true, false},
        {"a control byte sets Binary", "x~01~", true, "x\x01", true, true},
        {"tab, CR and LF are not control bytes", "~090D0A~", true, "\t\r\n", true, false},
        {"escape is one", "~1B~", true, "\x1b", true, true},
        {"a pair that is not hex falls back", "x~zz~", true, "x~zz~", false, false},
        {"no closing tilde falls back", "x~41", true, "x~41", false, false},
        {"a tilde pair before an escape", "~~~41~", true, "~A", true, false},
        {"lower-case hex", "~6a6B~", true, "jk", true, false},
        {"escapes are text without BinaryOperation", "A~0D0A~B", false, "A~0D0A~B", false, false},
    };
    for (const auto &c : cases) {
        const auto prepared = qr::prepareCode(bytes(c.code), c.binaryOperation);
        EXPECT_EQ(std::string(prepared.bytes.begin(), prepared.bytes.end()), c.bytes) << c.name;
        EXPECT_EQ(prepared.binaryOperation, c.binaryOperationAfter) << c.name;
        EXPECT_EQ(prepared.binary, c.binary) << c.name;
    }
}

// Leaves the mode at its default and lets splitCode settle it. The check is run for its effect
// too: in the connect mode it fills in the parity.
qr::SplitLayout splitOf(const std::vector<uint8_t> &data, int count)
{
    qr::SplitLayout layout;
    layout.count = count;
    qr::splitCode(data, layout);
    EXPECT_TRUE(qr::checkSplit(data, layout).has_value());
    return layout;
}

// Builds the text of one pixel line, two characters a pixel. A 21-module row at pxmag 2 gives 8 +
// 42 + 8 = 58 pixels; the listing repeats that line pxmag times.
std::string rowText(const qr::ModuleMatrix &m, int row, int pxmag)
{
    std::string line;
    for (int i = 0; i < 4 * pxmag; ++i)
        line += " 0";
    for (int c = 0; c < m.size(); ++c)
        for (int k = 0; k < pxmag; ++k)
            line += m.dark(row, c) ? " 1" : " 0";
    for (int i = 0; i < 4 * pxmag; ++i)
        line += " 0";
    return line;
}

TEST(SymbolListing, headerThenEachSymbolWithItsQuietZone)
{
    const auto data = bytes("LISTING");
    const auto layout = splitOf(data, 1);
    const qr::SymbolSettings settings{1, qr::ErrorLevel::M, -1, 3};
    qr::SymbolEncoder encoder;
    const auto lines = qr::symbolListing(encoder, data, layout, settings, 2);
    // Encodes the same data again with the same settings, so that encoder.matrix() holds the
    // symbol the listing is compared with.
    ASSERT_TRUE(encoder.encode(data, settings).has_value());
    const int width = (21 + 8) * 2;
    ASSERT_EQ(lines.size(), 3u + 2u + static_cast<size_t>(width));
    EXPECT_EQ(lines[0], "P1");
    EXPECT_EQ(lines[1], "Single Mode (Count = 1)");
    EXPECT_EQ(lines[2], "58 58");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "");
    std::string quiet;
    for (int k = 0; k < width; ++k)
        quiet += " 0";
    for (int i = 0; i < width; ++i) {
        const int row = i / 2 - 4;
        const bool inQuietZone = row < 0 || row >= 21;
        EXPECT_EQ(lines[5 + static_cast<size_t>(i)], inQuietZone ? quiet : rowText(encoder.matrix(), row, 2))
            << "line " << i;
    }
}

TEST(SymbolListing, stopsAtTheFirstSymbolThatDoesNotEncode)
{
    // Twenty digits fit 1-L behind the append header; twenty lower-case bytes do not.
    const auto data = bytes("12345678901234567890abcdefghijklmnopqrst");
    // Forty bytes divide evenly, so the cut falls between digits and letters. 1-L holds 152 bits
    // and the append header takes 20: the digits need 4 + 10 + 67 more, 101 in all, the letters 4
    // + 8 + 160, 192 in all.
    const auto layout = splitOf(data, 2);
    ASSERT_EQ(layout.qrMode(), TQRMode::qrConnect);
    qr::SymbolEncoder encoder;
    const auto lines = qr::symbolListing(encoder, data, layout, {1, qr::ErrorLevel::L, -1, -1}, 1);
    EXPECT_EQ(lines[1], "Connect Mode (Count = 2)");
    // The first symbol takes 21 + 8 = 29 lines at one pixel a module. The second adds nothing, not
    // even empty lines, though the header still counts two.
    EXPECT_EQ(lines.size(), 3u + 2u + 29u);
}

} // namespace
