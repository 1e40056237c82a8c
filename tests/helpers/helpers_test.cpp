/*
 * Pins down small conversions between text, numbers and register words with tables of inputs and
 * expected results. They cover hexadecimal fields, zero padding, letter masks, the numbering of
 * bits by protocol and area, and strings packed two bytes to a register word. Several tests aim at
 * the edges: a field past the end of its text, an address too large for 32 bits, a string longer
 * than its area. The string tests put marker values around the field, so a write outside it shows
 * up.
 */
#include "platform/code_page.h"
#include "shell/helpers/helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using shell::HexFieldToInt;

struct HexCase {
    const char *name;
    const char *text;
    // Counts from 1, so 3 in "12AB" starts at the A; 0 is taken as 1.
    int from;
    int count;
    // Signed, so the eight-digit pattern FFFFFFFF comes out as -1. A refused field gives 0, which
    // a caller cannot tell from a field that really holds zero.
    int32_t expected;
};

TEST(HexFieldToInt, Cases)
{
    const HexCase cases[] = {
        {"six digits of a colour field", "00FF8000", 1, 6, 0xFF80},
        {"not hexadecimal", "xyz", 1, 6, 0},
        {"field beyond the end", "00FF", 9, 2, 0},
        {"field cut short by the end", "12AB", 3, 6, 0xAB},
        {"lower case digits", "ff", 1, 2, 0xFF},
        {"eight digits give the full pattern", "FFFFFFFF", 1, 8, -1},
        {"nine significant digits are refused", "1FFFFFFFF", 1, 9, 0},
        {"leading zeros are not significant", "000000001", 1, 9, 1},
        {"empty field", "ABC", 2, 0, 0},
        {"a blank inside the field", "1 2", 1, 3, 0},
        {"a sign is no digit", "-1", 1, 2, 0},
        {"position 0 reads from the start", "7F", 0, 2, 0x7F},
        {"register reference: area and address", "00010100", 5, 4, 0x0100},
    };
    for (const HexCase &c : cases)
        EXPECT_EQ(HexFieldToInt(c.text, c.from, c.count), c.expected) << c.name;
}

TEST(Padding, TwoDigitsAndZeros)
{
    // One zero is put in front unless the text has exactly two characters, so "123" grows to
    // "0123" and an empty text becomes "0", not "00".
    EXPECT_EQ(shell::PadTwoDigits("5"), "05");
    EXPECT_EQ(shell::PadTwoDigits("12"), "12");
    EXPECT_EQ(shell::PadTwoDigits("123"), "0123");
    EXPECT_EQ(shell::PadTwoDigits(""), "0");
    // The minus sign does not survive: "-7" in three places becomes "007". Text longer than the
    // width is returned uncut.
    EXPECT_EQ(shell::PadZeros("-7", 3), "007");
    EXPECT_EQ(shell::PadZeros("1234", 2), "1234");
}

TEST(LetterMasks, RoundTripAndRules)
{
    EXPECT_EQ(shell::MaskToLetters(0b101), "AC");
    EXPECT_EQ(shell::MaskToLetters(1u << 25), "Z");
    EXPECT_EQ(shell::MaskToLetters(0xFC000000u), "") << "bits 26..31 have no letter";
    // Case is ignored, the dash and the digit are skipped, and the second c sets a bit that is
    // already set.
    EXPECT_EQ(shell::LettersToMask("aC-c1z"), (1u << 0) | (1u << 2) | (1u << 25));
    // These masks stay within the 26 letter bits; a higher bit would be lost on the way through
    // the letters.
    for (uint32_t mask : {0u, 1u, 0x3FFFFFFu, 0x1234567u})
        EXPECT_EQ(shell::LettersToMask(shell::MaskToLetters(mask)), mask);
}

struct BitCase {
    const char *name;
    uint8_t protocol;
    uint8_t area;
    int32_t address;
    uint8_t bit;
    int32_t expected;
};

// Word-addressed areas give address * 16 + bit, as in 10 * 16 + 3 = 163, and the S7 byte-addressed
// ones address * 8 + bit, as in 4 * 8 + 7 = 39. In the remaining rows the address is already a bit
// number and the bit argument is ignored.
TEST(BitAddress, ByProtocolAndArea)
{
    const BitCase cases[] = {
        {"Omron C/CPM area 1", 9, 1, 10, 3, 163},
        {"Omron C/CPM area 2 is not word-addressed", 9, 2, 10, 3, 10},
        {"LG Master-K area 0", 17, 0, 2, 15, 47},
        {"Omron CP/CS/CJ area 2", 10, 2, 1, 1, 17},
        {"Omron CP/CS/CJ area 3", 10, 3, 1, 1, 1},
        {"S7-300 area 2", 11, 2, 4, 7, 39},
        {"S7-300 area 3", 11, 3, 4, 7, 4},
        {"S7-200 area 4", 12, 4, 5, 2, 42},
        {"S7-200 area 5", 12, 5, 5, 2, 5},
        {"Panasonic FP area 0", 19, 0, 3, 4, 52},
        {"Mitsubishi addresses bits directly", 0, 0, 1234, 5, 1234},
    };
    for (const BitCase &c : cases) {
        const shell::LinkProtocols link1{c.protocol, 0};
        EXPECT_EQ(shell::BitAddress(link1, c.area, c.address, c.bit), c.expected) << c.name;
    }
}

TEST(BitAddress, Bit3OfTheAreaPicksLink2)
{
    // Area 0x0C is area 4 on link 2, whose protocol 12 counts bytes: 5 * 8 + 2 = 42. Plain area 4
    // goes to link 1, where protocol 0 returns the address 5 as it is.
    const shell::LinkProtocols protocols{0, 12};
    EXPECT_EQ(shell::BitAddress(protocols, 0x08 | 4, 5, 2), 42);
    EXPECT_EQ(shell::BitAddress(protocols, 4, 5, 2), 5);
}

TEST(BitAddress, OverflowingAddressLandsOutsideEveryArea)
{
    const shell::LinkProtocols protocols{9, 0};
    // 1073741823 * 16 + 15 does not fit 32 bits. The test does not fix which number comes back,
    // just that BitIndexInArea rejects it with -1 for an area of 15001 bits, whose last index is
    // 15000.
    const int32_t index = shell::BitAddress(protocols, 0, INT32_MAX / 2, 15);
    EXPECT_EQ(shell::BitIndexInArea(index, 15001), -1);
    EXPECT_EQ(shell::BitIndexInArea(-5, 15001), -1);
    EXPECT_EQ(shell::BitIndexInArea(15000, 15001), 15000);
    EXPECT_EQ(shell::BitIndexInArea(15001, 15001), -1);
}

// Every reader and writer of an element's register asks this one question; the codes of both
// links are checked, as a test that looks only at link 1 passes with a predicate of (code <= 1).
TEST(AreaCodes, WordAreasAreZeroOneEightAndNineOfEveryNibble)
{
    for (int code = 0; code < 16; ++code) {
        const bool word = code == 0 || code == 1 || code == 8 || code == 9;
        EXPECT_EQ(shell::IsWordCode(code), word) << "area code " << code;
        // The low nibble is filled with ones, so a format bit that slipped into the area code
        // would change the answer.
        const uint8_t areaFormat = static_cast<uint8_t>(code << 4 | 0xF);
        EXPECT_EQ(shell::IsWordCode(areaFormat >> 4), word) << "high nibble of AreaFormat " << int{areaFormat};
    }
}

TEST(StringsInRegisters, OddLengthStoresLowByteLast)
{
    // Filled with 0xFFFF so that cleared bytes can be told from untouched ones. 'A' (0x41) goes
    // into the low byte and 'B' (0x42) into the high byte, giving 0x4241; the zero above the C
    // must have been written.
    std::vector<uint16_t> area(200, 0xFFFF);
    shell::StringToWords(area, "ABC", 100, 4);
    EXPECT_EQ(area[100], 0x4241);
    EXPECT_EQ(area[101], 0x0043);
    EXPECT_EQ(area[99], 0xFFFF);
    EXPECT_EQ(area[102], 0xFFFF);
    EXPECT_EQ(shell::WordsToString(area, 100, 4), "ABC");
}

TEST(StringsInRegisters, ClearsTheWholeFieldAndCutsAtMaximum)
{
    std::vector<uint16_t> area(10, 0xFFFF);
    // Five characters take (5 + 1) / 2 = 3 words, 2 to 4, and word 5 must keep its marker.
    shell::StringToWords(area, "ABCDEFGH", 2, 5);
    EXPECT_EQ(area[2], 0x4241);
    EXPECT_EQ(area[3], 0x4443);
    EXPECT_EQ(area[4], 0x0045) << "odd maximum: the fifth character alone in the last word";
    EXPECT_EQ(area[5], 0xFFFF);
    EXPECT_EQ(shell::WordsToString(area, 2, 5), "ABCDE");
    EXPECT_EQ(shell::WordsToString(area, 2, 0), "");
}

TEST(StringsInRegisters, OddMaximumMayReadOneMore)
{
    std::vector<uint16_t> area = {0x4241, 0x4443};
    // Reading works by whole words: three characters need two words, and the fourth byte comes
    // along when it is not zero. A caller with an odd maximum must have room for one character
    // more.
    EXPECT_EQ(shell::WordsToString(area, 0, 3), "ABCD");
}

TEST(StringsInRegisters, GbkCharacterSurvivesTheRoundTrip)
{
    const std::string gbk = platform::toCodePage(QStringLiteral("温度A"));
    // Two bytes for each of the two Chinese characters and one for the A. Their bytes are above
    // 0x7F, so sign extension while packing would spoil the neighbouring byte.
    ASSERT_EQ(gbk.size(), 5u);
    std::vector<uint16_t> area(8, 0);
    shell::StringToWords(area, gbk, 1, 10);
    const std::string back = shell::WordsToString(area, 1, 10);
    EXPECT_EQ(back, gbk);
    EXPECT_EQ(platform::fromCodePage(back), QStringLiteral("温度A"));
}

TEST(StringsInRegisters, NeverWritesOrReadsPastTheArea)
{
    std::array<uint16_t, 6> storage{};
    storage.fill(0x7777);
    // The area is the first four of six words. The last two are markers, so an overrun is seen
    // without leaving the array.
    std::span<uint16_t> area(storage.data(), 4);
    shell::StringToWords(area, "ABCDEFGH", 2, 8);
    EXPECT_EQ(storage[2], 0x4241);
    EXPECT_EQ(storage[3], 0x4443);
    EXPECT_EQ(storage[4], 0x7777);
    EXPECT_EQ(storage[5], 0x7777);
    // Eight characters from -3 would cover words -3 to 0, so word 0 would show a field stored in
    // part. A start outside the area writes nothing, whereas a field that starts inside it is cut
    // at the end, as above.
    shell::StringToWords(area, "AB", -3, 8);
    shell::StringToWords(area, "AB", 400, 8);
    EXPECT_EQ(storage[0], 0x7777);
    EXPECT_EQ(shell::WordsToString(area, 2, 255), "ABCD");
    EXPECT_EQ(shell::WordsToString(area, 9, 4), "");
    EXPECT_EQ(shell::WordsToString(area, -1, 4), "");
}

} // namespace
