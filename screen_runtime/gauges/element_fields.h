// The packed parameters the gauge and shape plans read from an element's Text2, and the
// platform's rounding. Internal to the gauges library.
#pragma once

#include "screen_model/element_table.h"
#include "shell/helpers/helpers.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gauges::detail {

// Rounding half to even, as the platform's round does.
inline int roundi(double v) { return static_cast<int>(std::nearbyint(v)); }

inline int hexField(const screen_model::ElementTable &e, size_t s, int from, int count)
{
    return shell::HexFieldToInt(e.Text2[s].view(), from, count);
}

// True when the 1-based position of Text2 holds "1".
inline bool flagAt(const screen_model::ElementTable &e, size_t s, int position)
{
    const std::string_view text = e.Text2[s].view();
    return text.size() >= static_cast<size_t>(position) && text[static_cast<size_t>(position) - 1] == '1';
}

// Six hex digits from that position as a 0x00BBGGRR colour.
inline uint32_t colourField(const screen_model::ElementTable &e, size_t s, int from)
{
    return static_cast<uint32_t>(hexField(e, s, from, 6)) & 0xFFFFFF;
}

} // namespace gauges::detail
