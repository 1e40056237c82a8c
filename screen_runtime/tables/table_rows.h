// The texts of one row of a table element, produced whenever the list view draws the row; the
// newest entry is row 0.
#pragma once

#include "records/alarm_history/alarm_history.h"
#include "records/record_buffers/buffer_readers.h"
#include "screen_runtime/tables/table_layout.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace screen_tables {

// A recipe's block of the recipe name store: 25 name words, then hour, minute, second, year,
// month and day of its last save.
using RecipeNameBlock = std::array<uint16_t, 31>;
inline constexpr int kRecipesWithNames = 1000;

struct ActiveAlarmRow {
    int number = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Where the rows come from. Each reader answers nullopt when it has nothing to read.
class RowSource {
public:
    virtual std::optional<records::BufferDisplay> record(int buffer, int32_t index) = 0;
    virtual std::optional<records::AlarmDisplay> alarm(uint16_t index) = 0;
    virtual std::optional<RecipeNameBlock> recipe(int number) = 0;
    virtual int32_t newestAlarm() = 0;
    // In the order they were raised.
    virtual std::vector<ActiveAlarmRow> activeAlarms() = 0;
    virtual QString alarmText(int number) = 0;

protected:
    ~RowSource() = default;
};

// The save time of a recipe in the table's time format 0..7; any other format shows nothing.
QString RecipeTimeText(int format, const RecipeNameBlock &block);
// "Blank_" + number while the save year is outside 2000..2999, else the stored name.
QString RecipeNameText(int number, const RecipeNameBlock &block);

class TableRows {
public:
    TableRows(TableLayout layout, int buffer) : layout_(std::move(layout)), buffer_(buffer) {}

    const TableLayout &layout() const { return layout_; }
    // One text per column; row r of itemCount rows. A record or alarm that cannot be read shows
    // what the last one read showed.
    QStringList rowTexts(int row, int itemCount, RowSource &source);

private:
    QStringList recordRow(int32_t index, RowSource &source);
    QStringList recipeRow(int row, RowSource &source) const;
    QStringList alarmRow(int32_t index, RowSource &source);
    static QStringList activeAlarmRow(int32_t index, RowSource &source);

    TableLayout layout_;
    int buffer_ = 0;
    records::BufferDisplay lastRecord_;
    records::AlarmDisplay lastAlarm_;
};

} // namespace screen_tables
