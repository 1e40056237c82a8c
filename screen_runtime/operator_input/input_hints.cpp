/*
 * Builds the mouse-over hints from the element table. RangeHint resolves each limit either from a
 * register or from the table itself, then formats both with the same decimals. StateTexts walks
 * the slot's region of the text table and turns each item into a number with either its text or a
 * reference to a list line.
 */
#include "screen_runtime/operator_input/input_hints.h"

#include "screen_runtime/numeric_keypad/decimal_text.h"
#include "shell/helpers/helpers.h"
#include "shell/registers/register_images.h"

#include <algorithm>

namespace operator_input {

using namespace screen_model;

namespace {

// The line number in the last four characters of an item; 0 when they are no such number.
int suffixNumber(std::string_view item)
{
    if (item.size() < 4)
        return 0;
    return shell::HexFieldToInt(item, static_cast<int>(item.size()) - 3, 4);
}

} // namespace

std::string RangeHint(const ElementTable &table, int slot, const registers::WordImage &words, int projectLanguage)
{
    const auto s = static_cast<size_t>(slot);
    const int area = table.AreaFormat[s] >> 4;
    // With flag 0x04 set, Param2 is a register address whose low 16 bits are used; otherwise it is
    // the limit itself. The maximum works alike with Opt3 and Param1.
    const int32_t min = (table.Flags[s] & 0x04) != 0 ? words.read(area, table.Param2[s] & 0xFFFF) : table.Param2[s];
    const int32_t max = table.Opt3[s] != 0 ? words.read(area, table.Param1[s] & 0xFFFF) : table.Param1[s];
    const int decimals = table.Param3[s] & 0xFF;
    const std::string prefix = projectLanguage != 0 ? " Set Range:\r\r " : " 设定范围:\r\r ";
    return prefix + numeric_keypad::FormatDecimal(std::to_string(min), decimals) + "~"
           + numeric_keypad::FormatDecimal(std::to_string(max), decimals);
}

std::vector<StateText> StateTexts(const ElementTable &table, const TextTable &texts, int slot, int projectLanguage)
{
    std::vector<StateText> states;
    const RegionPlace place = RegionOf(slot);
    if (place.first == 0)
        return states;
    const auto s = static_cast<size_t>(slot);
    // The clamp keeps the loop inside the region, so a larger AreaFormat cannot run into the next
    // block of items.
    const int count = std::min<int>(table.AreaFormat[s], place.perLanguage);
    // Languages 1 and 3 take the items of language 1, languages 2 and 4 those of language 2.
    const int itemLanguage = projectLanguage == 1 || projectLanguage == 3 ? 2 : 1;
    for (int i = 1; i <= count; ++i) {
        // Each region holds two blocks of perLanguage items. With first 10 and perLanguage 8, the
        // blocks cover entries 10 to 17 and 18 to 25.
        const int entry = place.first - 1 + (itemLanguage == 1 ? i : place.perLanguage + i);
        const std::string_view item = texts[entry].view();
        StateText state;
        state.number = i - 1;
        const int number = suffixNumber(item);
        if (projectLanguage >= 2) {
            state.list = projectLanguage == 2 ? 3 : 4;
            state.line = number == 0 ? 1 : number;
        } else {
            state.text = std::string(number != 0 ? item.substr(0, item.size() - 4) : item);
        }
        states.push_back(std::move(state));
    }
    return states;
}

} // namespace operator_input
