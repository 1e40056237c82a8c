// Fuzz entry point of the screen decoder. The input is a whole project image; its byte 0 (never
// read by the programs) names the screen to decode and byte 1 a second one, decoded into the same
// model so that what one decode leaves behind meets the next. The same two screens shown from the
// tables kept at a load must leave a second model as the decodes leave the first.
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_model/screen_tables.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void decodeAndCheck(screen_model::ScreenModel &model, std::span<const uint8_t> image, int screen)
{
    const auto settings = screen_model::SettingsFromHeader(image);
    const auto result = screen_model::DecodeScreen(model, image, screen, settings);
    if (result) {
        check(result->DecodeCursor <= image.size());
        check(result->elementsRead <= result->elementCount);
    }
    for (const uint8_t kind : model.ElementTable.Kind)
        check(kind <= screen_model::kLastKind);
    for (const auto &entry : model.TextTable.entries)
        check(entry.size() <= 30);
}

void showAndCompare(const screen_model::ScreenTables &tables, screen_model::ScreenModel &shown,
                    const screen_model::ScreenModel &decoded, int screen)
{
    const auto result = tables.Show(shown, screen);
    (void)result;
    check(shown.ElementTable.Kind == decoded.ElementTable.Kind);
    check(shown.TextEntriesWritten == decoded.TextEntriesWritten);
    check(shown.CurrentSlot == decoded.CurrentSlot && shown.ListSlot == decoded.ListSlot);
    for (int entry = 0; entry < screen_model::kTextEntryCount; ++entry)
        check(shown.TextTable[entry] == decoded.TextTable[entry]);
    for (int slot = 0; slot < screen_model::kSlotCount; ++slot)
        check(screen_model::LoadSlot(shown.ElementTable, slot) == screen_model::LoadSlot(decoded.ElementTable, slot));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const auto model = std::make_unique<screen_model::ScreenModel>();
    const std::span<const uint8_t> image(data, size);
    if (size < 2)
        return 0;
    decodeAndCheck(*model, image, data[0]);
    decodeAndCheck(*model, image, data[1]);

    // These two start empty for each input, so that they meet each screen in the same state.
    const auto decoded = std::make_unique<screen_model::ScreenModel>();
    const auto shown = std::make_unique<screen_model::ScreenModel>();
    const screen_model::ScreenTables tables(image, screen_model::ScreenIndex(image), screen_model::SettingsFromHeader(image));
    for (const int screen : {data[0], data[1]}) {
        decodeAndCheck(*decoded, image, screen);
        showAndCompare(tables, *shown, *decoded, screen);
    }
    return 0;
}
