#include "screen_model/element_table.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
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

template <typename T>
struct IsShortString : std::false_type {};
template <size_t N>
struct IsShortString<ShortString<N>> : std::true_type {};

PackedSlots::PackedSlots(const ElementTable &table, std::span<const SlotRun> runs)
{
    eachField([&](auto column, auto) {
        const auto &values = table.*column;
        using Value = typename std::remove_cvref_t<decltype(values)>::value_type;
        for (const SlotRun &run : runs) {
            const auto these = std::span(values).subspan(static_cast<size_t>(run.first), static_cast<size_t>(run.count));
            if constexpr (IsShortString<Value>::value) {
                PackTexts(texts_, std::span<const Value>(these));
            } else {
                const auto bytes = std::as_bytes(these);
                const auto *first = reinterpret_cast<const uint8_t *>(bytes.data());
                numbers_.insert(numbers_.end(), first, first + bytes.size());
            }
        }
    });
    EndPackedTexts(texts_);
    numbers_.shrink_to_fit();
}

void PackedSlots::put(ElementTable &table, std::span<const SlotRun> runs) const
{
    const uint8_t *number = numbers_.data();
    const char *text = texts_.data();
    eachField([&](auto column, auto) {
        auto &values = table.*column;
        using Value = typename std::remove_cvref_t<decltype(values)>::value_type;
        if constexpr (IsShortString<Value>::value) {
            for (const SlotRun &run : runs)
                text = UnpackTexts(text, std::span(values).subspan(static_cast<size_t>(run.first), static_cast<size_t>(run.count)));
        } else {
            for (const SlotRun &run : runs) {
                const size_t size = sizeof(Value) * static_cast<size_t>(run.count);
                std::memcpy(values.data() + run.first, number, size);
                number += size;
            }
        }
    });
}

} // namespace screen_model
