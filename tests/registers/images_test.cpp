// Checked access to the word and bit images: nothing outside them is read or written.
#include "shell/registers/register_images.h"
#include "shell/registers/system_registers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <array>
#include <climits>
#include <memory>
#include <vector>

namespace {

using registers::BitImage;
using registers::WordImage;

// Exercises the in-memory register images at their edges: single cells, blocks, double words and
// bits, then the tracking of what changed. Word writes outside an area are refused as a whole and
// reported by the return value, while reads there deliver zeros. Two kinds of change tracking
// follow: ChangedCells keeps one span per area, and WordImage compares its cells against a
// generation the reader took earlier. That generation has to be taken before the values are read,
// or a write in between would go unnoticed. Each test builds its own images.
TEST(WordImage, SingleRegistersOutsideReadZeroAndRefuseWrites)
{
    auto image = std::make_unique<WordImage>();
    const struct {
        const char *name;
        int area;
        int address;
        bool inside;
    } cases[] = {
        {"first register", 0, 0, true},
        {"last register", 15, 65100, true},
        {"internal register", registers::kInternalArea, registers::kRemoteShutdown, true},
        {"address one past the area", 0, 65101, false},
        {"negative address", 3, -1, false},
        {"area 16", 16, 0, false},
        {"negative area", -1, 5, false},
        {"huge address", 0, INT_MAX, false},
    };
    // The same value is tried everywhere, so a refused write that was stored after all would show
    // up in the read that follows.
    for (const auto &c : cases) {
        EXPECT_EQ(image->write(c.area, c.address, 0xBEEF), c.inside) << c.name;
        EXPECT_EQ(image->read(c.area, c.address), c.inside ? 0xBEEF : 0) << c.name;
    }
    // The refused writes did not land in a neighbouring area.
    EXPECT_EQ(image->read(1, 0), 0);
    EXPECT_EQ(image->read(4, 65100), 0);
}

TEST(WordImage, BlockReachingOutsideIsRefusedWhole)
{
    auto image = std::make_unique<WordImage>();
    // Four words starting at 65097 end exactly on 65100, the last register; starting at 65098 they
    // would need 65101. With the start at INT_MAX - 1, adding the length overflows an int, so the
    // bounds check must not rely on that sum.
    const std::array<uint16_t, 4> values{1, 2, 3, 4};
    const struct {
        const char *name;
        int area;
        int address;
        bool written;
    } cases[] = {
        {"ends on the last register", 2, 65097, true},
        {"one past the end", 2, 65098, false},
        {"area above 15", 16, 0, false},
        {"negative start", 2, -2, false},
        {"start past the end", 2, INT_MAX - 1, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(image->writeBlock(c.area, c.address, values), c.written) << c.name;
    }
    EXPECT_EQ(image->read(2, 65097), 1);
    // The refused block at 65098 would have put its 3 here. Finding 4 shows that the part that did
    // fit was not written either.
    EXPECT_EQ(image->read(2, 65100), 4);
    EXPECT_EQ(image->read(3, 0), 0);   // the refused block did not spill into the next area

    // Prefilled with 9 so that the zeros expected for the two registers past the end must have
    // been written by the read. Unlike a block write, a block read that reaches outside still
    // delivers the part inside.
    std::array<uint16_t, 4> read{9, 9, 9, 9};
    image->readBlock(2, 65099, read);
    EXPECT_EQ(read, (std::array<uint16_t, 4>{3, 4, 0, 0}));
}

TEST(WordImage, BlockReadGivesZeroForEveryRegisterOutsideTheArea)
{
    auto image = std::make_unique<WordImage>();
    // Each place gets its own tens: 10 to 13 at the start of area 2, 20 to 23 at its end, 30 to 33
    // at the start of area 3. A read that ran on into the next area would bring back a 30.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(image->write(2, i, static_cast<uint16_t>(10 + i)));
        ASSERT_TRUE(image->write(2, 65097 + i, static_cast<uint16_t>(20 + i)));
        ASSERT_TRUE(image->write(3, i, static_cast<uint16_t>(30 + i)));
    }
    using Words = std::array<uint16_t, 4>;
    // Each register of the block is judged by its own address: a start of -2 covers -2, -1, 0 and
    // 1, which gives 0, 0, 10, 11. The INT_MIN and INT_MAX rows catch address arithmetic that
    // overflows.
    const struct {
        const char *name;
        int area;
        int first;
        Words read;
    } cases[] = {
        {"inside", 2, 0, {10, 11, 12, 13}},
        {"two before register 0", 2, -2, {0, 0, 10, 11}},
        {"ending just before register 0", 2, -4, {0, 0, 0, 0}},
        {"the lowest start", 2, INT_MIN, {0, 0, 0, 0}},
        {"ending on the last register", 2, 65097, {20, 21, 22, 23}},
        {"two past the end, not into the next area", 2, 65099, {22, 23, 0, 0}},
        {"starting past the end", 2, 65101, {0, 0, 0, 0}},
        {"the highest start", 2, INT_MAX, {0, 0, 0, 0}},
        {"area 16", 16, 0, {0, 0, 0, 0}},
        {"negative area", -1, 0, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        Words read{9, 9, 9, 9};
        image->readBlock(c.area, c.first, read);
        EXPECT_EQ(read, c.read) << c.name;
    }
    // An empty destination is allowed even when the start lies outside the area; there is nothing
    // to compare, the call just has to return.
    std::array<uint16_t, 0> none{};
    image->readBlock(2, 65101, none);
}

TEST(WordImage, DoubleWordIsLowWordFirst)
{
    auto image = std::make_unique<WordImage>();
    ASSERT_TRUE(image->write32(0, 100, 0x12345678));
    EXPECT_EQ(image->read(0, 100), 0x5678);
    EXPECT_EQ(image->read(0, 101), 0x1234);
    EXPECT_EQ(image->read32(0, 100), 0x12345678u);
    // Both halves are checked before either is stored, so register 65100 stays 0 although the low
    // word alone would have fitted.
    EXPECT_FALSE(image->write32(0, 65100, 1));   // its high word would lie outside
    EXPECT_EQ(image->read(0, 65100), 0);
}

TEST(BitImage, StoresZeroOrOneInAreasOfItsSize)
{
    // The default size ends at bit 15000, the server's at bit 10000. The size belongs to the
    // image, so the same address can be valid in one and refused in the other.
    BitImage orvex;
    BitImage server(registers::kServerBitsPerArea);
    // Any value other than zero is stored as 1, so 0x80 reads back as 1.
    EXPECT_TRUE(orvex.write(0, 15000, 0x80));
    EXPECT_EQ(orvex.read(0, 15000), 1);
    EXPECT_FALSE(orvex.write(0, 15001, 1));
    EXPECT_TRUE(server.write(15, 10000, 1));
    EXPECT_FALSE(server.write(15, 10001, 1));
    EXPECT_EQ(server.read(15, 10001), 0);

    const std::vector<uint8_t> bits{0, 2, 0, 255};
    // Blocks are reduced to 0 or 1 in the same way as single writes: 2 and 255 both become 1.
    ASSERT_TRUE(orvex.writeBlock(5, 10, bits));
    std::vector<uint8_t> read(4);
    orvex.readBlock(5, 10, read);
    EXPECT_EQ(read, (std::vector<uint8_t>{0, 1, 0, 1}));
}

// One question to ChangedCells: do the count cells from first on meet the changed span of the
// area?
struct TouchCase {
    const char *name;
    int area;
    int64_t first;
    int64_t count;
    bool touches;
};

// Word 100 to 105 of area 2 and word 7 of area 3 changed; a reader asks about its range.
TEST(ChangedCells, ARangeTouchesTheSpanOfItsAreaOnly)
{
    registers::ChangedCells changed;
    // The later cells are added first, so the span must be able to grow downwards as well: 103 to
    // 105 and then 100 to 101 give 100 to 105.
    changed.add(2, 103, 105);
    changed.add(2, 100, 101);
    changed.add(3, 7, 7);
    changed.add(3, 9, 8);     // an empty span adds nothing
    changed.add(16, 0, 5);    // nor does an area past the last
    // Both ends are inclusive: five cells from 95 end at 99 and miss the span, six end at 100 and
    // meet it. Word 102 was never added but counts, since only the outer limits are kept; a reader
    // may be told of a change that did not happen, but is not left without one that did.
    const TouchCase cases[] = {
        {"ends just before", 2, 95, 5, false},
        {"ends on its first", 2, 95, 6, true},
        {"starts on its last", 2, 105, 1, true},
        {"starts just after", 2, 106, 3, false},
        {"covers it", 2, 0, 1000, true},
        {"between two changes: inside the span", 2, 102, 1, true},
        {"no cells", 2, 100, 0, false},
        {"another area", 1, 100, 6, false},
        {"the single word of area 3", 3, 7, 1, true},
        {"next to it", 3, 8, 1, false},
        {"area past the last", 16, 0, 10, false},
    };
    for (const TouchCase &c : cases)
        EXPECT_EQ(changed.touches(c.area, c.first, c.count), c.touches) << c.name;
    EXPECT_EQ(changed.span(2), (registers::ChangedCells::Span{100, 105}));
    EXPECT_FALSE(changed.span(4));
    EXPECT_FALSE(changed.empty());
    EXPECT_TRUE(registers::ChangedCells{}.empty());

    registers::ChangedCells more;
    more.add(2, 300, 300);
    more.add(5, 1, 2);
    // Merging joins the spans area by area: 300 with 100 to 105 becomes 100 to 300, area 3 is
    // taken over and area 5 stays as it was.
    more.add(changed);
    EXPECT_EQ(more.span(2), (registers::ChangedCells::Span{100, 300}));
    EXPECT_EQ(more.span(3), (registers::ChangedCells::Span{7, 7}));
    EXPECT_EQ(more.span(5), (registers::ChangedCells::Span{1, 2}));
}

// A reader that took the generation before it read a range learns from the stamps whether any
// write changed a cell of it since: single writes, blocks and link blocks alike, a write that
// keeps a value changes nothing, and a cell beside the range or in another area never counts.
TEST(WordImage, ChangedSinceNamesTheRangesWritesChangedAfterAGeneration)
{
    auto words = std::make_unique<registers::WordImage>();
    words->write(2, 100, 7);
    words->write(2, 5000, 7);
    const uint64_t seen = words->generation();
    // Ranges are first and count: 11 cells from 90 end at 100, so a write to 101 lies just beside
    // them. A range may reach outside the area, as -5 with 70000 cells does, and the cells inside
    // it still count.
    const struct {
        const char *name;
        std::function<void(registers::WordImage &)> write;
        int area;
        int64_t first, count;
        bool changed;
    } cases[] = {
        {"nothing written", [](registers::WordImage &) {}, 2, 0, 65101, false},
        {"a single write", [](registers::WordImage &w) { w.write(2, 100, 8); }, 2, 100, 1, true},
        {"the value it holds", [](registers::WordImage &w) { w.write(2, 100, 7); }, 2, 100, 1, false},
        {"beside the range", [](registers::WordImage &w) { w.write(2, 101, 1); }, 2, 90, 11, false},
        {"the last cell of a long range", [](registers::WordImage &w) { w.write(2, 4999, 1); }, 2, 0, 5000, true},
        {"the same cell in another area", [](registers::WordImage &w) { w.write(3, 100, 8); }, 2, 100, 1, false},
        {"a block over the range's end",
         [](registers::WordImage &w) {
             // The block covers 198 to 200 and the range asked about ends at 199, so they share
             // two cells.
             const uint16_t block[] = {1, 2, 3};
             w.writeBlock(2, 198, block);
         },
         2, 150, 50, true},
        {"a link block of the values held",
         [](registers::WordImage &w) {
             const uint16_t block[] = {7};
             w.lockBlocks().writeLinkBlock(2, 5000, block);
         },
         2, 5000, 1, false},
        {"a range before and past the area", [](registers::WordImage &w) { w.write(2, 0, 9); }, 2, -5, 70000, true},
        {"no cells", [](registers::WordImage &w) { w.write(2, 300, 9); }, 2, 300, 0, false},
        {"an area past the last", [](registers::WordImage &) {}, 16, 0, 10, false},
    };
    for (const auto &c : cases) {
        // A fresh image for each case, filled like the first one, keeps one case's writes from
        // counting in the next.
        auto image = std::make_unique<registers::WordImage>();
        image->write(2, 100, 7);
        image->write(2, 5000, 7);
        const uint64_t before = image->generation();
        c.write(*image);
        EXPECT_EQ(image->changedSince(c.area, c.first, c.count, before), c.changed) << c.name;
        // A reader whose generation came after the write has seen it.
        EXPECT_FALSE(image->changedSince(c.area, c.first, c.count, image->generation())) << c.name;
    }
    // The cases wrote only to their own images, so nothing in this one has changed since its
    // generation was taken.
    EXPECT_FALSE(words->changedSince(2, 0, 65101, seen));
}

} // namespace
