// The columns of a table element and the description it keeps in its hint, read from the column
// descriptors that the decoder left in the slot's text-table region.
#pragma once

#include "records/export_request/export_request.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string_view>
#include <vector>

namespace screen_model {
struct TextTable;
}

namespace screen_tables {

enum class Alignment : uint8_t { Left = 0, Centre = 1, Right = 2 };

// How a record-table data column turns its record values into text.
struct ValueColumn {
    uint8_t type = 0;       // 0 one 16-bit value, 1 a 32-bit value (low first), 2 a 32-bit float
    uint8_t format = 0;     // low 3 bits: 0 decimal, 1 signed decimal, 2 four hex digits; bit 3 zero padding
    uint8_t digits = 0;
    uint8_t decimals = 0;

    bool operator==(const ValueColumn &) const = default;
};

struct TableColumn {
    int32_t colour = 0;          // a 24-bit project colour
    int width = 0;               // pixels
    Alignment alignment = Alignment::Left;
    QString caption{};
    QString colourField{};       // the descriptor's 6 characters as stored
    QString widthField{};        // its 4 characters
    ValueColumn value{};         // data columns of record tables only
};

struct TableLayout {
    int kind = 0;
    std::vector<TableColumn> columns{};
    int countAddress = 0;        // the register of word area 1 that receives the record count
    int fontSizeIndex = 0;
    bool dateTimeColumn = false; // record tables: the first column shows date/time
    int recipeCount = 0;
    int timeFormat = 0;          // recipe tables: the Style of the save-time text
    uint16_t alarmFlags = 0;     // alarm tables: the value kept in Flags
    records::TableDescription description{};
};

// What the layout needs beside the descriptors.
struct LayoutSite {
    int language = 0;             // $8200: 0 and 1 the element's captions, 2 and 3 the language lists
    uint8_t languageFont = 0;     // LanguageFontIndex of that language
    QStringList languageLines{};  // Language3 or Language4 for languages 2 and 3, line 1 first
    int buffer = 0;               // record tables: AreaFormat + 1
    QString recordFile{};         // record tables: the buffer's file as the record writer names it
    QString dataFolder{};         // alarm tables: ends with a separator
};

// Entry n (1-based) of the slot's region; empty past the region, so that a table in a slot with
// a small region (or none) reads what the decoder could keep and nothing beyond it.
std::string_view DescriptorEntry(const screen_model::TextTable &texts, int slot, int entry);

// Kinds 12..15; any other kind gives a layout without columns.
TableLayout TableLayoutOf(const screen_model::TextTable &texts, int slot, int kind, const LayoutSite &site);

} // namespace screen_tables
