// The macro engine's operations, group by group, against a small register fixture.
#include "tests/macro/macro_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

namespace {

using namespace macro_test;
using macro::Instruction;

// Serves for words and bits alike: runCases passes area and address to the word store or the bit
// store, depending on which list of a case the entry stands in. A value meant for a bit is
// narrowed to 8 bits when it is written.
struct Reg {
    int area;
    int address;
    uint16_t value;
};

// One row of a test table. The members after the program default to empty, so a row can stop
// early, but they are given by position: a row that needs just bits has to write {} for the word
// lists before them.
struct EngineCase {
    const char *name;
    std::vector<Instruction> program;
    // Applied in order before the run, so when an address appears twice the later value stands.
    // Giving a destination a nonzero value here lets a case tell "wrote 0" from "wrote nothing".
    std::vector<Reg> before{};
    // Only the addresses listed are compared after the run. A case that must prove a neighbour was
    // left alone has to list that neighbour too.
    std::vector<Reg> after{};
    std::vector<Reg> bitsBefore{};
    std::vector<Reg> bitsAfter{};
    uint8_t protocol = 0;   // L1_Protocol
};

// Runs each case in a Fixture of its own, so registers, bits and index registers left by one case
// can't reach the next. The program goes into slot 0, the setup is done before run(), and the
// lists of expected values are read back afterwards.
void runCases(std::span<const EngineCase> cases)
{
    for (const EngineCase &c : cases) {
        Fixture f;
        // Has to be set before the run, since what bit code 4 refers to depends on it: the same
        // instruction sets a bit of area 3 under protocol 9 and of area 5 under protocol 0.
        f.protocols.link1 = c.protocol;
        f.macros[0] = c.program;
        for (const Reg &r : c.before)
            f.words->write(r.area, r.address, r.value);
        for (const Reg &r : c.bitsBefore)
            f.bits->write(r.area, r.address, static_cast<uint8_t>(r.value));
        f.run();
        // EXPECT rather than ASSERT, so one wrong register doesn't hide the others or stop the
        // cases after it. The case name in the message is what tells the rows apart, as they all
        // fail on the same source line.
        for (const Reg &r : c.after)
            EXPECT_EQ(f.words->read(r.area, r.address), r.value) << c.name << ": word " << r.area << "/" << r.address;
        for (const Reg &r : c.bitsAfter)
            EXPECT_EQ(f.bits->read(r.area, r.address), r.value) << c.name << ": bit " << r.area << "/" << r.address;
    }
}

// The two words of a 32-bit value at area 1, word address, low word first.
std::vector<Reg> pair(int address, uint32_t value)
{
    // The first cast drops the upper half and the shift brings it down for the second word:
    // pair(10, 0x751234) gives 0x1234 at word 10 and 0x0075 at word 11.
    return {{1, address, static_cast<uint16_t>(value)}, {1, address + 1, static_cast<uint16_t>(value >> 16)}};
}

// Takes the first list by value, so it is a copy that can be extended and returned. Entries of b
// come last and therefore win if both lists name the same address in a setup.
std::vector<Reg> join(std::vector<Reg> a, const std::vector<Reg> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The bit pattern, not a numeric conversion: 2.5f becomes 0x40200000, which pair() then splits
// into 0x0000 and 0x4020. A plain cast to uint32_t would give 2.
uint32_t floatBits(float value) { return std::bit_cast<uint32_t>(value); }

// Operands are destination, first value, second value. The 16-bit rows also look at word 11 where
// a carry would land: 0xFFFF + 2 is 0x10001, of which word 10 keeps 1 and word 11 stays 0. Signed
// division cuts toward zero, so -7 / 2 is -3 and not -4. INT32_MIN by -1 needs its own rows
// because the plain C++ expression overflows, which is undefined. In 16-bit mode the signed flag
// changes nothing: 0xFFF9 is 65529, and half of it is 0x7FFC.
TEST(MacroEngine, Arithmetic)
{
    const EngineCase cases[] = {
        {"16-bit add wraps", {three(1, 0, kW1, 10, kConst, 0xFFFF, kConst, 2)}, {}, {{1, 10, 1}, {1, 11, 0}}},
        {"32-bit add carries into the high word", {three(1, k32, kW1, 10, kW1, 20, kConst, 1)}, pair(20, 0xFFFF),
         pair(10, 0x10000)},
        {"16-bit subtract borrows", {three(2, 0, kW1, 10, kConst, 1, kConst, 2)}, {}, {{1, 10, 0xFFFF}}},
        {"32-bit multiply", {three(3, k32, kW1, 10, kW1, 20, kConst, 3)}, pair(20, 0x10000), pair(10, 0x30000)},
        {"16-bit multiply keeps the low half", {three(3, 0, kW1, 10, kConst, 0xFFFF, kConst, 0xFFFF)}, {},
         {{1, 10, 1}, {1, 11, 0}}},
        {"divide by 0 divides by 1", {three(4, 0, kW1, 10, kConst, 7, kConst, 0)}, {}, {{1, 10, 7}}},
        {"signed 32-bit -7 div 2 is -3", {three(4, k32 | kSigned, kW1, 10, kW1, 20, kConst, 2)},
         pair(20, static_cast<uint32_t>(-7)), pair(10, static_cast<uint32_t>(-3))},
        {"unsigned 32-bit of the same bits is 2147483644", {three(4, k32, kW1, 10, kW1, 20, kConst, 2)},
         pair(20, static_cast<uint32_t>(-7)), pair(10, 2147483644u)},
        {"signed INT32_MIN div -1 wraps to INT32_MIN", {three(4, k32 | kSigned, kW1, 10, kW1, 20, kW1, 22)},
         join(pair(20, 0x80000000u), pair(22, 0xFFFFFFFFu)), pair(10, 0x80000000u)},
        {"signed INT32_MIN mod -1 is 0", {three(5, k32 | kSigned, kW1, 10, kW1, 20, kW1, 22)},
         join(join(pair(20, 0x80000000u), pair(22, 0xFFFFFFFFu)), pair(10, 99)), pair(10, 0)},
        {"signed -7 mod 2 is -1", {three(5, k32 | kSigned, kW1, 10, kW1, 20, kConst, 2)},
         pair(20, static_cast<uint32_t>(-7)), pair(10, 0xFFFFFFFFu)},
        {"mod by 0 is mod 1", {three(5, 0, kW1, 10, kConst, 7, kConst, 0)}, {{1, 10, 5}}, {{1, 10, 0}}},
        {"16-bit signed division sees the words as they are", {three(4, kSigned, kW1, 10, kConst, 0xFFF9, kConst, 2)},
         {}, {{1, 10, 0x7FFC}}},
        {"or", {three(6, 0, kW1, 10, kConst, 0x0F00, kConst, 0x00F0)}, {}, {{1, 10, 0x0FF0}}},
        {"and", {three(7, 0, kW1, 10, kConst, 0x0FF0, kConst, 0x00FF)}, {}, {{1, 10, 0x00F0}}},
        {"xor", {three(8, 0, kW1, 10, kConst, 0x0FF0, kConst, 0x00FF)}, {}, {{1, 10, 0x0F0F}}},
        {"shift count is taken modulo 32", {three(9, 0, kW1, 10, kConst, 1, kConst, 33)}, {}, {{1, 10, 2}}},
        {"16-bit shift left drops the carried bit", {three(9, 0, kW1, 10, kConst, 0x8001, kConst, 1)}, {},
         {{1, 10, 2}}},
        {"32-bit shift right is logical", {three(10, k32, kW1, 10, kW1, 20, kConst, 31)}, pair(20, 0x80000000u),
         pair(10, 1)},
        {"a constant destination writes nothing", {three(1, 0, kConst, 10, kConst, 5, kConst, 5)}, {},
         {{0, 10, 0}, {1, 10, 0}}},
        {"a destination past the area writes nothing", {three(1, k32, kW1, 65100, kConst, 0x1234, kConst, 0)},
         {}, {{1, 65100, 0}}},
    };
    runCases(cases);
}

// Covers plain moves, moves through the extended areas and conversions between float and integer.
// For 44 and 48 the code is added to 7, so code 1 reads area 8 and code 2 writes area 9. The
// refused rows start with a nonzero value in the destination or in area 7, so an unwanted write
// would be seen.
TEST(MacroEngine, Moves)
{
    // A 32-bit constant is put together from three places: 0x1234 from the operand, the 5 of 0x50
    // as bits 16 to 19 and the 7 of 0x71 as bits 20 to 23, giving 0x751234. The lowest bit of 0x71
    // is what selects 32-bit mode.
    Instruction wideConstant = two(11, 0x71, kW1, 10, 0x50, 0x1234);
    // Differs from the wide one in the 32-bit flag alone. The same high nibbles are present but
    // dropped, and word 11 must keep its 9.
    Instruction narrowConstant = two(11, 0x70, kW1, 10, 0x50, 0x1234);
    const EngineCase cases[] = {
        {"a 32-bit constant carries the high nibbles of Code2 and OpFlags", {wideConstant}, {},
         pair(10, 0x751234)},
        {"a 16-bit move keeps the low 16 bits of the constant", {narrowConstant}, {{1, 11, 9}},
         {{1, 10, 0x1234}, {1, 11, 9}}},
        {"a register source", {two(11, k32, kW0, 5, kW1, 20)}, pair(20, 0xABCD1234u),
         {{0, 5, 0x1234}, {0, 6, 0xABCD}}},
        {"44 reads area 7 + c", {two(44, 0, kW1, 10, 1, 5)}, {{8, 5, 77}, {0, 5, 11}}, {{1, 10, 77}}},
        {"48 writes area 7 + c", {two(48, 0, 2, 5, kConst, 66)}, {}, {{9, 5, 66}, {1, 5, 0}}},
        // Code 0 would be area 7, which belongs to link 1: refused as a constant destination is.
        {"44 from code 0 is refused", {two(44, 0, kW1, 10, 0, 5)}, {{7, 5, 77}, {1, 10, 3}}, {{1, 10, 3}}},
        {"48 into code 0 is refused", {two(48, 0, 0, 5, kConst, 66)}, {{7, 5, 1}}, {{7, 5, 1}}},
        {"float 2.5 rounds to the even 2", {two(45, 0, kW1, 10, kW1, 20)}, pair(20, floatBits(2.5f)), pair(10, 2)},
        {"float 3.5 rounds to 4", {two(45, 0, kW1, 10, kW1, 20)}, pair(20, floatBits(3.5f)), pair(10, 4)},
        {"float -2.5 rounds by magnitude to -2", {two(45, 0, kW1, 10, kW1, 20)}, pair(20, floatBits(-2.5f)),
         pair(10, static_cast<uint32_t>(-2))},
        {"float -2.6 rounds to -3", {two(45, 0, kW1, 10, kW1, 20)}, pair(20, floatBits(-2.6f)),
         pair(10, static_cast<uint32_t>(-3))},
        {"a float beyond 32 bits stops at the largest integer", {two(45, 0, kW1, 10, kW1, 20)},
         pair(20, floatBits(1e10f)), pair(10, 0x7FFFFFFFu)},
        {"not a number gives 0", {two(45, 0, kW1, 10, kW1, 20)}, join(pair(20, 0x7FC00000u), pair(10, 5)),
         pair(10, 0)},
        {"integer -1 to float", {two(46, 0, kW1, 10, kW1, 20)}, pair(20, 0xFFFFFFFFu), pair(10, floatBits(-1.0f))},
        {"43 clears a word of area 1", {one(43, kConst, 10)}, {{1, 10, 5}}, {{1, 10, 0}}},
    };
    runCases(cases);
}

// For 12, word 8244 is added to the destination and 8245 to the source: with 2 and 1, a copy from
// 200 to 100 moves words 201 and 202 to 102 and 103. 47 takes its constants as addresses in area 1
// and writes its result just after the first block, at 100 + 2 = 102; a count of 60 is cut to 50,
// so the result lands on 150 and the difference at 155 isn't seen. For 36, word 25000 holds the
// count and the data follows; of 4000 words 255 are taken, so the 256th, at 25256, never reaches
// 355.
TEST(MacroEngine, Blocks)
{
    const EngineCase cases[] = {
        {"12 copies from the index registers' offsets",
         {two(11, 0, kW1, 8244, kConst, 2), two(11, 0, kW1, 8245, kConst, 1), three(12, 0, kW1, 100, kW1, 200, kConst, 2)},
         {{1, 201, 7}, {1, 202, 8}}, {{1, 102, 7}, {1, 103, 8}, {1, 100, 0}}},
        {"12 clears the index registers at every run", {three(12, 0, kW1, 100, kW1, 200, kConst, 1)},
         {{1, 8244, 5}, {1, 200, 3}}, {{1, 100, 3}, {1, 105, 0}}},
        {"12 ending at 8250 is refused", {three(12, 0, kW1, 8240, kW1, 200, kConst, 10)}, {{1, 200, 3}},
         {{1, 8240, 0}}},
        {"12 from 8100 ending at 10100 copies", {three(12, 0, kW1, 8100, kW1, 20000, kConst, 2000)},
         {{1, 20000, 1}, {1, 21999, 2}}, {{1, 8100, 1}, {1, 10099, 2}}},
        {"12 past the area's end is refused", {three(12, 0, kW1, 65000, kW1, 200, kConst, 101)}, {{1, 200, 3}},
         {{1, 65000, 0}}},
        {"12 from a constant source is refused", {three(12, 0, kW1, 100, kConst, 200, kConst, 1)}, {{1, 200, 3}},
         {{1, 100, 0}}},
        {"13 fills", {three(13, 0, kW1, 100, kConst, 9, kConst, 3)}, {}, {{1, 100, 9}, {1, 102, 9}, {1, 103, 0}}},
        {"13 past the end is refused", {three(13, 0, kW1, 65000, kConst, 9, kConst, 101)}, {}, {{1, 65000, 0}}},
        {"47 equal words write 1", {three(47, 0, kConst, 100, kConst, 200, kConst, 2)},
         {{1, 100, 4}, {1, 101, 5}, {1, 200, 4}, {1, 201, 5}}, {{1, 102, 1}}},
        {"47 different words write 0", {three(47, 0, kConst, 100, kConst, 200, kConst, 2)},
         {{1, 100, 4}, {1, 101, 5}, {1, 200, 4}, {1, 201, 6}, {1, 102, 9}}, {{1, 102, 0}}},
        {"47 with no words writes 1", {three(47, 0, kConst, 100, kConst, 200, kConst, 0)}, {{1, 100, 4}},
         {{1, 100, 1}}},
        {"47 compares at most 50 words", {three(47, 0, kConst, 100, kConst, 200, kConst, 60)}, {{1, 155, 1}},
         {{1, 150, 1}, {1, 155, 1}}},
        {"36 takes the queue and empties it", {two(36, 0, kConst, 100, kW1, 90)},
         {{1, 25000, 2}, {1, 25001, 0x11}, {1, 25002, 0x22}, {1, 25003, 0x33}},
         {{1, 90, 2}, {1, 100, 0x11}, {1, 101, 0x22}, {1, 102, 0}, {1, 25000, 0}}},
        {"36 with a constant only empties the queue", {two(36, 0, kConst, 100, kConst, 90)},
         {{1, 25000, 2}, {1, 25001, 0x11}}, {{1, 90, 0}, {1, 100, 0}, {1, 25000, 0}}},
        {"36 takes at most 255 words", {two(36, 0, kConst, 100, kW1, 90)}, {{1, 25000, 4000}, {1, 25256, 1}},
         {{1, 90, 255}, {1, 355, 0}}},
    };
    runCases(cases);
}

// A text in area 1 from address as the engine stores it: two characters a word, low byte first.
std::vector<Reg> text(int address, const std::string &s, size_t words)
{
    // The number of words is given apart from the text, so a case can also demand the zero words
    // that an operation writes after a short text.
    std::vector<Reg> regs;
    for (size_t k = 0; k < words; ++k) {
        // The length is checked before each character is read, because words may reach well past
        // the end of the string. The cast to uint8_t keeps a character above 0x7F from being
        // sign-extended into the other byte.
        const uint8_t low = 2 * k < s.size() ? static_cast<uint8_t>(s[2 * k]) : 0;
        const uint8_t high = 2 * k + 1 < s.size() ? static_cast<uint8_t>(s[2 * k + 1]) : 0;
        // The shift binds tighter than the or: "AB" gives 0x41 | 0x4200 = 0x4241, and the lone C
        // of "ABC" gives 0x0043.
        regs.push_back({1, address + static_cast<int>(k), static_cast<uint16_t>(low | high << 8)});
    }
    return regs;
}

// 37 pads with spaces to 8 characters in 16-bit mode and 12 in 32-bit mode, so it fills 4 or 6
// words: 12345 with 2 decimals is "123.45" and two spaces. The register value 0xFFFB is -5, shown
// as -0.5 with one decimal. 38 and 39 clear the rest of their 10 and 8 words with zeros instead,
// which is why the last word of each starts at 9 and must end at 0, while the word after it keeps
// its 9. Their texts rely on the fixture giving a fixed date and time.
TEST(MacroEngine, Texts)
{
    // The text travels in OpText, not in the operands, so it is set after one() has built the
    // instruction. Three characters take words 10 and 11, and word 12 must stay untouched.
    Instruction odd = one(14, kW1, 10);
    odd.OpText.assign("ABC");
    const EngineCase cases[] = {
        {"14 stores an odd text with a 0 high byte", {odd}, {{1, 12, 9}}, join(text(10, "ABC", 2), {{1, 12, 9}})},
        {"37 of 12345 with 2 decimals", {three(37, 0, kConst, 10, kConst, 12345, kConst, 2)}, {{1, 14, 9}},
         join(text(10, "123.45  ", 4), {{1, 14, 9}})},
        {"37 reads a 16-bit register as signed", {three(37, 0, kConst, 10, kW1, 20, kConst, 1)}, {{1, 20, 0xFFFB}},
         text(10, "-0.5    ", 4)},
        {"37 limits the decimals to 5", {three(37, 0, kConst, 10, kConst, 1234, kConst, 9)}, {},
         text(10, "0.01234 ", 4)},
        {"37 in 32-bit mode writes 12 characters", {three(37, k32, kConst, 10, kW1, 20, kConst, 0)},
         pair(20, static_cast<uint32_t>(-123456789)), text(10, "-123456789  ", 6)},
        {"37 cuts a 16-bit text at 8 characters", {three(37, 0, kConst, 10, kW1, 20, kConst, 5)}, {{1, 20, 0x8000}},
         join(text(10, "-0.32768", 4), {{1, 14, 0}})},
        {"38 writes the date in 10 words", {one(38, kConst, 10)}, {{1, 19, 9}, {1, 20, 9}},
         join(text(10, "2026-03-04", 10), {{1, 20, 9}})},
        {"39 writes the time in 8 words", {one(39, kConst, 10)}, {{1, 17, 9}, {1, 18, 9}},
         join(text(10, "5:06:07", 8), {{1, 18, 9}})},
    };
    runCases(cases);
}

// The two halves differ, so swapped or missing words would show: word 10 must hold 2 and word 11
// must hold 3. No 32-bit flag is given, as 33 writes both words without it.
TEST(MacroEngine, TickCounterIsTwoWords)
{
    Fixture f;
    f.tickCounter = 0x00030002;
    f.macros[0] = {one(33, kW1, 10)};
    f.run();
    EXPECT_EQ(f.words->read32(1, 10), 0x00030002u);
}

// Jumps over an instruction that writes 1 to word 10 of area 1 and lands on label 7.
std::vector<Instruction> jumpOver(Instruction jump)
{
    // The last move sits after the label and runs on both paths, so word 11 tells that the slot
    // went on, while word 10 tells which way it went. A jump to any other label ends the slot
    // before either move.
    return {jump, two(11, 0, kW1, 10, kConst, 1), one(26, kConst, 7), two(11, 0, kW1, 11, kConst, 2)};
}

// Expected words for programs built by jumpOver: the 0 at word 10 shows the first move was
// skipped, and the 2 at word 11 shows the jump landed on the label.
std::vector<Reg> jumped() { return {{1, 10, 0}, {1, 11, 2}}; }
std::vector<Reg> fellThrough() { return {{1, 10, 1}, {1, 11, 2}}; }

// The values are picked so that a wrong comparison takes the other path. 1 against 0xFFFF is less
// when unsigned but would be greater if 0xFFFF were read as -1. 0x10000 against 0xFFFF is greater,
// yet the low words alone, 0 and 0xFFFF, would say the opposite. In the program with label 7
// twice, 28 stops the run before the second one, so word 11 stays 0 only if the first was found.
TEST(MacroEngine, ComparesAndJumps)
{
    // The third operand is the target label, fixed at 7 to match the label that jumpOver places.
    auto cmp = [](uint8_t op, uint16_t a, uint16_t b) { return jumpOver(three(op, 0, kConst, a, kConst, b, kConst, 7)); };
    const EngineCase cases[] = {
        {"15 equal jumps", cmp(15, 3, 3), {}, jumped()},
        {"15 unequal falls through", cmp(15, 3, 4), {}, fellThrough()},
        {"16 unequal jumps", cmp(16, 3, 4), {}, jumped()},
        {"17 greater jumps", cmp(17, 4, 3), {}, jumped()},
        {"17 equal falls through", cmp(17, 3, 3), {}, fellThrough()},
        {"18 greater or equal jumps", cmp(18, 3, 3), {}, jumped()},
        {"19 compares unsigned", cmp(19, 1, 0xFFFF), {}, jumped()},
        {"20 less or equal jumps", cmp(20, 3, 3), {}, jumped()},
        {"21 no common bit jumps", cmp(21, 0x0F, 0xF0), {}, jumped()},
        {"22 a common bit jumps", cmp(22, 0x1F, 0xF0), {}, jumped()},
        {"32-bit compare sees the high words",
         jumpOver(three(17, k32, kW1, 20, kW1, 22, kConst, 7)), join(pair(20, 0x10000), pair(22, 0xFFFF)), jumped()},
        {"25 always jumps", jumpOver(one(25, kConst, 7)), {}, jumped()},
        {"a jump to a missing label ends the slot", jumpOver(one(25, kConst, 8)), {}, {{1, 10, 0}, {1, 11, 0}}},
        {"a label that appears twice is found first",
         {one(25, kConst, 7), one(26, kConst, 7), two(11, 0, kW1, 10, kConst, 1), none(28), one(26, kConst, 7),
          two(11, 0, kW1, 11, kConst, 1)},
         {}, {{1, 10, 1}, {1, 11, 0}}},
        {"28 ends the macro", {none(28), two(11, 0, kW1, 10, kConst, 1)}, {}, {{1, 10, 0}}},
        {"29 ends the macro", {none(29), two(11, 0, kW1, 10, kConst, 1)}, {}, {{1, 10, 0}}},
        {"34, 40 and 200 do nothing", {none(34), none(40), none(200), two(11, 0, kW1, 10, kConst, 1)}, {},
         {{1, 10, 1}}},
    };
    runCases(cases);
}

// 0x31 is bit 3 of a word of area 0, so mask 0x0008; 0xF2 is bit 15 of a word of area 1, turning
// 0x0001 into 0x8001. Under protocol 12, code 3 counts eight bits to an address: 0x33 at address 4
// is bit 4 * 8 + 3 = 35 of area 0, whereas 0x34 at address 4 sets bit 4 of area 5. An operand that
// names no bit doesn't count as a clear one, so 24 falls through on code 5.
TEST(MacroEngine, Bits)
{
    // Code byte: low 3 bits the code, high nibble the bit in a word.
    const EngineCase cases[] = {
        {"23 jumps on bit 3 of a word of area 0", jumpOver(two(23, 0, 0x31, 5, kConst, 7)), {{0, 5, 0x0008}},
         jumped()},
        {"23 does not jump on a clear bit", jumpOver(two(23, 0, 0x31, 5, kConst, 7)), {{0, 5, 0xFFF7}},
         fellThrough()},
        {"24 jumps on a clear bit", jumpOver(two(24, 0, 0x31, 5, kConst, 7)), {{0, 5, 0xFFF7}}, jumped()},
        {"23 on bit area 0", jumpOver(two(23, 0, 3, 40, kConst, 7)), {}, jumped(), {{0, 40, 1}}},
        {"bit code 5 names nothing", jumpOver(two(24, 0, 5, 40, kConst, 7)), {}, fellThrough()},
        {"30 sets a word bit", {one(30, 0xF2, 5)}, {{1, 5, 0x0001}}, {{1, 5, 0x8001}}},
        {"31 resets a word bit", {one(31, 0x02, 5)}, {{1, 5, 0x0003}}, {{1, 5, 0x0002}}},
        {"32 toggles a word bit twice", {one(32, 0x12, 5), one(32, 0x12, 5), one(32, 0x22, 5)}, {}, {{1, 5, 0x0004}}},
        {"30 sets a bit of bit area 0", {one(30, 3, 40)}, {}, {}, {}, {{0, 40, 1}}},
        {"31 resets a bit of bit area 0", {one(31, 3, 40)}, {}, {}, {{0, 40, 1}}, {{0, 40, 0}}},
        {"code 4 is bit area 3 for protocol 9", {one(30, 4, 40)}, {}, {}, {}, {{3, 40, 1}, {5, 40, 0}}, 9},
        {"code 4 is bit area 5 for protocol 0", {one(30, 4, 40)}, {}, {}, {}, {{5, 40, 1}}, 0},
        {"code 4 by word and bit for protocol 12 (bit area 5)", {one(30, 0x34, 4)}, {}, {}, {}, {{5, 4, 1}}, 12},
        {"code 3 by word and bit for protocol 12", {one(30, 0x33, 4)}, {}, {}, {}, {{0, 35, 1}}, 12},
        {"a bit index past the bit area is ignored", {one(30, 3, 20000)}, {}, {}, {}, {{0, 15000, 0}}},
        {"code 4 with an unknown protocol does nothing", {one(30, 4, 40)}, {}, {}, {}, {{5, 40, 0}, {0, 40, 0}}, 99},
    };
    runCases(cases);
}

// Sub-macro n lives in slot n + 1, since slots 0 and 1 hold the Initial and Clock macros. Each
// possible mistake leaves its mark in a different word or in the sum at word 10.
TEST(MacroEngine, SubMacros)
{
    Fixture f;
    // 0x0103 calls sub-macro 3, because only the low byte counts. 17 is one past the last
    // sub-macro and 0 would lead to slot 1, so neither may run anything.
    f.macros[0] = {one(27, kConst, 1), two(11, 0, kW1, 11, kConst, 1), one(27, kConst, 0x0103), one(27, kConst, 17),
                  one(27, kConst, 0)};
    // Adds 1 and then calls itself. If that nested call were carried out, word 10 would end above
    // 101.
    f.macros[2] = {three(1, 0, kW1, 10, kW1, 10, kConst, 1), one(27, kConst, 1), none(28),
                  two(11, 0, kW1, 12, kConst, 1)};
    f.macros[4] = {three(1, 0, kW1, 10, kW1, 10, kConst, 100)};
    f.macros[1] = {two(11, 0, kW1, 13, kConst, 1)};
    f.run();
    EXPECT_EQ(f.words->read(1, 10), 101) << "sub-macro 1 once (its own call does nothing), sub-macro 3 by its low byte";
    EXPECT_EQ(f.words->read(1, 11), 1) << "the caller goes on after its call";
    EXPECT_EQ(f.words->read(1, 12), 0) << "28 ends the sub-macro";
    EXPECT_EQ(f.words->read(1, 13), 0) << "sub-macro 0 would be the Clock macro: no call";
}

// The index registers are cleared when a run starts, not when a sub-macro is entered. The offset 3
// set by the caller must still hold in the callee, so the copy to 100 lands on 103.
TEST(MacroEngine, SubMacroKeepsTheIndexRegisters)
{
    Fixture f;
    f.macros[0] = {two(11, 0, kW1, 8244, kConst, 3), one(27, kConst, 2)};
    f.macros[3] = {three(12, 0, kW1, 100, kW1, 200, kConst, 1)};
    f.words->write(1, 200, 42);
    f.run();
    EXPECT_EQ(f.words->read(1, 103), 42);
}

// A jump goes on after its label, so the label is carried out once and each further pass costs two
// instructions: 3000 / 2 = 1500 passes, plus the add made before the budget starts, give 1501.
TEST(MacroEngine, EndlessLoopStopsAtTheBudget)
{
    Fixture f;
    f.macros[0] = {one(26, kConst, 1), three(1, 0, kW1, 10, kW1, 10, kConst, 1), one(25, kConst, 1)};
    const macro::RunResult result = f.run(0, 3000);
    EXPECT_TRUE(result.budgetExhausted);
    // The label, the add and the jump back run before the run knows it loops; then the budget
    // pays for the add and the jump back.
    EXPECT_EQ(result.executed, 3u + 3000);
    EXPECT_EQ(f.words->read(1, 10), 1501) << "the label once, then the add and the jump back";

    // Here the loop sits in sub-macro 1 and the caller has none, so the run can end only if the
    // budget of 500 is carried into the call.
    Fixture g;
    g.macros[0] = {one(27, kConst, 1)};
    g.macros[2] = {one(26, kConst, 1), one(25, kConst, 1)};
    EXPECT_TRUE(g.run(0, 500).budgetExhausted) << "a sub-macro's loop counts against the same budget";
}

// A pass is four instructions: the add, the jump to the far end, the second label 1 passed on the
// way, and the jump back. Were the second label the target, a pass would take three and the add
// would run more often than the 2501 times expected.
TEST(MacroEngine, JumpsAcrossAFullSlotFindTheirLabelsUntilTheBudgetEnds)
{
    Fixture f;
    // Filled with 34, which does nothing, so the labels lie nearly a whole slot apart. Landing
    // anywhere short of the right label would run fillers and change the count of adds.
    std::vector<macro::Instruction> slot(macro::kSlotCapacity, none(34));
    slot[0] = one(26, kConst, 2);
    slot[1] = three(1, 0, kW1, 10, kW1, 10, kConst, 1);
    slot[2] = one(25, kConst, 1);
    slot[200] = one(26, kConst, 3);   // other labels in between are passed by
    slot[macro::kSlotCapacity - 3] = one(26, kConst, 1);
    slot[macro::kSlotCapacity - 2] = one(26, kConst, 1);   // the first of the two is the one jumped to
    slot[macro::kSlotCapacity - 1] = one(25, kConst, 2);
    f.macros[1] = slot;
    // The label once, then the add, the jump to the far end, the second label and the jump back;
    // the budget pays from the first jump back on.
    const macro::RunResult result = f.run(1, 4 * 2500);
    EXPECT_TRUE(result.budgetExhausted);
    EXPECT_EQ(result.executed, 5u + 4 * 2500);
    EXPECT_EQ(f.words->read(1, 10), 2501);

    // The slot replaced here did have a label 3, at index 200, and the new one doesn't. The jump
    // must therefore go by the labels of the new slot, end it without using up the budget and
    // leave word 11 at 0.
    f.macros[1] = std::vector<macro::Instruction>{one(25, kConst, 3), one(26, kConst, 4), two(11, 0, kW1, 11, kConst, 1)};
    EXPECT_FALSE(f.run(1).budgetExhausted) << "a label the slot lacks ends the slot";
    EXPECT_EQ(f.words->read(1, 11), 0);
}

// A loop of long copies would hold the user-interface thread for minutes if each copy cost one
// instruction like an add.
TEST(MacroEngine, LongBlockOperationsCostTheWordsTheyMove)
{
    // Both block operations are tried, copy and fill. The braces give the list a single element
    // type, uint8_t, and the messages convert op to int because a uint8_t would be printed as a
    // character.
    for (const uint8_t op : {uint8_t{12}, uint8_t{13}}) {
        Fixture f;
        // The destination ends at word 59999, inside the area, so the block is carried out rather
        // than refused as one past the end would be.
        f.macros[0] = {one(26, kConst, 1), three(op, 0, kW1, 10000, kW1, 0, kConst, 50000), one(25, kConst, 1)};
        const macro::RunResult result = f.run(0, 10000);
        EXPECT_TRUE(result.budgetExhausted) << int{op};
        // 50000 / 64 is about 781, so with its own two instructions a pass costs about 783 and a
        // budget of 10000 is gone after some 13 passes, well under 40 instructions. Charged as
        // single instructions, the loop would run for thousands.
        EXPECT_LT(result.executed, 40u) << int{op} << ": each pass costs 50000 / 64 instructions more";
    }
}

// Slot 0 exists but is empty, while -1 and 18 lie just outside the valid slots 0 to 17. The run
// has to come back with a count of 0 in each case instead of reaching outside the slots.
TEST(MacroEngine, EmptyAndUnknownSlotsRunNothing)
{
    Fixture f;
    EXPECT_EQ(f.run(0).executed, 0u);
    EXPECT_EQ(f.run(-1).executed, 0u);
    EXPECT_EQ(f.run(18).executed, 0u);
}

} // namespace
