/*
 * Builds a table's layout from the descriptor entries its slot owns in the text table. Descriptors
 * reads fields at fixed character positions, and the ColumnPlace constants say where a column
 * keeps them. TableLayoutOf reads the fields common to the kinds, then collects the columns its
 * kind calls for. Once the columns are complete, their number and, where a data source is set,
 * their stored fields go into the description.
 */
#include "screen_runtime/tables/table_layout.h"

#include "platform/code_page.h"
#include "screen_model/element_kinds.h"
#include "screen_model/text_table.h"
#include "shell/helpers/helpers.h"

#include <array>

namespace screen_tables {

namespace {

using screen_model::TextTable;

// Where one column keeps its settings: the descriptor entry and the 1-based positions in it.
struct ColumnPlace {
    int entry;
    int colour;        // 6 characters
    int width;         // 4 characters
    int alignment;     // 1 character
    int captionEntry;  // language 1; language 2 follows it
    int linesEntry;    // the line numbers of languages 3 (1, 4) and 4 (5, 4)
};

constexpr int kFirstDataColumn = 2;
constexpr int kLastDataColumn = 15;

// Colour is in characters 2 to 7 of entry 5, width in 8 to 11 and alignment in 12; the captions
// are entries 3 and 4. This fits the numbering of dataColumn as column 1, with different positions
// inside the entry.
constexpr ColumnPlace kDateTimeColumn{5, 2, 8, 12, 3, 50};
constexpr int kDateTimePresent = 13;
constexpr int kDataPresent = 20;

constexpr ColumnPlace dataColumn(int j)
{
    return {3 * j + 2, 9, 15, 19, 3 * j, j + 49};
}

// The positions differ between columns because other fields can come first: character 1 of entry
// 11 is the recipe table's time format, so that column's colour starts at 2.
constexpr std::array<ColumnPlace, 3> kRecipeColumns{{{5, 6, 12, 16, 3, 20}, {8, 7, 13, 17, 6, 21}, {11, 2, 8, 12, 9, 22}}};
constexpr std::array<ColumnPlace, 3> kAlarmColumns{{{5, 2, 8, 12, 3, 20}, {8, 5, 11, 15, 6, 21}, {11, 5, 11, 15, 9, 22}}};

// Holds the text table by reference and hands out views into it, so it must not outlive the table.
class Descriptors {
public:
    Descriptors(const TextTable &texts, int slot) : texts_(texts), slot_(slot) {}

    std::string_view entry(int n) const { return DescriptorEntry(texts_, slot_, n); }
    int field(int n, int from, int count) const { return shell::HexFieldToInt(entry(n), from, count); }
    // The characters as stored, as far as the entry holds them.
    QString raw(int n, int from, int count) const
    {
        const std::string_view text = entry(n);
        const auto start = static_cast<size_t>(from - 1);
        // Past the end substr would throw, hence the test; a field cut short by the end is
        // returned in part. From an entry of 10 characters, 4 from position 8 give the last 3, and
        // position 11 gives an empty string.
        if (start >= text.size())
            return {};
        const std::string_view part = text.substr(start, static_cast<size_t>(count));
        return QString::fromLatin1(part.data(), static_cast<qsizetype>(part.size()));
    }

private:
    const TextTable &texts_;
    int slot_;
};

Alignment alignmentOf(int value)
{
    switch (value) {
    case 1:
        return Alignment::Centre;
    case 2:
        return Alignment::Right;
    default:
        return Alignment::Left;
    }
}

QString captionOf(const Descriptors &d, const ColumnPlace &place, const LayoutSite &site)
{
    if (site.language >= 2) {
        // Languages 3 and 4 share one entry, the first number in characters 1 to 4 and the second
        // in 5 to 8. Stored lines count from 1, so a stored 0 becomes -1 and gives an empty
        // caption, as does a line past the memo's end.
        const int line = d.field(place.linesEntry, site.language == 2 ? 1 : 5, 4) - 1;
        return line >= 0 && line < site.languageLines.size() ? site.languageLines[line] : QString();
    }
    const std::string_view text = d.entry(place.captionEntry + (site.language == 1 ? 1 : 0));
    // The same caption entry is read as UTF-8 or as code page text, depending on the language
    // font.
    if (site.languageFont >= 3)
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return platform::fromCodePage(text);
}

TableColumn columnOf(const Descriptors &d, const ColumnPlace &place, const LayoutSite &site)
{
    TableColumn c;
    c.colour = d.field(place.entry, place.colour, 6);
    c.width = d.field(place.entry, place.width, 4);
    c.alignment = alignmentOf(d.field(place.entry, place.alignment, 1));
    c.caption = captionOf(d, place, site);
    // The stored characters are kept beside the parsed numbers because the description passes them
    // on unparsed.
    c.colourField = d.raw(place.entry, place.colour, 6);
    c.widthField = d.raw(place.entry, place.width, 4);
    return c;
}

void addRecordColumns(TableLayout &out, const Descriptors &d, const LayoutSite &site)
{
    out.dateTimeColumn = d.field(kDateTimeColumn.entry, kDateTimePresent, 1) == 1;
    if (out.dateTimeColumn)
        out.columns.push_back(columnOf(d, kDateTimeColumn, site));
    for (int j = kFirstDataColumn; j <= kLastDataColumn; ++j) {
        const ColumnPlace place = dataColumn(j);
        // Absent columns leave no gap: if just columns 3 and 5 are present, they become the first
        // and second in the list, so a position there does not give the column's number.
        if (d.field(place.entry, kDataPresent, 1) != 1)
            continue;
        TableColumn c = columnOf(d, place, site);
        c.value = {static_cast<uint8_t>(d.field(place.entry, 5, 1)), static_cast<uint8_t>(d.field(place.entry, 6, 1)),
                   static_cast<uint8_t>(d.field(place.entry, 7, 1)), static_cast<uint8_t>(d.field(place.entry, 8, 1))};
        out.columns.push_back(std::move(c));
    }
    out.description.data = records::TableData::RecordBuffer;
    out.description.recordFile = site.recordFile;
    out.description.bufferNumber = site.buffer;
}

// No presence mark is tested here, so these kinds get all three columns.
void addFixedColumns(TableLayout &out, const Descriptors &d, const std::array<ColumnPlace, 3> &places,
                     const LayoutSite &site)
{
    for (const ColumnPlace &place : places)
        out.columns.push_back(columnOf(d, place, site));
}

} // namespace

std::string_view DescriptorEntry(const TextTable &texts, int slot, int entry)
{
    const screen_model::RegionPlace place = screen_model::RegionOf(slot);
    // Entries count from 1 within the slot's region. One outside it reads as empty instead of
    // running into the text of another slot.
    if (entry < 1 || entry > place.size)
        return {};
    return texts[place.first + entry - 1].view();
}

TableLayout TableLayoutOf(const TextTable &texts, int slot, int kind, const LayoutSite &site)
{
    const Descriptors d(texts, slot);
    TableLayout out;
    out.kind = kind;
    // These two fields are read before the kind is looked at, so a layout of an unknown kind still
    // carries them but has no columns.
    out.countAddress = d.field(1, 5, 4);
    out.fontSizeIndex = d.field(1, 14, 1);
    switch (kind) {
    case screen_model::ekRecordTable:
        addRecordColumns(out, d, site);
        break;
    // The description's data source is not set for this kind and keeps its default; the number of
    // columns is still filled in below.
    case screen_model::ekRecipeTable:
        out.recipeCount = d.field(1, 1, 4);
        out.timeFormat = d.field(11, 1, 1);
        addFixedColumns(out, d, kRecipeColumns, site);
        break;
    case screen_model::ekAlarmHistoryTable:
    case screen_model::ekActiveAlarmTable:
        out.alarmFlags = static_cast<uint16_t>(d.field(1, 20, 4));
        addFixedColumns(out, d, kAlarmColumns, site);
        out.description.data = records::TableData::AlarmHistory;
        // The name is appended without a separator, so dataFolder has to end in one.
        out.description.recordFile = site.dataFolder + QStringLiteral("Alarm.db");
        break;
    default:
        return out;
    }
    // Counted after the switch, since a record table's number of columns depends on which are
    // present.
    out.description.columnCount = static_cast<int>(out.columns.size());
    if (out.description.data != records::TableData::None)
        for (const TableColumn &c : out.columns)
            out.description.columns.push_back({c.colourField, c.widthField, c.caption});
    return out;
}

} // namespace screen_tables
