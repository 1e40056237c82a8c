// Every screen of a loaded project image decoded once, at the load, so that a screen change
// copies the screen's tables into the shown model instead of reading its record again.
#pragma once

#include "screen_model/screen_model.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace screen_model {

class ScreenTables {
public:
    // No screens: every Show fails as a screen the project lacks.
    ScreenTables() = default;
    // Decodes each screen the index finds in image; the image itself is not kept.
    ScreenTables(std::span<const uint8_t> image, const ScreenIndex &screens, const DecodeSettings &settings);

    // Puts the screen into model exactly as DecodeScreen of the image the tables were made from
    // would, with its result or its error.
    std::expected<DecodedScreen, DecodeError> Show(ScreenModel &model, int screen) const;

    // What the kept tables hold, for the load's cost.
    size_t bytes() const;

    struct Kept;

private:
    // Screen numbers are one byte; a screen without a record has none.
    std::array<std::shared_ptr<const Kept>, 256> screens_{};
    size_t imageSize_ = 0;
};

} // namespace screen_model
