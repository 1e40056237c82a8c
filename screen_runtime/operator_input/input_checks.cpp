/*
 * Decides whether a click on an element slot may act. The two checks are independent of each other
 * and start from consent: a slot outside the table, or an element that does not use the feature,
 * passes, and only a level or bit actually found wanting refuses.
 */
#include "screen_runtime/operator_input/input_checks.h"

#include "screen_model/element_kinds.h"
#include "shell/registers/register_images.h"

namespace operator_input {

using namespace screen_model;

namespace {

bool asksForLevel(const ElementTable &t, size_t s)
{
    switch (t.Kind[s]) {
    case ekRegister:
    case ekDText:
    case ekChText:
    case ekMonogram:
        return (t.Flags[s] & 0x02) != 0;
    case ekBitManipulation:
        return t.Opt1[s] == 1;
    default:
        return false;
    }
}

bool hasTouchBit(const ElementTable &t, size_t s)
{
    // A nonzero Param5 takes the element out of the touch check, so CheckTouch grants without
    // reading any bit.
    if (t.Param5[s] != 0)
        return false;
    switch (t.Kind[s]) {
    case ekTrackBar:
        return t.Opt1[s] != 0;
    case ekDropDownBox:
    case ekMultiStateSwitch:
        return t.Opt2[s] != 0;
    default:
        return false;
    }
}

} // namespace

Verdict CheckAccess(const ElementTable &table, int slot, int startMode, uint8_t accessLevel)
{
    const auto s = static_cast<size_t>(slot);
    // The range test must stay first: asksForLevel indexes the table with s, and a negative slot
    // cast to size_t is a huge index.
    if (slot < 0 || slot >= kSlotCount || startMode == 0 || !asksForLevel(table, s))
        return Verdict::Granted;
    const int required = table.Style[s] & 15;
    return required > static_cast<int8_t>(accessLevel) ? Verdict::AccessLevelTooLow : Verdict::Granted;
}

Verdict CheckTouch(const ElementTable &table, int slot, const registers::BitImage &bits,
                   const shell::LinkProtocols &protocols)
{
    const auto s = static_cast<size_t>(slot);
    if (slot < 0 || slot >= kSlotCount || !hasTouchBit(table, s))
        return Verdict::Granted;
    // A bit index outside the area reads as 0, which refuses.
    const int32_t index = shell::BitAddress(protocols, 0, table.Param4[s], 0);
    return bits.read(0, index) != 0 ? Verdict::Granted : Verdict::TouchDisabled;
}

} // namespace operator_input
