// The recipe tick: downloads one block per tick, uploads that wait for their answer or time out,
// and requests that stay pending outside panel mode.
#include "shell/link_frames/frame_builder.h"
#include "shell/recipes/recipe_transfer.h"
#include "shell/registers/system_registers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace recipes;
using registers::kInternalArea;
using registers::kRecipeControl;

// Stands in for the link and records what the transfers ask of it. Frames and schemes are copied,
// since a span only views the caller's data. blockEnd is the end of the latest received block; a
// test sets it to play an arriving answer.
struct FakeHost final : TransferHost {
    void send(std::span<const uint8_t> frame) override { frames.emplace_back(frame.begin(), frame.end()); }
    void sendUploadScheme(std::span<const link_frames::SchemeEntry> link1) override
    {
        schemes.emplace_back(link1.begin(), link1.end());
    }
    void rebuildScreenScheme() override { ++rebuilds; }
    int32_t lastBlockEnd() const override { return blockEnd; }
    void setLastBlockEnd(int32_t end) override { blockEnd = end; }

    std::vector<std::vector<uint8_t>> frames;
    std::vector<std::vector<link_frames::SchemeEntry>> schemes;
    int rebuilds = 0;
    int32_t blockEnd = 0;
};

// 40 words of width 2 make 80 registers, downloaded to D100 and uploaded from D300. The loaded and
// the selected recipe both start at 0, so a tick does not overwrite the current values that a test
// has put in place.
class RecipeTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.on = 1;
        settings.wordsPerRecipe = 40;
        settings.width = 2;
        settings.recipeCount = 100;
        settings.downloadAddress = 100;
        settings.uploadAddress = 300;
    }
    // Replaces the whole control word. Bit 0 asks for a download, bit 1 for an upload.
    void request(uint16_t bits) { image->write(kInternalArea, kRecipeControl, bits); }
    uint16_t control() const { return image->read(kInternalArea, kRecipeControl); }
    void tick(LinkRole role = LinkRole::Panel) { transfers.Tick(*image, settings, role, host); }

    std::unique_ptr<registers::WordImage> image = std::make_unique<registers::WordImage>();
    RecipeSettings settings;
    RecipeTransfers transfers;
    FakeHost host;
};

TEST_F(RecipeTransferTest, DownloadSendsOneBlockOfTwentyPerTickThenSettles)
{
    for (int i = 0; i < 80; ++i)
        image->write(kInternalArea, registers::kRecipeValues + i, static_cast<uint16_t>(1000 + i));
    request(0x0101);   // download, and a bit that is not the recipes'
    for (int t = 0; t < 4; ++t)
        tick();
    image->write(kInternalArea, registers::kRecipeValues, 5);   // changed after the request was seen
    ASSERT_EQ(host.frames.size(), 4u) << "80 registers: four frames of 20";
    for (int k = 0; k < 4; ++k) {
        std::vector<uint16_t> values(20);
        for (int i = 0; i < 20; ++i)
            values[static_cast<size_t>(i)] = static_cast<uint16_t>(1000 + 20 * k + i);
        // Address and values advance together by 20 a frame: the last one, k = 3, goes to D160 and
        // carries 1060 to 1079.
        const auto expected = link_frames::encode(link_frames::MsgRegisterBlock{0, static_cast<uint16_t>(100 + 20 * k), values});
        ASSERT_TRUE(expected);
        EXPECT_EQ(host.frames[static_cast<size_t>(k)], *expected) << "frame " << k;
    }
    // The four frames are out; these ticks stop one short of the settling time, so that the next
    // one is the tick that clears the request.
    for (int t = 0; t < kDownloadSettleTicks - 1; ++t)
        tick();
    EXPECT_EQ(control(), 0x0101) << "the request stands for 1.1 s after the last frame";
    tick();
    EXPECT_EQ(control(), 0x0100) << "only bit 0 is cleared";
    EXPECT_EQ(host.frames.size(), 4u);
    EXPECT_FALSE(transfers.downloading());
}

// 20 words make 40 registers. From 65061 the two blocks end at 65080 and 65100, which just fits;
// from 65062 the second would end at 65101 and is dropped whole, not shortened. 25 words make 50
// registers, hence 20, 20 and 10.
TEST_F(RecipeTransferTest, DownloadBlocksStayInsideWordArea0)
{
    const struct {
        const char *name;
        uint16_t address;
        uint16_t words;
        size_t blocks;
        size_t lastCount;
    } cases[] = {
        {"last register 65100 reached", 65061, 20, 2, 20},
        {"a block past 65100 is left out", 65062, 20, 1, 20},
        {"a short last block", 0, 25, 3, 10},
        {"no registers, no block", 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        settings.downloadAddress = c.address;
        settings.wordsPerRecipe = c.words;
        const auto blocks = DownloadBlocks(*image, settings);
        ASSERT_EQ(blocks.size(), c.blocks) << c.name;
        if (!blocks.empty()) {
            EXPECT_EQ(blocks.back().values.size(), c.lastCount) << c.name;
        }
    }
}

TEST_F(RecipeTransferTest, UploadCopiesThePlcValuesOnceTheirBlockArrived)
{
    settings.wordsPerRecipe = 25;   // 50 registers: entries of 20, 20 and 10
    // Left as it is, 60000 would pass for an answer that has already reached 350, so starting the
    // upload has to lower it.
    host.blockEnd = 60000;          // a block of the screen's scheme that ended far beyond
    for (int i = 0; i < 50; ++i)
        image->write(0, 300 + i, static_cast<uint16_t>(7000 + i));
    request(2);
    tick();
    ASSERT_EQ(host.schemes.size(), 1u);
    const std::vector<link_frames::SchemeEntry> entries{{0, 0, 300, 20}, {0, 0, 320, 20}, {0, 0, 340, 10}};
    EXPECT_EQ(host.schemes[0], entries);
    EXPECT_TRUE(transfers.RecipeUploadActive);
    // The end is one past the last register: 300 + 50.
    EXPECT_EQ(transfers.RecipeUploadEnd, 350);
    EXPECT_LT(host.blockEnd, 350) << "an old block end must not count as the answer";

    // The values already lie in area 0, so nothing but the missing block end holds the copy back.
    for (int t = 0; t < 5; ++t)
        tick();
    EXPECT_EQ(image->read(kInternalArea, registers::kRecipeValues), 0) << "waits for its block";
    host.blockEnd = 350;
    tick();
    EXPECT_EQ(image->read(kInternalArea, registers::kRecipeValues), 7000);
    EXPECT_EQ(image->read(kInternalArea, registers::kRecipeValues + 49), 7049);
    EXPECT_EQ(control(), 0);
    EXPECT_FALSE(transfers.RecipeUploadActive);
    // The upload replaced the screen's scheme on the link, so it is rebuilt once when the upload
    // is over.
    EXPECT_EQ(host.rebuilds, 1);
    EXPECT_EQ(host.schemes.size(), 1u);
}

TEST_F(RecipeTransferTest, UploadWithoutAnswerEndsAfter150TicksWithoutCopying)
{
    // A value that is easy to spot if the timeout were to copy area 0 after all.
    image->write(0, 300, 1234);
    request(2);
    // This tick starts the upload; the waiting is counted from the next one.
    tick();
    for (int t = 0; t < kUploadTimeoutTicks; ++t)
        tick();
    EXPECT_TRUE(transfers.RecipeUploadActive) << "150 ticks still wait";
    tick();
    EXPECT_FALSE(transfers.RecipeUploadActive);
    EXPECT_EQ(control(), 0);
    EXPECT_EQ(image->read(kInternalArea, registers::kRecipeValues), 0);
    EXPECT_EQ(host.rebuilds, 1) << "the screen's own scheme comes back";
}

TEST_F(RecipeTransferTest, UploadPastWordArea0AsksForNothingAndTimesOut)
{
    settings.uploadAddress = 65090;   // 80 registers would end at 65170, past 16 bits' 65535 too
    request(2);
    tick();
    // Even the first entry would run from 65090 to 65109, past the last register 65100. The upload
    // is still started, with an empty scheme.
    ASSERT_EQ(host.schemes.size(), 1u);
    EXPECT_TRUE(host.schemes[0].empty());
    EXPECT_EQ(transfers.RecipeUploadEnd, 65170);
    // The awaited end is 65090 + 80 = 65170, which no block can reach, so the timeout is the one
    // way out.
    host.blockEnd = 65101;   // the highest end a block can have
    // The bound is inclusive: 150 ticks that wait and one that ends the upload.
    for (int t = 0; t <= kUploadTimeoutTicks; ++t)
        tick();
    EXPECT_FALSE(transfers.RecipeUploadActive);
    EXPECT_EQ(image->read(kInternalArea, registers::kRecipeValues), 0);
}

TEST_F(RecipeTransferTest, RequestsOutsidePanelModeStayPending)
{
    image->write(recipes::RecipeDataArea, 0, 11);
    request(3);
    // More ticks than the upload timeout of 150, so the requests are seen not to expire either.
    for (int t = 0; t < 200; ++t)
        tick(LinkRole::Other);
    EXPECT_EQ(control(), 3);
    EXPECT_TRUE(host.frames.empty());
    EXPECT_TRUE(host.schemes.empty());
    // Recipe 0 already counts as loaded; the forced reload makes the next tick copy its values.
    transfers.LoadedRecipe = kForceReload;
    tick(LinkRole::Other);
    EXPECT_EQ(image->read(kInternalArea, registers::kRecipeValues), 11) << "selection still follows $6000";
}

TEST_F(RecipeTransferTest, UploadWaitsForARunningDownload)
{
    request(3);
    tick();
    EXPECT_TRUE(transfers.downloading());
    EXPECT_TRUE(host.schemes.empty());
    // The first frame went out above. Three more ticks send the rest of the 80 registers, and the
    // settling ticks follow.
    for (int t = 0; t < 3 + kDownloadSettleTicks; ++t)
        tick();
    EXPECT_FALSE(transfers.downloading());
    EXPECT_EQ(host.schemes.size(), 1u) << "the upload starts in the tick the download ends";
    // The download has cleared its own bit; the upload's stays set until that transfer ends.
    EXPECT_EQ(control(), 2);
}

TEST_F(RecipeTransferTest, RecipesOffDoesNotFollowTheSelection)
{
    settings.on = 0;
    // Recipe 1 would start at word 80, so following the selection would bring the 9 into the
    // current values.
    image->write(recipes::RecipeDataArea, 80, 9);
    image->write(kInternalArea, registers::kRecipeNumber, 1);
    tick();
    EXPECT_EQ(transfers.LoadedRecipe, 0);
    EXPECT_EQ(image->read(kInternalArea, registers::kRecipeValues), 0);
}

} // namespace
