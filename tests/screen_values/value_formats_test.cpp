/*
 * Checks the way between register words and shown values in both directions. A register code is
 * decoded into area, width and word order; ReadValue and WriteValue use it, together with the
 * protocols of the two links, to pick and order the words of an image. ValueText then turns the
 * bits into digits, and SingleBitsOfScaled turns an entered integer into float bits. The images
 * are built inside the tests, so every expected word follows from the literals here.
 */
#include "screen_runtime/drawing/value_formats.h"
#include "shell/registers/register_images.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <initializer_list>
#include <optional>
#include <vector>

namespace {

using drawing::DecodeRegisterCode;
using drawing::ReadValue;
using drawing::ValueWidth;
using drawing::WriteValue;

// The fields are the protocol numbers of link 1 and link 2. With 12 on a link, its 32-bit and
// float values are laid out over three registers.
constexpr shell::LinkProtocols kPlain{0, 0};
constexpr shell::LinkProtocols kThreeOnLink1{12, 0};
constexpr shell::LinkProtocols kThreeOnLink2{0, 12};

// The address is a copy that steps on with each word, so the words land one after the other from
// there.
void put(registers::WordImage &image, int area, int address, std::initializer_list<uint16_t> words)
{
    for (uint16_t w : words)
        image.write(area, address++, w);
}

// Reads a whole stretch for one comparison, so words that a write must leave at 0 are checked as
// well.
std::vector<uint16_t> words(const registers::WordImage &image, int area, int address, int count)
{
    std::vector<uint16_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(image.read(area, address + i));
    return out;
}

TEST(RegisterCode, AreaFormatFields)
{
    // 0x94 has area 9 in its high nibble and format 4 in its low one. The swapped flag means high
    // word first for two-word values and exchanged bytes for 16 bits.
    const auto code = DecodeRegisterCode(0x94);
    EXPECT_EQ(code.area, 9);
    EXPECT_EQ(code.format, 4);
    EXPECT_EQ(code.width, ValueWidth::Word32);
    EXPECT_TRUE(code.swapped);
    EXPECT_EQ(DecodeRegisterCode(0x02).width, ValueWidth::Single);
    EXPECT_FALSE(DecodeRegisterCode(0x02).swapped);
    EXPECT_EQ(DecodeRegisterCode(0x03).width, ValueWidth::Word16);
    EXPECT_TRUE(DecodeRegisterCode(0x03).swapped);
}

struct ReadCase {
    const char *name;
    uint8_t areaFormat;
    shell::LinkProtocols protocols;
    uint32_t expected;
};

// Words 0x1234, 0x5678, 0x9ABC at address 100 of areas 1 and 9.
TEST(ReadValue, EveryFormatAndLink)
{
    // Both areas hold the same words, so a different result can only come from the protocols: area
    // 1 follows link 1 and area 9 follows link 2. The three-register layout takes its first word
    // as the high half and its third as the low half, 0x1234 and 0x9ABC, and skips 0x5678.
    registers::WordImage image;
    put(image, 1, 100, {0x1234, 0x5678, 0x9ABC});
    put(image, 9, 100, {0x1234, 0x5678, 0x9ABC});
    const ReadCase cases[] = {
        {"16 bits", 0x10, kPlain, 0x1234},
        {"32 bits low word first", 0x11, kPlain, 0x56781234},
        {"float low word first", 0x12, kPlain, 0x56781234},
        {"16 bits bytes exchanged", 0x13, kPlain, 0x3412},
        {"32 bits high word first", 0x14, kPlain, 0x12345678},
        {"float high word first", 0x15, kPlain, 0x12345678},
        {"three registers, low first code", 0x11, kThreeOnLink1, 0x12349ABC},
        {"three registers, high first code", 0x14, kThreeOnLink1, 0x12349ABC},
        {"three registers, float", 0x12, kThreeOnLink1, 0x12349ABC},
        {"three registers leave 16 bits alone", 0x10, kThreeOnLink1, 0x1234},
        {"link 2 protocol does not touch area 1", 0x11, kThreeOnLink2, 0x56781234},
        {"link 2 protocol applies to area 9", 0x91, kThreeOnLink2, 0x12349ABC},
        {"link 1 protocol does not touch area 9", 0x91, kThreeOnLink1, 0x56781234},
    };
    for (const ReadCase &c : cases)
        EXPECT_EQ(ReadValue(image, c.protocols, DecodeRegisterCode(c.areaFormat), 100), c.expected) << c.name;
}

TEST(ReadValue, OutsideTheAreaReadsZero)
{
    registers::WordImage image;
    put(image, 0, registers::kWordsPerArea - 1, {0x0007});
    // The area's last word is the low half here and the high half lies outside, which reads as 0.
    // With three registers the same word is the high half, so 7 becomes 0x70000.
    EXPECT_EQ(ReadValue(image, kPlain, DecodeRegisterCode(0x01), registers::kWordsPerArea - 1), 7u);
    EXPECT_EQ(ReadValue(image, kThreeOnLink1, DecodeRegisterCode(0x01), registers::kWordsPerArea - 1), 0x70000u);
    EXPECT_EQ(ReadValue(image, kPlain, DecodeRegisterCode(0x00), -1), 0u);
    EXPECT_EQ(ReadValue(image, kPlain, DecodeRegisterCode(0x00), 1LL << 40), 0u);
}

struct WriteCase {
    const char *name;
    uint8_t areaFormat;
    shell::LinkProtocols protocols;
    uint32_t bits;
    std::vector<uint16_t> expected; // words 200..202 of area 1
};

TEST(WriteValue, WordOrders)
{
    // 65536 + 9029 has high word 1 and low word 9029. Over three registers the low word goes into
    // both the second and the third, and the swapped flag no longer matters. A 16-bit write keeps
    // the low half, 0x1234 of 0xABCD1234.
    const WriteCase cases[] = {
        {"16 bits", 0x10, kPlain, 0xABCD1234, {0x1234, 0, 0}},
        {"16 bits bytes exchanged", 0x13, kPlain, 0x1234, {0x3412, 0, 0}},
        {"32 bits low word first", 0x11, kPlain, 65536 + 9029, {9029, 1, 0}},
        {"32 bits high word first", 0x14, kPlain, 65536 + 9029, {1, 9029, 0}},
        {"three registers", 0x11, kThreeOnLink1, 65536 + 9029, {1, 9029, 9029}},
        {"three registers whatever the order", 0x14, kThreeOnLink1, 65536 + 9029, {1, 9029, 9029}},
        {"float in three registers like a 32-bit value", 0x12, kThreeOnLink1, 0x40200000, {0x4020, 0, 0}},
        {"float in three registers whatever the order", 0x15, kThreeOnLink1, 0x40200001, {0x4020, 1, 1}},
        {"float high word first", 0x15, kPlain, 0x40200000, {0x4020, 0x0000, 0}},
    };
    for (const WriteCase &c : cases) {
        registers::WordImage image;
        EXPECT_TRUE(WriteValue(image, c.protocols, DecodeRegisterCode(c.areaFormat), 200, c.bits)) << c.name;
        EXPECT_EQ(words(image, 1, 200, 3), c.expected) << c.name;
    }
}

TEST(WriteValue, WhatIsWrittenReadsBack)
{
    for (uint8_t format = 0; format < 6; ++format) {
        for (const auto &protocols : {kPlain, kThreeOnLink1}) {
            registers::WordImage image;
            const auto code = DecodeRegisterCode(static_cast<uint8_t>(0x20 | format));
            // A 16-bit value reads back without its high half, so its pattern has to fit 16 bits.
            // The 32-bit pattern has two different halves, which makes a mixed-up word order
            // visible.
            const uint32_t bits = code.width == ValueWidth::Word16 ? 0xBEEF : 0xC0A80102;
            ASSERT_TRUE(WriteValue(image, protocols, code, 10, bits));
            EXPECT_EQ(ReadValue(image, protocols, code, 10), bits) << int(format) << " " << int(protocols.link1);
        }
    }
}

TEST(WriteValue, PastTheEndWritesNothing)
{
    registers::WordImage image;
    const int last = registers::kWordsPerArea - 1;
    // Two words from the last address need one more than there is. The write is refused as a
    // whole, so the word that would have fitted stays 0.
    EXPECT_FALSE(WriteValue(image, kPlain, DecodeRegisterCode(0x01), last, 0x00010002));
    EXPECT_EQ(image.read(0, last), 0);
    // Two registers would fit from last - 1, but the three of this layout reach one past the end.
    EXPECT_FALSE(WriteValue(image, kThreeOnLink1, DecodeRegisterCode(0x01), last - 1, 0x00010002));
    EXPECT_EQ(image.read(0, last - 1), 0);
    EXPECT_FALSE(WriteValue(image, kPlain, DecodeRegisterCode(0x00), -1, 5));
    // Cut to 32 bits, 1 << 33 would be 0, a valid address, so the range has to be checked at full
    // width.
    EXPECT_FALSE(WriteValue(image, kPlain, DecodeRegisterCode(0x00), 1LL << 33, 5));
    EXPECT_TRUE(WriteValue(image, kPlain, DecodeRegisterCode(0x00), last, 5));
    EXPECT_EQ(image.read(0, last), 5);
}

struct TextCase {
    const char *name;
    uint32_t bits;
    ValueWidth width;
    bool isSigned;
    int decimals;
    std::optional<drawing::ValueDigits> expected;
};

uint32_t single(float x) { return std::bit_cast<uint32_t>(x); }

TEST(ValueText, SignsWidthsAndRounding)
{
    const float inf = std::numeric_limits<float>::infinity();
    // ValueDigits holds the digits of the magnitude, without a point, and a negative flag. The
    // value is first multiplied by 10 to the power of the decimals: 3.14159 with two gives 314,
    // and 1.25 with one gives 12.5, which rounds to 12. The magnitude 2147483648 is one more than
    // a signed 32-bit integer can hold.
    const TextCase cases[] = {
        {"signed 16-bit 65535 is -1", 65535, ValueWidth::Word16, true, 0, drawing::ValueDigits{"1", true}},
        {"unsigned 16-bit 65535", 65535, ValueWidth::Word16, false, 0, drawing::ValueDigits{"65535", false}},
        {"16 bits ignore the high half", 0x10005, ValueWidth::Word16, false, 0, drawing::ValueDigits{"5", false}},
        {"signed 32-bit", 0xFFFFFFF9, ValueWidth::Word32, true, 0, drawing::ValueDigits{"7", true}},
        {"smallest signed 32-bit", 0x80000000, ValueWidth::Word32, true, 0, drawing::ValueDigits{"2147483648", true}},
        {"unsigned 32-bit with the top bit", 0xFFFFFFFF, ValueWidth::Word32, false, 0,
         drawing::ValueDigits{"4294967295", false}},
        {"float half rounds to even down", single(1.25f), ValueWidth::Single, true, 1, drawing::ValueDigits{"12", false}},
        {"float half rounds to even up", single(3.5f), ValueWidth::Single, true, 0, drawing::ValueDigits{"4", false}},
        {"float negative half by magnitude", single(-2.5f), ValueWidth::Single, true, 0, drawing::ValueDigits{"2", true}},
        {"float two decimals", single(3.14159f), ValueWidth::Single, true, 2, drawing::ValueDigits{"314", false}},
        {"unsigned float shows its number", single(2.5f), ValueWidth::Single, false, 1, drawing::ValueDigits{"25", false}},
        {"float infinity has no text", single(inf), ValueWidth::Single, true, 0, std::nullopt},
        {"float beyond 64 bits has no text", single(1e30f), ValueWidth::Single, true, 0, std::nullopt},
        {"float not a number has no text", 0x7FC00000, ValueWidth::Single, true, 0, std::nullopt},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(drawing::ValueText(c.bits, c.width, c.isSigned, c.decimals), c.expected) << c.name;
}

TEST(SingleBitsOfScaled, EntryToFloat)
{
    // The entry is an integer without its point, divided by 10 to the power of the decimals: -25
    // with one decimal is -2.5.
    EXPECT_EQ(std::bit_cast<float>(drawing::SingleBitsOfScaled(-25, 1)), -2.5f);
    EXPECT_EQ(std::bit_cast<float>(drawing::SingleBitsOfScaled(1234, 2)), 12.34f);
    EXPECT_EQ(std::bit_cast<float>(drawing::SingleBitsOfScaled(7, 0)), 7.0f);
}

} // namespace
