// What the refresh pass keeps about each element control of a screen window: whether it exists,
// its visibility and enabled state, and its change key (the control's Tag) or last text (its hint)
// with what that text was made from.
#pragma once

#include "screen_model/element_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace screen_refresh {

// Stored as the key of an element drawn disabled, so that the next enabled pass draws it again.
inline constexpr int32_t kDisabledKey = static_cast<int32_t>(0x80000001u);

// What a state text was last made from: a word naming the kind of source and its length, then
// the source itself (a string's register words, a trend's sum, a clock second). The same source
// makes the same text, so while it and the hint stay as the pass left them the text is not made
// again. The hint is kept with it because others write the hint too (the stars of a disabled
// string, a window that reuses the control): a hint changed elsewhere voids the source.
class TextSource {
public:
    bool holds(uint16_t tag, std::span<const uint16_t> source, std::string_view hint) const
    {
        return key_.size() == source.size() + 1 && key_[0] == tag
               && std::equal(source.begin(), source.end(), key_.begin() + 1) && hint == hint_;
    }
    void keep(uint16_t tag, std::span<const uint16_t> source, std::string_view hint)
    {
        key_.assign(1, tag);
        key_.insert(key_.end(), source.begin(), source.end());
        hint_.assign(hint);
    }

private:
    std::vector<uint16_t> key_;
    std::string hint_;
};

struct SlotControl {
    bool exists = false;
    bool visible = true;
    bool enabled = true;
    int32_t Tag = 0;
    std::string Hint;     // bytes as the element texts hold them
    TextSource source;    // what the pass made Hint from
};

using ControlTable = std::array<SlotControl, screen_model::kSlotCount>;

} // namespace screen_refresh
