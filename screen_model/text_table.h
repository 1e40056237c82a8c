// The text table of the shown screen and the region of it that each list-kind slot owns.
#pragma once

#include "screen_model/short_string.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace screen_model {

inline constexpr int kTextEntryCount = 7211;

struct TextTable {
    std::array<ShortString<30>, kTextEntryCount> entries{};

    ShortString<30> &operator[](int entry) { return entries[static_cast<size_t>(entry)]; }
    const ShortString<30> &operator[](int entry) const { return entries[static_cast<size_t>(entry)]; }
};

// Slots 135..149 own 200 entries from entry 1, slots 150..254 own 40 entries from entry 3011;
// entries 0 and 3001..3010 belong to nobody, and slot 255 (or any slot past it) has no region.
struct RegionPlace {
    int first = 0;        // table entry of region entry 1; 0 when the slot has no region
    int size = 0;         // entries in the region
    int perLanguage = 0;  // items per language: 100 or 20
};

RegionPlace RegionOf(int slot);

// A kind reader's window onto its slot's region. Entry numbers are relative, 1 = the first entry
// of the region; whatever falls outside the region is dropped, so a record that carries more
// than its region holds keeps what fits.
class TextRegion {
public:
    // A region that stores nothing: for an element that is read but not kept.
    TextRegion() = default;
    // With extent, the region raises it to the highest entry it writes, so that clearing the
    // region later can stop there.
    TextRegion(TextTable &table, int slot, uint8_t *extent = nullptr);

    int perLanguage() const { return place_.perLanguage; }
    int size() const { return place_.size; }

    void set(int entry, std::string_view text)
    {
        if (auto *e = written(entry))
            e->assign(text);
    }
    void append(int entry, std::string_view text)
    {
        if (auto *e = written(entry))
            e->append(text);
    }
    // Item i (1-based) of language 1 or 2 of the item lists.
    void setItem(int language, int item, std::string_view text);
    void appendItem(int language, int item, std::string_view text);
    // A long text cut into pieces of 30 characters from a relative entry on, at most count pieces.
    void setPieces(int firstEntry, int count, std::string_view text);
    // Empties every entry of the region.
    void clear();

private:
    ShortString<30> *entry(int relative)
    {
        if (table_ == nullptr || relative < 1 || relative > place_.size)
            return nullptr;
        return &(*table_)[place_.first + relative - 1];
    }
    ShortString<30> *written(int relative)
    {
        ShortString<30> *e = entry(relative);
        if (e != nullptr && extent_ != nullptr && relative > *extent_)
            *extent_ = static_cast<uint8_t>(relative);
        return e;
    }
    int itemEntry(int language, int item) const;

    TextTable *table_ = nullptr;
    RegionPlace place_;
    uint8_t *extent_ = nullptr;
};

// Empties the first count entries of the slot's region (all of them when count is larger).
void ClearRegionEntries(TextTable &table, int slot, int count);

} // namespace screen_model
