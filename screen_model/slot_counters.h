// Which slot each element of a screen record takes, in record order.
#pragma once

#include "screen_model/element_table.h"

namespace screen_model {

// The first 135 ordinary elements fill slots 0..134 and the list kinds fill 135 upward; once the
// ordinary slots are used up, both share the upper counter. The counters do not wrap: a slot of
// 256 or more means the table is full and the element is read without being kept.
class SlotCounters {
public:
    int slotFor(int kind) const;
    void advance(int kind);

    int CurrentSlot = 0;
    int ListSlot = kFirstListSlot;
};

constexpr bool IsStorableSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

} // namespace screen_model
