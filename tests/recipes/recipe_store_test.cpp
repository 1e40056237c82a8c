// The recipe settings of Extend.bin, the recipe store in word areas 7 and 15, and RECIPE.bin.
#include "shell/recipes/recipe_file.h"
#include "shell/recipes/recipe_settings.h"
#include "shell/recipes/recipe_store.h"
#include "shell/registers/system_registers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace recipes;
using registers::kInternalArea;

// Builds an Extend.bin with 15 bytes of settings from byte 192, words low byte first: 0x2C, 0x01
// is 0x012C = 300. A size below 207 has no room for them and leaves those bytes zero.
std::vector<uint8_t> extendFile(size_t size)
{
    std::vector<uint8_t> bytes(size, 0);
    const uint8_t settings[] = {
        0x01,          // recipes on
        0x12,          // mode: low nibble 2, download after load
        0x28, 0x00,    // 40 words per recipe
        0x2C, 0x01,    // 300 recipes
        0x02, 0x00,    // width 2: two registers per value
        0x01,          // download allowed
        0x00,          // upload refused
        0x64, 0x00,    // download to D100
        0xC8, 0x00,    // upload from D200
        0x03,          // three stations in the read list
    };
    if (size >= 192 + sizeof settings)
        std::copy(std::begin(settings), std::end(settings), bytes.begin() + 192);
    // Each later byte holds its own index modulo 256, so a frame copied from the wrong offset
    // shows up: byte 507 must read 507 - 256 = 251.
    for (size_t i = 208; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

TEST(ExtendSettings, FieldsAndTheBytesTheFrameCarries)
{
    const auto bytes = extendFile(kExtendSize);
    const auto parsed = ParseExtendSettings(bytes);
    ASSERT_TRUE(parsed) << parsed.error().text;
    const RecipeSettings &s = parsed->recipe;
    EXPECT_TRUE(s.recipesOn());
    EXPECT_EQ(s.wordsPerRecipe, 40);
    EXPECT_EQ(s.recipeCount, 300);
    // 40 values of two registers each.
    EXPECT_EQ(s.registersPerRecipe(), 80);
    // The mode byte is 0x12; its high nibble does not count, so the 2 below it still asks for the
    // download.
    EXPECT_TRUE(s.downloadAfterLoad());
    EXPECT_EQ(s.uploadAllowed, 0);
    EXPECT_EQ(s.downloadAddress, 100);
    EXPECT_EQ(s.uploadAddress, 200);
    EXPECT_TRUE(std::equal(parsed->frame.bytes.begin(), parsed->frame.bytes.end(), bytes.begin() + 192))
        << "bytes 192..507 travel unchanged, the station read list with them";
    EXPECT_EQ(parsed->frame.bytes.back(), static_cast<uint8_t>(507));
}

TEST(ExtendSettings, FileSizes)
{
    const struct {
        const char *name;
        size_t size;
        bool accepted;
    } cases[] = {
        {"empty file refused", 0, false},
        {"record-buffer entries only refused", 192, false},
        {"one byte short of the station list refused", 507, false},
        {"exactly 508 bytes", 508, true},
        {"longer file read to byte 507", 4096, true},
    };
    for (const auto &c : cases) {
        const auto parsed = ParseExtendSettings(extendFile(c.size));
        EXPECT_EQ(parsed.has_value(), c.accepted) << c.name;
        if (!parsed) {
            // The reported offset is the place where the data ended, which for a short file is its
            // size.
            EXPECT_EQ(parsed.error().offset, c.size) << c.name;
        }
    }
}

// Any width from 2 up means two registers per value; it is not a factor, so width 7 gives 20
// registers for 10 words and not 70. The start download needs both a low nibble of 2 in the mode
// and a nonzero downloadAllowed: 0xF2 passes, 0x20 fails on the nibble and 0x22 fails here because
// downloads are refused.
TEST(ExtendSettings, WidthAndStartDownload)
{
    const struct {
        const char *name;
        uint16_t width;
        uint8_t mode;
        uint8_t downloadAllowed;
        int registers;
        bool downloadAfterLoad;
    } cases[] = {
        {"width 0 one register per value", 0, 0x02, 1, 10, true},
        {"width 1 one register per value", 1, 0x00, 1, 10, false},
        {"width 2 doubles", 2, 0xF2, 1, 20, true},
        {"width 7 doubles", 7, 0x22, 0, 20, false},
        {"mode 0x20 is no start download", 3, 0x20, 1, 20, false},
    };
    for (const auto &c : cases) {
        RecipeSettings s;
        s.wordsPerRecipe = 10;
        s.width = c.width;
        s.mode = c.mode;
        s.downloadAllowed = c.downloadAllowed;
        EXPECT_EQ(s.registersPerRecipe(), c.registers) << c.name;
        EXPECT_EQ(s.downloadAfterLoad(), c.downloadAfterLoad) << c.name;
    }
}

// The image is fresh and zeroed for each test, while store() rewrites the one settings object. A
// test with several cases therefore builds a store for each case and is done with it before the
// next.
class RecipeStoreTest : public ::testing::Test {
protected:
    RecipeStore store(uint16_t words, uint16_t width = 0, uint16_t count = 2000)
    {
        settings.wordsPerRecipe = words;
        settings.width = width;
        settings.recipeCount = count;
        settings.on = 1;
        return RecipeStore(*image, settings);
    }
    // Writes the number and nothing more; the values are copied when followSelection next runs.
    void select(int recipe) { image->write(kInternalArea, registers::kRecipeNumber, static_cast<uint16_t>(recipe)); }
    uint16_t w1(int address) const { return image->read(kInternalArea, address); }

    std::unique_ptr<registers::WordImage> image = std::make_unique<registers::WordImage>();
    RecipeSettings settings;
};

// A recipe exists if all its registers end within the first 60000 words. With 80 registers, recipe
// 749 ends exactly at 750 * 80 = 60000 and 750 no longer fits; 30001 words of width 2 need 60002,
// so not even recipe 0 does. The count plays no part: recipe 5999 exists although the default
// count is 2000.
TEST_F(RecipeStoreTest, RecipesExistWhileTheyFitWordArea7)
{
    const struct {
        const char *name;
        uint16_t words;
        uint16_t width;
        int recipe;
        bool exists;
    } cases[] = {
        {"40 words width 2: recipe 749 is the last", 40, 2, 749, true},
        {"40 words width 2: recipe 750 has no room", 40, 2, 750, false},
        {"10 words: recipe 5999 is the last", 10, 0, 5999, true},
        {"10 words: recipe 6000 has no room", 10, 1, 6000, false},
        {"60000 words: only recipe 0", 60000, 0, 1, false},
        {"words past the store: none", 30001, 2, 0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(store(c.words, c.width).exists(c.recipe), c.exists) << c.name;
}

TEST_F(RecipeStoreTest, SelectingARecipeCopiesValuesNameAndSaveTimeOnce)
{
    // Recipe 5 of 10 words occupies words 50 to 59, which go to $6001 to $6010 of the internal
    // area.
    RecipeStore s = store(10);
    for (int i = 0; i < 10; ++i)
        image->write(RecipeDataArea, 50 + i, static_cast<uint16_t>(500 + i));
    // The name block includes the save time as its last words. Word 30 arrives at $8032 and $8033
    // stays 0, so a block has 31 words and that of recipe 5 starts at 155.
    for (int i = 0; i < kNameBlockWords; ++i)
        image->write(RecipeNameArea, 5 * kNameBlockWords + i, static_cast<uint16_t>(0x4100 + i));
    image->write(RecipeDataArea, 60, 999);   // recipe 6's first value stays where it is
    select(5);
    uint16_t loaded = 0;
    EXPECT_TRUE(s.followSelection(loaded));
    EXPECT_EQ(loaded, 5);
    EXPECT_EQ(w1(6001), 500);
    EXPECT_EQ(w1(6010), 509);
    EXPECT_EQ(w1(6011), 0);
    EXPECT_EQ(w1(registers::kRecipeName), 0x4100);
    EXPECT_EQ(w1(8032), 0x4100 + 30) << "the save time's day";
    EXPECT_EQ(w1(8033), 0);

    // An unsaved edit lasts as long as the loaded number matches the selection; the forced reload
    // below replaces the 7 with the stored 500.
    image->write(kInternalArea, 6001, 7);   // the operator edits the current recipe
    EXPECT_FALSE(s.followSelection(loaded)) << "the same number copies nothing again";
    EXPECT_EQ(w1(6001), 7);
    loaded = kForceReload;
    EXPECT_TRUE(s.followSelection(loaded)) << "65535 forces a reload";
    EXPECT_EQ(w1(6001), 500);
}

TEST_F(RecipeStoreTest, RecipesWithoutRoomOrNameBlock)
{
    RecipeStore s = store(10);
    // Recipe 1200 starts at word 1200 * 10 = 12000, well inside the store, but name blocks end
    // with recipe 999. The 0x7777 is there to show whether the name was touched.
    image->write(RecipeDataArea, 12000, 1200);
    image->write(kInternalArea, registers::kRecipeName, 0x7777);
    select(1200);
    uint16_t loaded = 0;
    s.followSelection(loaded);
    EXPECT_EQ(w1(6001), 1200) << "recipe 1200 has values";
    EXPECT_EQ(w1(registers::kRecipeName), 0x7777) << "but no name block to copy";

    image->write(kInternalArea, 6001, 1);
    select(7000);
    s.followSelection(loaded);
    // The number is taken over although nothing was copied, so a selection without a recipe is not
    // tried again on the next call.
    EXPECT_EQ(loaded, 7000);
    EXPECT_EQ(w1(6001), 1) << "a recipe beyond the store copies nothing";
}

TEST_F(RecipeStoreTest, SavingStoresValuesAndForNamedRecipesTheClockAndName)
{
    RecipeStore s = store(10);
    // The clock's six words are saved in this order, with the year at index 3.
    const uint16_t clock[] = {13, 14, 15, 2026, 12, 16};
    for (int i = 0; i < 6; ++i)
        image->write(kInternalArea, registers::kLocalTime + i, clock[i]);
    for (int i = 0; i < 10; ++i)
        image->write(kInternalArea, 6001 + i, static_cast<uint16_t>(i + 1));
    image->write(kInternalArea, registers::kRecipeName, 0x4241);

    // Recipe 3 takes the values 1 to 10 into words 30 to 39.
    select(3);
    ASSERT_TRUE(s.saveCurrent());
    EXPECT_EQ(image->read(RecipeDataArea, 30), 1);
    EXPECT_EQ(image->read(RecipeDataArea, 39), 10);
    const auto row = s.row(3);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name[0], 0x4241);
    EXPECT_EQ(row->saved, (SaveTime{13, 14, 15, 2026, 12, 16}));
    EXPECT_EQ(w1(registers::kRecipeSaveTime + 3), 2026) << "the current recipe's save time follows";

    select(1200);
    ASSERT_TRUE(s.saveCurrent());
    EXPECT_EQ(image->read(RecipeDataArea, 12000), 1);
    // A recipe without a name block has no row, even though its values were saved.
    EXPECT_EQ(s.row(1200), std::nullopt);
    // Blocks of 31 words for recipes 0 to 999 end at 31000, so this is the first word after them.
    EXPECT_EQ(image->read(RecipeNameArea, 31000), 0) << "no name block past recipe 999";

    // With 10 words, recipe 6000 would start at 60000, just where the store ends.
    select(6000);
    EXPECT_FALSE(s.saveCurrent()) << "a recipe beyond the store is not saved";
}

TEST_F(RecipeStoreTest, ALongRecipeStopsAtTheEndOfWordArea1)
{
    RecipeStore s = store(30000, 2);   // 60000 registers from $6001 would end at 66001
    // Register 59099 is the last that still fits: 6001 + 59099 = 65100, the highest address of an
    // area.
    image->write(RecipeDataArea, 59099, 42);
    select(0);
    // Any number other than the selected 0 will do; with 0 here nothing would be copied.
    uint16_t loaded = 1;
    s.followSelection(loaded);
    EXPECT_EQ(w1(registers::kWordsPerArea - 1), 42);
    EXPECT_EQ(image->read(2, 0), 0) << "nothing spills into the next area";
    // A save cut at the end of the area still counts as done. What lay beyond the cut was never in
    // the current values, so the 42 at the last copied register is the place to check.
    EXPECT_TRUE(s.saveCurrent());
    EXPECT_EQ(image->read(RecipeDataArea, 59099), 42);
}

// With a count of 10 the numbers run from 0 to 9. Both ends hold: previous at 0 does not wrap
// round to 65535, and next at 9 does not start over.
TEST_F(RecipeStoreTest, PreviousAndNextStayInsideTheCount)
{
    const struct {
        const char *name;
        int from;
        bool forward;
        int to;
    } cases[] = {
        {"previous from 4", 4, false, 3},
        {"previous stays at 0", 0, false, 0},
        {"next from 0", 0, true, 1},
        {"next stays at the last of 10", 9, true, 9},
    };
    for (const auto &c : cases) {
        RecipeStore s = store(10, 0, 10);
        select(c.from);
        c.forward ? s.next() : s.previous();
        EXPECT_EQ(w1(registers::kRecipeNumber), c.to) << c.name;
    }
}

// The file is 60000 words of values followed by 31136 words of names, low byte first: 91136 * 2 =
// 182272 bytes. Value word n is at byte 2n, so word 59999 is at 119998; the names start at 120000,
// and the high byte of their word 31135 is the last byte of the file.
TEST(RecipeFile, AreasRoundTripInTheirOrder)
{
    auto image = std::make_unique<registers::WordImage>();
    image->write(RecipeDataArea, 0, 0x0102);
    image->write(RecipeDataArea, 59999, 0x0304);
    image->write(RecipeDataArea, 60000, 0x9999);   // past the store: not in the file
    image->write(RecipeNameArea, 0, 0x0506);
    image->write(RecipeNameArea, 31135, 0x0708);
    const auto bytes = RecipeFileBytes(*image);
    ASSERT_EQ(bytes.size(), 182272u);
    EXPECT_EQ(bytes[0], 0x02);
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(bytes[119998], 0x04);
    EXPECT_EQ(bytes[120000], 0x06);
    EXPECT_EQ(bytes[182271], 0x07);

    // A new image starts at zero, so what is read from it below can only have come through the
    // file.
    auto loaded = std::make_unique<registers::WordImage>();
    ASSERT_TRUE(LoadRecipeFile(bytes, *loaded));
    EXPECT_EQ(loaded->read(RecipeDataArea, 59999), 0x0304);
    EXPECT_EQ(loaded->read(RecipeDataArea, 60000), 0);
    EXPECT_EQ(loaded->read(RecipeNameArea, 31135), 0x0708);
}

TEST(RecipeFile, AShortFileLeavesTheAreasAsTheyWere)
{
    auto image = std::make_unique<registers::WordImage>();
    image->write(RecipeDataArea, 10, 77);
    // One byte short and filled with 0xFF: if even the start of it were applied, the 77 would
    // become 65535.
    std::vector<uint8_t> bytes(kRecipeFileBytes - 1, 0xFF);
    EXPECT_FALSE(LoadRecipeFile(bytes, *image));
    EXPECT_EQ(image->read(RecipeDataArea, 10), 77);
    bytes.resize(kRecipeFileBytes + 100, 0xFF);
    EXPECT_TRUE(LoadRecipeFile(bytes, *image)) << "bytes past the two areas are not read";
    EXPECT_EQ(image->read(RecipeNameArea, 31135), 0xFFFF);
    EXPECT_EQ(image->read(RecipeNameArea, 31136), 0);
}

} // namespace
