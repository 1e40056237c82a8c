// What the refresh pass keeps about each element control of a screen window: whether it exists,
// its visibility and enabled state, and its change key (the control's Tag) or last text (its hint).
#pragma once

#include "screen_model/element_table.h"

#include <array>
#include <cstdint>
#include <string>

namespace screen_refresh {

// Stored as the key of an element drawn disabled, so that the next enabled pass draws it again.
inline constexpr int32_t kDisabledKey = static_cast<int32_t>(0x80000001u);

struct SlotControl {
    bool exists = false;
    bool visible = true;
    bool enabled = true;
    int32_t Tag = 0;
    std::string Hint;     // bytes as the element texts hold them
};

using ControlTable = std::array<SlotControl, screen_model::kSlotCount>;

} // namespace screen_refresh
