// Extend.bin's recipe settings over any bytes, then a few recipe ticks that use what they give.
#include "shell/recipes/recipe_settings.h"
#include "shell/recipes/recipe_transfer.h"
#include "shell/registers/system_registers.h"

#include <cstddef>
#include <cstdint>

namespace {

struct NullHost final : recipes::TransferHost {
    void send(std::span<const uint8_t>) override {}
    void sendUploadScheme(std::span<const link_frames::SchemeEntry>) override {}
    void rebuildScreenScheme() override {}
    int32_t lastBlockEnd() const override { return end; }
    void setLastBlockEnd(int32_t e) override { end = e; }
    int32_t end = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static registers::WordImage words;
    const auto parsed = recipes::ParseExtendSettings(std::span(data, size));
    if (!parsed)
        return 0;
    const recipes::RecipeSettings &settings = parsed->recipe;
    // The store's edges: the first recipe, one past the named ones and the highest number.
    recipes::RecipeStore store(words, settings);
    for (uint16_t recipe : {uint16_t{0}, uint16_t{1000}, uint16_t{65535}}) {
        words.write(registers::kInternalArea, registers::kRecipeNumber, recipe);
        uint16_t loaded = recipes::kForceReload - 1;
        store.followSelection(loaded);
        store.saveCurrent();
        store.next();
        (void)store.row(recipe);
    }
    recipes::RecipeTransfers transfers;
    NullHost host;
    words.write(registers::kInternalArea, registers::kRecipeControl, 3);
    for (int tick = 0; tick < 20; ++tick)
        transfers.Tick(words, settings, recipes::LinkRole::Panel, host);
    host.end = 70000;
    transfers.Tick(words, settings, recipes::LinkRole::Panel, host);
    return 0;
}
