/*
 * Runs recipe transfers as two state machines advanced by Tick, each started by its own bit in the
 * recipe control register. A download snapshots the current values into frames, sends one per
 * tick, then waits out the settle time. An upload has the host read the PLC's registers, waits for
 * the block that reaches the end address, and copies area 0 into the current recipe. Each clears
 * its request bit when it finishes.
 */
#include "shell/recipes/recipe_transfer.h"

#include "shell/link_frames/frame_builder.h"
#include "shell/registers/system_registers.h"

#include <algorithm>

namespace recipes {

namespace {

using registers::kInternalArea;
using registers::kRecipeControl;

constexpr uint16_t kDownloadBit = 1;
constexpr uint16_t kUploadBit = 2;

// Rewrites only the given bit, so a pending request for the other direction survives.
void clearControlBit(registers::WordImage &words, uint16_t bit)
{
    words.write(kInternalArea, kRecipeControl, static_cast<uint16_t>(words.read(kInternalArea, kRecipeControl) & ~bit));
}

bool insideArea(int first, int count)
{
    return first >= 0 && count >= 0 && first + count <= registers::kWordsPerArea;
}

} // namespace

std::vector<link_frames::MsgRegisterBlock> DownloadBlocks(const registers::WordImage &words, const RecipeSettings &settings)
{
    std::vector<link_frames::MsgRegisterBlock> blocks;
    const int n = settings.registersPerRecipe();
    // With n = 50 the blocks hold 20, 20 and 10 values, at offsets 0, 20 and 40.
    for (int done = 0; done < n; done += kValuesPerFrame) {
        const int count = std::min(kValuesPerFrame, n - done);
        const int address = settings.downloadAddress + done;
        // Addresses only rise, so no later block could fit either. A block that crosses the end is
        // dropped whole, not shortened.
        if (!insideArea(address, count))
            break;
        link_frames::MsgRegisterBlock block{0, static_cast<uint16_t>(address), std::vector<uint16_t>(static_cast<size_t>(count))};
        for (int i = 0; i < count; ++i)
            block.values[static_cast<size_t>(i)] = words.read(kInternalArea, registers::kRecipeValues + done + i);
        blocks.push_back(std::move(block));
    }
    return blocks;
}

std::vector<link_frames::SchemeEntry> UploadEntries(const RecipeSettings &settings)
{
    std::vector<link_frames::SchemeEntry> entries;
    const int n = settings.registersPerRecipe();
    for (int done = 0; done < n; done += kValuesPerFrame) {
        const int count = std::min(kValuesPerFrame, n - done);
        const int address = settings.uploadAddress + done;
        if (!insideArea(address, count))
            break;
        entries.push_back({0, 0, static_cast<uint16_t>(address), static_cast<uint16_t>(count)});
    }
    return entries;
}

void RecipeTransfers::Tick(registers::WordImage &words, const RecipeSettings &settings, LinkRole role, TransferHost &host)
{
    // Comes before the transfers, so a download requested together with a new recipe number sends
    // the new recipe's values. It also runs for the other link role.
    if (settings.recipesOn())
        RecipeStore(words, settings).followSelection(LoadedRecipe);
    if (role != LinkRole::Panel)
        return;
    stepDownload(words, settings, host);
    // The upload starts once a download has ended, as it did when the download held the tick.
    if (!downloading_)
        stepUpload(words, settings, host);
}

void RecipeTransfers::stepDownload(registers::WordImage &words, const RecipeSettings &settings, TransferHost &host)
{
    if (!downloading_) {
        if ((words.read(kInternalArea, kRecipeControl) & kDownloadBit) == 0)
            return;
        // The values are taken when the request is seen, so one download sends one recipe.
        downloadFrames_.clear();
        for (const auto &block : DownloadBlocks(words, settings))
            if (auto frame = link_frames::encode(block))
                downloadFrames_.push_back(std::move(*frame));
        downloading_ = true;
        nextFrame_ = 0;
        settleTicks_ = kDownloadSettleTicks;
    }
    if (nextFrame_ < downloadFrames_.size()) {
        host.send(downloadFrames_[nextFrame_++]);
        return;
    }
    // Reached only on ticks that send no frame, so the bit is cleared on the 11th tick after the
    // last frame.
    if (--settleTicks_ > 0)
        return;
    downloading_ = false;
    clearControlBit(words, kDownloadBit);
}

void RecipeTransfers::stepUpload(registers::WordImage &words, const RecipeSettings &settings, TransferHost &host)
{
    if (!RecipeUploadActive) {
        if ((words.read(kInternalArea, kRecipeControl) & kUploadBit) == 0)
            return;
        RecipeUploadActive = true;
        RecipeUploadTicks = 0;
        RecipeUploadEnd = int32_t{settings.uploadAddress} + settings.registersPerRecipe();
        // Any block received before the new scheme must not count as the answer.
        host.setLastBlockEnd(~RecipeUploadEnd);
        const auto entries = UploadEntries(settings);
        host.sendUploadScheme(entries);
        return;
    }
    ++RecipeUploadTicks;
    // Keeps waiting through tick 150; tick 151 falls through even without an answer.
    if (host.lastBlockEnd() < RecipeUploadEnd && RecipeUploadTicks <= kUploadTimeoutTicks)
        return;
    // After a timeout the current recipe keeps its values; the steps below still run, so the
    // request ends either way.
    if (RecipeUploadTicks < kUploadTimeoutTicks) {
        const int n = settings.registersPerRecipe();
        const int fit = std::min({n, registers::kWordsPerArea - settings.uploadAddress,
                                  registers::kWordsPerArea - registers::kRecipeValues});
        for (int i = 0; i < fit; ++i)
            words.write(kInternalArea, registers::kRecipeValues + i, words.read(0, settings.uploadAddress + i));
    }
    clearControlBit(words, kUploadBit);
    RecipeUploadActive = false;
    // The upload scheme took the place of the screen's own, which has to be sent again.
    host.rebuildScreenScheme();
}

} // namespace recipes
