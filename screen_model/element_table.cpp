#include "screen_model/element_table.h"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>

namespace screen_model {

namespace {

// One list of the copied fields, each as its column of the table and its member of an element,
// so that loading, storing and copying slots can never disagree.
constexpr auto kFields = std::make_tuple(
    std::pair{&ElementTable::Kind, &ElementFields::Kind}, std::pair{&ElementTable::Text1, &ElementFields::Text1},
    std::pair{&ElementTable::Text2, &ElementFields::Text2},
    std::pair{&ElementTable::ShortText1, &ElementFields::ShortText1},
    std::pair{&ElementTable::ShortText2, &ElementFields::ShortText2},
    std::pair{&ElementTable::Left, &ElementFields::Left}, std::pair{&ElementTable::Top, &ElementFields::Top},
    std::pair{&ElementTable::Width, &ElementFields::Width}, std::pair{&ElementTable::Height, &ElementFields::Height},
    std::pair{&ElementTable::BackColor, &ElementFields::BackColor},
    std::pair{&ElementTable::ForeColor, &ElementFields::ForeColor},
    std::pair{&ElementTable::Address, &ElementFields::Address},
    std::pair{&ElementTable::AreaFormat, &ElementFields::AreaFormat},
    std::pair{&ElementTable::Opt1, &ElementFields::Opt1}, std::pair{&ElementTable::Opt2, &ElementFields::Opt2},
    std::pair{&ElementTable::Opt3, &ElementFields::Opt3}, std::pair{&ElementTable::Param1, &ElementFields::Param1},
    std::pair{&ElementTable::Param2, &ElementFields::Param2}, std::pair{&ElementTable::Param3, &ElementFields::Param3},
    std::pair{&ElementTable::Style, &ElementFields::Style}, std::pair{&ElementTable::Flags, &ElementFields::Flags},
    std::pair{&ElementTable::Param4, &ElementFields::Param4}, std::pair{&ElementTable::Param5, &ElementFields::Param5});

template <typename Visit>
void eachField(Visit visit)
{
    std::apply([&visit](const auto &...field) { (visit(field.first, field.second), ...); }, kFields);
}

} // namespace

ElementFields LoadSlot(const ElementTable &table, int slot)
{
    const auto s = static_cast<size_t>(slot);
    ElementFields element;
    eachField([&](auto column, auto member) { element.*member = (table.*column)[s]; });
    return element;
}

void StoreSlot(ElementTable &table, int slot, const ElementFields &element)
{
    const auto s = static_cast<size_t>(slot);
    eachField([&](auto column, auto member) { (table.*column)[s] = element.*member; });
}

void CopySlots(ElementTable &to, const ElementTable &from, int first, int count)
{
    const auto at = static_cast<std::ptrdiff_t>(first);
    eachField([&](auto column, auto) {
        const auto &source = from.*column;
        std::copy_n(source.begin() + at, count, (to.*column).begin() + at);
    });
}

} // namespace screen_model
