// Finding a screen record in the project image and reading its head (everything before the
// element records).
#pragma once

#include "screen_model/screen_index.h"
#include "screen_model/screen_model.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

namespace screen_model {

struct PopUpFields {
    uint8_t positionMode = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t left = 0;
    uint16_t top = 0;
    uint8_t titleStyle = 0;
};

struct ScreenHead {
    size_t recordOffset = 0;
    int elementCount = 0;
    uint32_t background = 0;
    std::string_view title;               // points into the image
    std::optional<PopUpFields> popUp;
    std::array<uint8_t, 40> keys{};
    size_t elementsOffset = 0;
};

// Whether a screen record of that number starts at offset.
bool IsScreenRecordAt(std::span<const uint8_t> image, size_t offset, int screen);

std::expected<ScreenHead, DecodeError> ReadScreenHead(std::span<const uint8_t> image, size_t recordOffset);

} // namespace screen_model
