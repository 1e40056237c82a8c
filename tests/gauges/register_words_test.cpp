// The one word and word-pair read of the gauge, shape and trend plans, at the edges of an area.
#include "screen_runtime/gauges/register_words.h"

#include <gtest/gtest.h>

namespace {

TEST(RegisterWords, ReadsInsideAndAtTheEdgesOfAnArea)
{
    registers::WordImage words;
    // The highest address in the area, so the pair read there has no second word.
    const int last = words.perArea() - 1;
    ASSERT_TRUE(words.write(3, 0, 0x1234));
    ASSERT_TRUE(words.write(3, 1, 0xFFFF));
    ASSERT_TRUE(words.write(3, last, 0xBEEF));
    ASSERT_TRUE(words.write(4, 0, 7));
    struct Case {
        const char *name;
        int area;
        int64_t address;
        uint16_t word;
        uint32_t pair;
    };
    // The word at the address is the low half of a pair and the next word the high half, so
    // address 0 gives 0xFFFF1234. A half outside the area counts as 0, and address -1 still finds
    // word 0 as its high half: 0x1234 << 16 = 0x12340000.
    const Case cases[] = {
        {"low word first", 3, 0, 0x1234, 0xFFFF1234u},
        {"a pair of which only the low word is set", 3, 1, 0xFFFF, 0x0000FFFFu},
        {"the high word past the area reads 0", 3, last, 0xBEEF, 0x0000BEEFu},
        {"past the area", 3, last + 1, 0, 0},
        {"before the area, its first word the high half", 3, -1, 0, 0x12340000u},
        {"another area is its own", 4, 0, 7, 7},
        {"no such area", 16, 0, 0, 0},
        {"an address that would wrap to 0 as an int", 3, int64_t{1} << 32, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(gauges::wordAt(words, c.area, c.address), c.word) << c.name;
        EXPECT_EQ(gauges::pairAt(words, c.area, c.address), c.pair) << c.name;
        EXPECT_EQ(gauges::unsignedValue(words, c.area, c.address, false), int64_t{c.word}) << c.name;
        // The pair 0xFFFF1234 has its top bit set and would be negative as an int32_t; widened
        // from uint32_t it is 4294906420.
        EXPECT_EQ(gauges::unsignedValue(words, c.area, c.address, true), int64_t{c.pair}) << c.name << ": never negative";
    }
}

} // namespace
