// The screen records of a loaded project image, found once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace screen_model {

// Where the first record of each screen lies from byte 128 on; project screens therefore shadow
// built-in screens of the same number, which lie behind GUI.bin. Built once when a project is
// loaded, so that a screen change reads its record without scanning megabytes for a marker.
class ScreenIndex {
public:
    ScreenIndex() = default;
    explicit ScreenIndex(std::span<const uint8_t> image);

    std::optional<size_t> find(int screen) const;

private:
    // 0 for a screen without a record: no record can start inside the header.
    std::array<size_t, 256> offsets_{};
};

} // namespace screen_model
