/*
 * Maps a list-kind slot to its run of entries in the shared text table and routes writes there.
 * RegionOf fixes the run, and TextRegion turns relative entry numbers into table entries and drops
 * those outside it, so a write cannot spill into a neighbouring region.
 */
#include "screen_model/text_table.h"

#include "screen_model/element_table.h"

namespace screen_model {

namespace {

constexpr int kSmallRegionSlot = 150;
constexpr int kSmallRegionBlock = 3010;
constexpr int kPieceLength = 30;

} // namespace

RegionPlace RegionOf(int slot)
{
    // Slot 255 would begin at entry 7211, one past the table's last entry, so it gets an empty
    // region.
    if (slot < kFirstListSlot || slot >= kSlotCount - 1)
        return {};
    if (slot < kSmallRegionSlot)
        return {(slot - kFirstListSlot) * 200 + 1, 200, 100};
    return {kSmallRegionBlock + (slot - kSmallRegionSlot) * 40 + 1, 40, 20};
}

TextRegion::TextRegion(TextTable &table, int slot, uint8_t *extent)
    : table_(&table), place_(RegionOf(slot)), extent_(extent)
{
    if (place_.size == 0)
        table_ = nullptr;
}

int TextRegion::itemEntry(int language, int item) const
{
    // Entry 0 turns the write into a no-op; unchecked, item 101 of language 1 would overwrite item
    // 1 of language 2.
    if (item < 1 || item > place_.perLanguage)
        return 0;
    return language == 1 ? item : place_.perLanguage + item;
}

void TextRegion::setItem(int language, int item, std::string_view text)
{
    set(itemEntry(language, item), text);
}

void TextRegion::appendItem(int language, int item, std::string_view text)
{
    append(itemEntry(language, item), text);
}

void TextRegion::setPieces(int firstEntry, int count, std::string_view text)
{
    for (int piece = 0; piece < count && !text.empty(); ++piece) {
        set(firstEntry + piece, text.substr(0, kPieceLength));
        // remove_prefix must not exceed the text's length, so the last piece removes only what is
        // left.
        text.remove_prefix(text.size() < kPieceLength ? text.size() : kPieceLength);
    }
}

void TextRegion::clear()
{
    for (int relative = 1; relative <= place_.size; ++relative) {
        if (auto *e = entry(relative))
            e->clear();
    }
}

void ClearRegionEntries(TextTable &table, int slot, int count)
{
    const RegionPlace place = RegionOf(slot);
    const int n = count < place.size ? count : place.size;
    for (int i = 0; i < n; ++i)
        table[place.first + i].clear();
}

} // namespace screen_model
