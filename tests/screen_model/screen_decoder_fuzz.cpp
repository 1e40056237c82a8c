// Fuzz entry point of the screen decoder. The input is a whole project image; its byte 0 (never
// read by the programs) names the screen to decode and byte 1 a second one, decoded into the same
// model so that what one decode leaves behind meets the next.
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const auto model = std::make_unique<screen_model::ScreenModel>();
    const std::span<const uint8_t> image(data, size);
    if (size < 2)
        return 0;
    decodeAndCheck(*model, image, data[0]);
    decodeAndCheck(*model, image, data[1]);
    return 0;
}
