// The recipe section of the 100 ms tick: following $6000, the download of the current recipe to
// the PLC and the upload of the PLC's values into it, each spread over ticks.
#pragma once

#include "shell/link_frames/frames.h"
#include "shell/recipes/recipe_settings.h"
#include "shell/recipes/recipe_store.h"
#include "shell/registers/register_images.h"

#include <cstdint>
#include <span>
#include <vector>

namespace recipes {

inline constexpr int kValuesPerFrame = 20;
inline constexpr int kUploadTimeoutTicks = 150;   // 15 s
// After the last download frame the PLC is given 100 ms and then another second before the
// request bit is cleared.
inline constexpr int kDownloadSettleTicks = 11;

// What the tick needs of the shell.
class TransferHost {
public:
    virtual void send(std::span<const uint8_t> frame) = 0;
    // The read scheme with these entries as its link-1 list and the shown screen's link-2 list.
    virtual void sendUploadScheme(std::span<const link_frames::SchemeEntry> link1) = 0;
    // The shown screen's next pass builds and sends its own scheme again.
    virtual void rebuildScreenScheme() = 0;
    virtual int32_t lastBlockEnd() const = 0;
    virtual void setLastBlockEnd(int32_t end) = 0;

protected:
    ~TransferHost() = default;
};

enum class LinkRole { Panel, Other };   // only a panel-mode Orvex downloads and uploads

// The register blocks that download the current recipe: n values from $6001 to word area 0 at
// the download address, 20 to a block. Blocks that would run past word area 0 are left out.
std::vector<link_frames::MsgRegisterBlock> DownloadBlocks(const registers::WordImage &words, const RecipeSettings &settings);

// The word entries of area 0 that an upload reads, 20 registers to an entry, inside area 0.
std::vector<link_frames::SchemeEntry> UploadEntries(const RecipeSettings &settings);

class RecipeTransfers {
public:
    void Tick(registers::WordImage &words, const RecipeSettings &settings, LinkRole role, TransferHost &host);

    uint16_t LoadedRecipe = 0;
    bool RecipeUploadActive = false;
    uint16_t RecipeUploadTicks = 0;
    // Upload address + n, not cut to 16 bits: an end past 65535 must not look reached early.
    int32_t RecipeUploadEnd = 0;

    bool downloading() const { return downloading_; }

private:
    void stepDownload(registers::WordImage &words, const RecipeSettings &settings, TransferHost &host);
    void stepUpload(registers::WordImage &words, const RecipeSettings &settings, TransferHost &host);

    bool downloading_ = false;
    std::vector<std::vector<uint8_t>> downloadFrames_;
    size_t nextFrame_ = 0;
    int settleTicks_ = 0;
};

} // namespace recipes
