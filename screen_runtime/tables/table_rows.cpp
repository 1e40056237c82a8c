/*
 * Builds the texts of one table row on request: rowTexts rejects rows outside the list, picks a
 * builder by the layout's kind and reads the entry through the RowSource it is handed. Record and
 * alarm-history rows pass through lastRecord_ and lastAlarm_, which live on between calls, so a
 * failed read repeats the previous texts. Recipe and active-alarm rows keep nothing from one call
 * to the next. Recipes are addressed by their row number, while the other kinds count the index
 * backwards from the item count.
 */
#include "screen_runtime/tables/table_rows.h"

#include "platform/code_page.h"
#include "screen_model/element_kinds.h"
#include "screen_runtime/tables/value_columns.h"
#include "shell/helpers/helpers.h"

#include <cstdio>
#include <limits>

namespace screen_tables {

namespace {

// Offsets into a RecipeNameBlock. The enumerators count on from kHour = 25, so kDay is 30, the
// last of the block's 31 elements.
enum NameBlockWord { kNameWords = 0, kHour = 25, kMinute, kSecond, kYear, kMonth, kDay };
constexpr uint8_t kNameLength = 25;
constexpr int kFirstValue = 2;

QString formatted(const char *format, std::initializer_list<int> fields)
{
    // Fields not given stay zero; snprintf receives all six and ignores those the format does not
    // use. A list of more than six would write past the array.
    std::array<int, 6> f{};
    std::copy(fields.begin(), fields.end(), f.begin());
    char text[48];
    std::snprintf(text, sizeof text, format, f[0], f[1], f[2], f[3], f[4], f[5]);
    return QString::fromLatin1(text);
}

} // namespace

// The precision in each format pads with zeros but does not cut: 7 March, 09:05:02 in format 5
// gives "03-07 09:05:02". The fields are not range-checked, so an all-zero block in format 1 shows
// "00:00:00".
QString RecipeTimeText(int format, const RecipeNameBlock &b)
{
    const int hour = b[kHour], minute = b[kMinute], second = b[kSecond];
    const int year = b[kYear], month = b[kMonth], day = b[kDay];
    switch (format) {
    case 0:
        return formatted("%.2d:%.2d", {hour, minute});
    case 1:
        return formatted("%.2d:%.2d:%.2d", {hour, minute, second});
    case 2:
        return formatted("%.2d %.2d:%.2d", {day, hour, minute});
    case 3:
        return formatted("%.2d %.2d:%.2d:%.2d", {day, hour, minute, second});
    case 4:
        return formatted("%.2d-%.2d %.2d:%.2d", {month, day, hour, minute});
    case 5:
        return formatted("%.2d-%.2d %.2d:%.2d:%.2d", {month, day, hour, minute, second});
    case 6:
        return formatted("%.4d-%.2d-%.2d %.2d:%.2d", {year, month, day, hour, minute});
    case 7:
        return formatted("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", {year, month, day, hour, minute, second});
    default:
        return {};
    }
}

QString RecipeNameText(int number, const RecipeNameBlock &block)
{
    if (number < 0 || number >= kRecipesWithNames)
        return {};
    // The save year also tells whether a name is shown at all: the zero block that recipeRow uses
    // after a failed read has year 0, so recipe 7 shows "Blank_7".
    const int year = block[kYear];
    if (year < 2000 || year > 2999)
        return QStringLiteral("Blank_%1").arg(number);
    return platform::fromCodePage(shell::WordsToString(block, kNameWords, kNameLength));
}

QStringList TableRows::rowTexts(int row, int itemCount, RowSource &source)
{
    if (row < 0 || row >= itemCount)
        return {};
    // Row 0 is the newest entry.
    const int32_t newestFirst = itemCount - row - 1;
    // With five items, row 0 reads index 4 and row 4 reads index 0.
    switch (layout_.kind) {
    case screen_model::ekRecordTable:
        return recordRow(newestFirst, source);
    case screen_model::ekRecipeTable:
        return recipeRow(row, source);
    case screen_model::ekAlarmHistoryTable:
        return alarmRow(newestFirst, source);
    case screen_model::ekActiveAlarmTable:
        return activeAlarmRow(newestFirst, source);
    default:
        return {};
    }
}

QStringList TableRows::recordRow(int32_t index, RowSource &source)
{
    if (auto shown = source.record(buffer_, index))
        lastRecord_ = std::move(*shown);
    QStringList texts;
    size_t first = 0;
    if (layout_.dateTimeColumn) {
        texts << QString::fromStdString(lastRecord_.date) + QLatin1Char('/') + QString::fromStdString(lastRecord_.time);
        first = 1;
    }
    // The data columns show the record's values in column order.
    for (size_t c = first; c < layout_.columns.size(); ++c) {
        // Values start at element 2 whether or not a date/time column comes first: with one,
        // column 1 takes element 2; without one, column 0 does. Columns that run past element 11
        // get an empty text from RecordValueText.
        const int valueIndex = kFirstValue + static_cast<int>(c - first);
        texts << QString::fromStdString(RecordValueText(layout_.columns[c].value, lastRecord_.data, valueIndex));
    }
    return texts;
}

QStringList TableRows::recipeRow(int row, RowSource &source) const
{
    const RecipeNameBlock block = source.recipe(row).value_or(RecipeNameBlock{});
    return {QString::number(row), RecipeNameText(row, block), RecipeTimeText(layout_.timeFormat, block)};
}

QStringList TableRows::alarmRow(int32_t index, RowSource &source)
{
    // The source takes a 16-bit index. Without the limit a larger one would wrap round to an
    // unrelated entry: 70000 would read 4464.
    if (index > std::numeric_limits<uint16_t>::max())
        index = std::numeric_limits<uint16_t>::max();
    if (auto shown = source.alarm(static_cast<uint16_t>(index)))
        lastAlarm_ = std::move(*shown);
    return {QString::fromStdString(lastAlarm_.time), QString::fromStdString(lastAlarm_.number),
            QString::fromStdU16String(lastAlarm_.text)};
}

QStringList TableRows::activeAlarmRow(int32_t index, RowSource &source)
{
    if (source.newestAlarm() <= 0)
        return {};
    // One copy of the list serves both the bounds check and the access, so the two cannot
    // disagree.
    const std::vector<ActiveAlarmRow> alarms = source.activeAlarms();
    // The list may have changed since the item count was set: a row past it shows nothing.
    if (index < 0 || static_cast<size_t>(index) >= alarms.size())
        return {};
    const ActiveAlarmRow &a = alarms[static_cast<size_t>(index)];
    return {formatted("%.2d:%.2d:%.2d", {a.hour, a.minute, a.second}), QString::number(a.number), source.alarmText(a.number)};
}

} // namespace screen_tables
