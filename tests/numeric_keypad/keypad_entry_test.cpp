/*
 * Checks the keypad's rules without its window: judging a typed entry, reading the limits, making
 * the shown texts and storing a value in the register words. An element describes the field, and
 * its format decides how many words are used, in which order, and which values fit. Entries and
 * limits are compared as whole numbers already scaled by the decimals, so 12.3 with two decimals
 * is 1230. Reading and storing also depend on the link protocols, since one family lays out 32-bit
 * values differently.
 */
#include "screen_runtime/numeric_keypad/keypad_entry.h"
#include "shell/registers/register_images.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

using numeric_keypad::EntryVerdict;
using numeric_keypad::EvaluateEntry;
using numeric_keypad::KeypadElement;
using numeric_keypad::Limits;

// With both numbers 0 a 32-bit value lies low word first, at the address and the one after it.
constexpr shell::LinkProtocols kPlain{0, 0};

// In areaFormat the high four bits are the area and the low four the format: 0x10 is area 1 with
// 16 bits, 0x11 32 bits, 0x12 a float and 0x13 a word with its bytes swapped. Address 40 is the
// one the tests below write and read.
KeypadElement element(uint8_t areaFormat, bool isSigned, int decimals)
{
    KeypadElement e;
    e.areaFormat = areaFormat;
    e.address = 40;
    e.isSigned = isSigned;
    e.decimals = decimals;
    return e;
}

// One entry with the element and limits it is judged by. For a refused entry the expected value is
// 0, so no half-converted number gets out.
struct EntryCase {
    const char *name;
    const char *entry;
    KeypadElement element;
    Limits limits;
    EntryVerdict verdict;
    int32_t value;
};

TEST(EvaluateEntry, Cases)
{
    const KeypadElement plain = element(0x10, false, 0);
    const KeypadElement signed16 = element(0x10, true, 0);
    const KeypadElement wide2 = element(0x11, true, 2);
    const KeypadElement wide0 = element(0x11, true, 0);
    // With the full 32-bit range as limits, only the size of the number itself can refuse an
    // entry.
    const Limits wideOpen{INT32_MIN, INT32_MAX};
    // Large entries are chosen so that a wrapped number would land inside the limits: 4294967301
    // is 2^32 + 5 and would pass as 5, and 42949673.01 with two decimals scales to that same
    // number. The format is a limit of its own: 70000 lies within 0 to 100000 but not within 16
    // bits. An entry too long for 64 bits is out of range, not a missing number.
    const EntryCase cases[] = {
        {"in range", "42", plain, {0, 100}, EntryVerdict::Accepted, 42},
        {"on the maximum", "100", plain, {0, 100}, EntryVerdict::Accepted, 100},
        {"above the maximum", "101", plain, {0, 100}, EntryVerdict::OutOfRange, 0},
        {"below the minimum", "-1", signed16, {0, 100}, EntryVerdict::OutOfRange, 0},
        {"negative in range", "-7", signed16, {-10, 10}, EntryVerdict::Accepted, -7},
        {"decimals scale the entry", "12.3", wide2, {0, 5000}, EntryVerdict::Accepted, 1230},
        {"decimals drop extra digits", "12.345", wide2, {0, 5000}, EntryVerdict::Accepted, 1234},
        {"decimals without a point", "12", wide2, {0, 5000}, EntryVerdict::Accepted, 1200},
        {"negative with decimals", "-0.5", wide2, {-100, 100}, EntryVerdict::Accepted, -50},
        {"empty entry without decimals", "", plain, {0, 100}, EntryVerdict::NotANumber, 0},
        {"lone sign without decimals", "-", signed16, {-10, 10}, EntryVerdict::NotANumber, 0},
        {"empty entry with decimals is no value, though 0 is in range", "", wide2, {0, 100}, EntryVerdict::NotANumber, 0},
        {"empty entry with decimals is no value outside the range either", "", wide2, {1, 100}, EntryVerdict::NotANumber, 0},
        {"lone sign with decimals is no value", "-", wide2, {-100, 100}, EntryVerdict::NotANumber, 0},
        {"2^32 + 5 does not wrap to 5", "4294967301", wide0, {0, 10}, EntryVerdict::OutOfRange, 0},
        {"2^32 - 1 does not wrap to -1", "4294967295", wide0, {-10, 10}, EntryVerdict::OutOfRange, 0},
        {"scaled past 32 bits does not wrap", "42949673.01", wide2, {0, 10}, EntryVerdict::OutOfRange, 0},
        {"largest 32-bit entry", "2147483647", wide0, wideOpen, EntryVerdict::Accepted, INT32_MAX},
        {"just past 32 bits", "2147483648", wide0, wideOpen, EntryVerdict::OutOfRange, 0},
        {"smallest 32-bit entry", "-2147483648", wide0, wideOpen, EntryVerdict::Accepted, INT32_MIN},
        {"too many digits for 64 bits", "99999999999.999999999", element(0x11, true, 9), wideOpen,
         EntryVerdict::OutOfRange, 0},
        {"unsigned 16-bit past its format", "70000", plain, {0, 100000}, EntryVerdict::OutOfRange, 0},
        {"unsigned 16-bit top value", "65535", plain, {0, 100000}, EntryVerdict::Accepted, 65535},
        {"signed 16-bit past its format", "40000", signed16, {-100000, 100000}, EntryVerdict::OutOfRange, 0},
        {"signed 16-bit below its format", "-32769", signed16, {-100000, 100000}, EntryVerdict::OutOfRange, 0},
    };
    for (const EntryCase &c : cases) {
        const auto result = EvaluateEntry(c.entry, c.element, c.limits);
        EXPECT_EQ(result.verdict, c.verdict) << c.name;
        EXPECT_EQ(result.value, c.value) << c.name;
    }
}

// Each limit comes either from a register or from the element itself. param2 serves the minimum
// and param1 the maximum, as an address or as the constant.
TEST(KeypadLimits, ConstantsAndRegisters)
{
    registers::WordImage image;
    image.write(1, 300, 0xFFF6); // -10 as a signed 16-bit minimum
    image.write(1, 301, 0x0001);
    image.write(1, 500, 0x0064);

    KeypadElement e = element(0x10, true, 0);
    e.minFromRegister = true;
    e.param2 = 300;
    e.maxFromRegister = true;
    e.param1 = 500;
    EXPECT_EQ(numeric_keypad::ReadLimits(image, e).min, -10);
    EXPECT_EQ(numeric_keypad::ReadLimits(image, e).max, 100);

    e.areaFormat = 0x11; // 32 bits: the next word is the high half
    // Word 301 holds 1 and word 300 holds 0xFFF6, which together make 0x1FFF6 or 131062. The same
    // words gave -10 while the element had 16 bits.
    EXPECT_EQ(numeric_keypad::ReadLimits(image, e).min, 0x1FFF6);

    KeypadElement constant = element(0x10, true, 0);
    constant.param2 = 0x0001FFFF; // low 16 bits sign-extended for a signed 16-bit element
    constant.param1 = 70000;
    EXPECT_EQ(numeric_keypad::ReadLimits(image, constant).min, -1);
    // The low 16 bits of 70000 are 4464, and as their top bit is clear the signed limit stays
    // positive.
    EXPECT_EQ(numeric_keypad::ReadLimits(image, constant).max, 70000 - 65536);
    constant.isSigned = false;
    // For an unsigned element the constant is not cut to 16 bits.
    EXPECT_EQ(numeric_keypad::ReadLimits(image, constant).max, 70000);

    KeypadElement atTheEnd = element(0x11, false, 0);
    atTheEnd.maxFromRegister = true;
    // The low half lies in the last word of the area, so the high half would come from beyond it.
    atTheEnd.param1 = registers::kWordsPerArea - 1;
    image.write(1, registers::kWordsPerArea - 1, 9);
    EXPECT_EQ(numeric_keypad::ReadLimits(image, atTheEnd).max, 9) << "the high half past the area reads 0";
}

TEST(KeypadTexts, RangeCurrentValueAndMask)
{
    // The limits are whole numbers like the stored value and get the point only for display: -150
    // with one decimal reads -15.0.
    EXPECT_EQ(numeric_keypad::RangeText({-150, 2500}, 1), "-15.0~250.0");
    EXPECT_EQ(numeric_keypad::RangeText({0, 100}, 0), "0~100");
    // The mask shows one star per character, the point included.
    EXPECT_EQ(numeric_keypad::ShownEntry("12.5", true), "****");
    EXPECT_EQ(numeric_keypad::ShownEntry("12.5", false), "12.5");

    registers::WordImage image;
    image.write(1, 40, 65535);
    EXPECT_EQ(numeric_keypad::CurrentValueText(image, kPlain, element(0x10, true, 0)), "-1");
    EXPECT_EQ(numeric_keypad::CurrentValueText(image, kPlain, element(0x10, false, 0)), "65535");
    // The word is read as signed first, giving -1, and only then gets its two decimals.
    EXPECT_EQ(numeric_keypad::CurrentValueText(image, kPlain, element(0x10, true, 2)), "-0.01");
    image.write(1, 40, 0x0000);
    // 1.25 as a float is 0x3FA00000, so the high word 0x3FA0 goes to 41 and the low word 0 to 40.
    // With one decimal it shows as 1.2 and not 1.3.
    image.write(1, 41, 0x3FA0); // 1.25
    EXPECT_EQ(numeric_keypad::CurrentValueText(image, kPlain, element(0x12, true, 1)), "1.2");

    // The three-register family: high word at the address, low word two on.
    image.write(1, 40, 1);
    // The middle word is set to 0 on purpose: the value 1 * 65536 + 9029 = 74565 appears only if
    // the low word is taken from 42, as reading 41 would give 65536.
    image.write(1, 41, 0);
    image.write(1, 42, 9029);
    EXPECT_EQ(numeric_keypad::CurrentValueText(image, {12, 0}, element(0x11, false, 0)), "74565");
}

TEST(StoreEntry, FormatsReachTheWords)
{
    registers::WordImage image;
    // The entry -25 is scaled by one decimal, so a float element stores -2.5.
    ASSERT_TRUE(numeric_keypad::StoreEntry(image, kPlain, element(0x12, true, 1), -25));
    EXPECT_EQ(std::bit_cast<float>(static_cast<uint32_t>(image.read(1, 41)) << 16 | image.read(1, 40)), -2.5f);

    // For this family the high word goes to the address and the low word to both words after it,
    // so the reader that takes the second one finds it.
    ASSERT_TRUE(numeric_keypad::StoreEntry(image, {12, 0}, element(0x11, false, 0), 65536 + 9029));
    EXPECT_EQ(image.read(1, 40), 1);
    EXPECT_EQ(image.read(1, 41), 9029);
    EXPECT_EQ(image.read(1, 42), 9029);

    ASSERT_TRUE(numeric_keypad::StoreEntry(image, kPlain, element(0x13, false, 0), 0x1234));
    EXPECT_EQ(image.read(1, 40), 0x3412);

    // A 32-bit value at the last word has no place for its second half. The store fails as a
    // whole, and the word that would have fitted keeps its 0.
    KeypadElement last = element(0x11, false, 0);
    last.address = registers::kWordsPerArea - 1;
    EXPECT_FALSE(numeric_keypad::StoreEntry(image, kPlain, last, 5));
    EXPECT_EQ(image.read(1, registers::kWordsPerArea - 1), 0);
}

} // namespace
