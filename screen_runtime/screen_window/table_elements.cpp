// The table elements on the screen window: the list view of a record, recipe, alarm-history or
// active-alarm table, made from the columns its descriptors give, and its rows read on demand.
#include "screen_runtime/screen_window/canvas_font.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/element_list_view.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "screen_runtime/tables/table_rows.h"
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "shell/project/project_header.h"

#include <QFile>
#include <QMenu>

#include <memory>

namespace orvex {

namespace {

using namespace screen_model;

// Size of the ring in which record tables register their list index: after the sixth,
// RecordTableCount returns to 0 and the next table overwrites the first entry.
constexpr int kRecordTablesPerScreen = 6;

// The rows' sources as the display host offers them.
class HostRows final : public screen_tables::RowSource {
public:
    explicit HostRows(DisplayHost &host) : host_(host) {}

    std::optional<records::BufferDisplay> record(int buffer, int32_t index) override
    {
        // The file name is asked for on each call, so a row follows a change of the buffer's file.
        // An empty name means there is no record to show.
        const QString file = host_.recordBufferFile(buffer);
        if (file.isEmpty())
            return std::nullopt;
        return records::Buffer_GetDispInfo(QFile::encodeName(file).toStdString(), index);
    }
    std::optional<records::AlarmDisplay> alarm(uint16_t index) override
    {
        const QString folder = host_.dataFolder();
        if (folder.isEmpty())
            return std::nullopt;
        // The name is appended without a separator, so the folder has to end in one.
        return records::Alarm_GetDispInfo(QFile::encodeName(folder + QStringLiteral("Alarm.db")).toStdString(), index);
    }
    std::optional<screen_tables::RecipeNameBlock> recipe(int number) override
    {
        return host_.recipeNameBlock(number);
    }
    int32_t newestAlarm() override { return host_.newestAlarm(); }
    std::vector<screen_tables::ActiveAlarmRow> activeAlarms() override
    {
        // Copies just the number and the time of each alarm; the text is fetched separately
        // through alarmText.
        std::vector<screen_tables::ActiveAlarmRow> rows;
        for (const ActiveAlarmEntry &a : host_.activeAlarms())
            rows.push_back({a.number, a.hour, a.minute, a.second});
        return rows;
    }
    QString alarmText(int number) override { return host_.alarmText(number); }

private:
    // Held by reference and not owned: the host must outlive the list whose row callback keeps
    // this source.
    DisplayHost &host_;
};

Qt::Alignment alignmentOf(screen_tables::Alignment a)
{
    switch (a) {
    case screen_tables::Alignment::Centre:
        return Qt::AlignHCenter;
    case screen_tables::Alignment::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// The view's own text colour sits one step off the first column's, so that it never hides a
// column drawn in exactly that colour.
int32_t fontColourOf(const screen_tables::TableLayout &layout)
{
    const int32_t first = layout.columns.empty() ? 0 : layout.columns.front().colour;
    // Steps up from 0 or below and down from above, so the result stays in range: 0 gives 1 and
    // 255 gives 254. A table without columns counts as colour 0.
    return first <= 0 ? first + 1 : first - 1;
}

void styleList(ElementListView *list, const screen_tables::TableLayout &layout, const ElementTable &e, size_t s,
               QFont font)
{
    list->setFont(font);
    QPalette p = list->palette();
    p.setColor(QPalette::Base, ColorOfProject(static_cast<uint32_t>(e.BackColor[s])));
    p.setColor(QPalette::Text, ColorOfProject(static_cast<uint32_t>(fontColourOf(layout))));
    list->setPalette(p);
    // Each column is made one pixel narrower than its descriptor says; alignment and colour are
    // converted column by column.
    std::vector<ListColumn> columns;
    for (const screen_tables::TableColumn &c : layout.columns)
        columns.push_back({c.caption, c.width - 1, alignmentOf(c.alignment), ColorOfProject(static_cast<uint32_t>(c.colour))});
    list->setColumns(columns);
}

} // namespace

// Turns the list control of the current slot into a working table: derives the layout, writes its
// results back into the element table, styles the list, attaches the row source and sets the row
// count last. The layout is moved away on the way, so whatever reads it has to come before that.
void TOPDisplay::HistoryDataCreate()
{
    ScreenModel &model = host_.model();
    const int slot = model.CurrentSlot;
    auto *list = qobject_cast<ElementListView *>(ElementControl(slot));
    // Leaves before the element table is changed when the slot has no control or one of another
    // type.
    if (list == nullptr)
        return;
    ElementTable &e = model.ElementTable;
    const auto s = static_cast<size_t>(slot);
    const int kind = e.Kind[s];
    const int index = slot - kFirstListSlot;
    const int language = host_.projectLanguage();
    // AreaFormat counts buffers from 0, the host from 1: a stored 0 means buffer 1.
    const int buffer = e.AreaFormat[s] + 1;
    ScreenRuntimeGlobals &g = runtimeGlobals();
    e.Text1[s].clear();

    screen_tables::LayoutSite site;
    site.language = language;
    // The header has font indexes for four languages only, so a language outside 0 to 3 uses 0
    // instead of reading past the array.
    site.languageFont = language >= 0 && language < 4 ? host_.header().languageFontIndex[static_cast<size_t>(language)] : 0;
    if (language >= 2)
        site.languageLines = host_.languageMemo(language + 1);
    site.buffer = buffer;
    // Only a record table has a record file; for the other kinds the field stays empty.
    if (kind == ekRecordTable)
        site.recordFile = host_.recordBufferFile(buffer);
    site.dataFolder = host_.dataFolder();
    screen_tables::TableLayout layout = screen_tables::TableLayoutOf(model.TextTable, slot, kind, site);

    // From here on the element's own fields are reused for what the layout found, with a meaning
    // that depends on the kind.
    e.Address[s] = static_cast<uint16_t>(layout.countAddress);
    switch (kind) {
    case ekRecordTable:
        // The entry is written at the old count and the count moved afterwards; swapping the two
        // would leave entry 0 unused by the first table.
        g.RecordListIndex[RecordTableCount] = index;
        RecordTableCount = static_cast<uint8_t>((RecordTableCount + 1) % kRecordTablesPerScreen);
        e.Opt1[s] = layout.dateTimeColumn ? 1 : 0;
        break;
    case ekRecipeTable:
        // Kept in the element because the layout is gone by the time the row count is set from
        // this field below.
        e.Param3[s] = static_cast<uint16_t>(layout.recipeCount);
        e.Style[s] = static_cast<uint16_t>(layout.timeFormat);
        break;
    case ekAlarmHistoryTable:
        g.AlarmListIndex = index;
        e.Flags[s] = layout.alarmFlags;
        break;
    case ekActiveAlarmTable:
        g.ActiveAlarmListIndex = index;
        e.Flags[s] = layout.alarmFlags;
        break;
    default:
        return;
    }

    const int columns = static_cast<int>(layout.columns.size());
    // Packs slot and column count into one number: slot 101 with 4 columns gives 101 * 65536 + 4 =
    // 6619140. Dividing by 65536 returns the slot.
    list->Tag = slot * 65536 + columns;
    list->Hint = records::tableDescriptionText(layout.description);
    styleList(list, layout, e, s, ElementCanvasFont(host_.header(), language, host_.fontNames(), layout.fontSizeIndex));
    // Takes over the layout, so column count, description and styling had to be read before this
    // line.
    auto rows = std::make_shared<screen_tables::TableRows>(std::move(layout), buffer);
    // Rows are built only when the view asks for them. The callback shares ownership of rows and
    // source, which keeps both alive after this method returns.
    list->setRowTexts([rows, source = std::make_shared<HostRows>(host_)](int row, int itemCount) {
        return rows->rowTexts(row, itemCount, *source);
    });
    connect(list, &ElementListView::entered, this, &TOPDisplay::HistoryDBGridEnter);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives relative to the viewport, so it is mapped through the viewport and not
    // through the list itself.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint &at) { PopupMenu1->popup(list->viewport()->mapToGlobal(at)); });

    // Runs after the callback is attached, because a row count can make the view ask for rows.
    // Record and alarm-history counts are published by the host; the other two are known here and
    // set directly.
    switch (kind) {
    case ekRecordTable:
        host_.publishRecordCount(buffer);
        break;
    case ekRecipeTable:
        list->SetItemCount(e.Param3[s]);
        break;
    case ekAlarmHistoryTable:
        host_.publishAlarmCount();
        break;
    case ekActiveAlarmTable:
        list->SetItemCount(static_cast<int>(host_.activeAlarms().size()));
        break;
    default:
        break;
    }
}

void TOPDisplay::HistoryDBGridEnter(ElementListView *list)
{
    // Remembers the description of the table last entered, which replaces that of the table
    // before.
    runtimeGlobals().TableHint = list->Hint;
}

} // namespace orvex
