#include "screen_model/element_table.h"

namespace screen_model {

namespace {

// One list of the copied fields, so that loading and storing can never disagree.
template <typename Table, typename Element, typename Copy>
void eachField(Table &table, Element &element, int slot, Copy copy)
{
    const auto s = static_cast<size_t>(slot);
    copy(table.Kind[s], element.Kind);
    copy(table.Text1[s], element.Text1);
    copy(table.Text2[s], element.Text2);
    copy(table.ShortText1[s], element.ShortText1);
    copy(table.ShortText2[s], element.ShortText2);
    copy(table.Left[s], element.Left);
    copy(table.Top[s], element.Top);
    copy(table.Width[s], element.Width);
    copy(table.Height[s], element.Height);
    copy(table.BackColor[s], element.BackColor);
    copy(table.ForeColor[s], element.ForeColor);
    copy(table.Address[s], element.Address);
    copy(table.AreaFormat[s], element.AreaFormat);
    copy(table.Opt1[s], element.Opt1);
    copy(table.Opt2[s], element.Opt2);
    copy(table.Opt3[s], element.Opt3);
    copy(table.Param1[s], element.Param1);
    copy(table.Param2[s], element.Param2);
    copy(table.Param3[s], element.Param3);
    copy(table.Style[s], element.Style);
    copy(table.Flags[s], element.Flags);
    copy(table.Param4[s], element.Param4);
    copy(table.Param5[s], element.Param5);
}

} // namespace

ElementFields LoadSlot(const ElementTable &table, int slot)
{
    ElementFields element;
    eachField(table, element, slot, [](const auto &from, auto &to) { to = from; });
    return element;
}

void StoreSlot(ElementTable &table, int slot, const ElementFields &element)
{
    eachField(table, element, slot, [](auto &to, const auto &from) { to = from; });
}

} // namespace screen_model
