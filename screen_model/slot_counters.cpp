#include "screen_model/slot_counters.h"

#include "screen_model/element_kinds.h"

namespace screen_model {

int SlotCounters::slotFor(int kind) const
{
    return IsListKind(kind) ? ListSlot : CurrentSlot;
}

void SlotCounters::advance(int kind)
{
    if (IsListKind(kind)) {
        ++ListSlot;
        if (CurrentSlot >= kFirstListSlot)
            CurrentSlot = ListSlot;
        return;
    }
    ++CurrentSlot;
    if (CurrentSlot >= kFirstListSlot) {
        // Reaching 135 takes the next free upper slot; moving on from an upper slot uses it up.
        if (CurrentSlot > kFirstListSlot)
            ++ListSlot;
        CurrentSlot = ListSlot;
    }
}

} // namespace screen_model
