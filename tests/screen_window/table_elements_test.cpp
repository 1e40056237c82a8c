// The table elements on the screen window: list views made from decoded screens, their rows read
// from real record files, their indexes, counts and the description that focus hands on.
#include "tests/screen_window/fake_host.h"

#include "records/record_file/record_file_writer.h"
#include "screen_model/element_kinds.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/element_list_view.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "shell/helpers/helpers.h"
#include "tests/support/project_builder/project_builder.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QHeaderView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A test puts record files and host values in place, lets the fixture build a project image from a
// list of elements, decodes it into the host's model, and then makes a display whose list views it
// inspects. That order matters: decode fills the model that create draws on, and files and host
// values are set before the display is made. The views are found by object name and read as rows
// of text. The focus hint goes through the shared runtime globals. PrintTo stands in the global
// namespace, where QString lives, because googletest finds it by argument-dependent lookup.
static void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

namespace screen_window_test {
namespace {

namespace pb = project_builder;
using namespace screen_model;
using orvex::ElementListView;
using orvex::TOPDisplay;

class TableElements : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostPanel.resize(1024, 768);
        ASSERT_TRUE(folder.isValid());
        // The slash is part of the folder value, since file names are appended to it directly here
        // and in path().
        host.dataFolder_ = folder.path() + QLatin1Char('/');
    }
    // The runtime globals outlive the fixture, so a hint left by the focus test would still be
    // there for the next one.
    void TearDown() override { orvex::runtimeGlobals().TableHint.clear(); }

    // Elements take their places in the order given, which is also the order of the MyList
    // numbers. A screen that was only partly decoded counts as a failure too, so a later check
    // never works on half a table.
    void decode(std::vector<pb::Element> elements)
    {
        pb::Project project;
        project.screens = {pb::Screen{.number = 1, .title = "T;T", .elements = std::move(elements)}};
        const auto image = pb::LoadedImage(project);
        const auto decoded = DecodeScreen(host.model(), image, 1, SettingsFromHeader(image));
        ASSERT_TRUE(decoded.has_value() && !decoded->cutShort);
    }
    std::unique_ptr<TOPDisplay> create() { return std::make_unique<TOPDisplay>(&hostPanel); }
    // Returns null when no list view of that number was created, hence the ASSERT_NE after the
    // lookups.
    static ElementListView *list(TOPDisplay &display, int index)
    {
        return display.findChild<ElementListView *>(QStringLiteral("MyList%1").arg(index));
    }
    // The record functions take a byte string, so the name is converted to the encoding the
    // platform uses for file names.
    std::string path(const char *name) const { return QFile::encodeName(host.dataFolder_ + QLatin1String(name)).toStdString(); }

    QTemporaryDir folder;
    FakeHost host;
    // Each display is a local of its test and is therefore destroyed before this panel.
    QWidget hostPanel;
};

pb::RecordColumn column(std::string caption, uint8_t type, uint8_t format, uint8_t digits, uint8_t decimals)
{
    return {.captions = {caption, caption}, .b = type, .c = format, .d = digits, .e = decimals, .colour = 0x0000FF,
            .width = 0x40, .f = 2};
}

// Three columns with different number formats behind a time column, four in all. Raw 0xFFFE shows
// as -0002 in column B, signed and padded to four digits, while raw 123 shows as 12.3 in column C
// with its one decimal.
pb::RecordTableElement recordTable()
{
    return {.head = {.left = 10, .top = 20, .width = 300, .height = 200}, .w2 = 0x120, .bufferNumber = 2,
            .columnZeroFlag = 1, .columnZero = {.captions = {"When", "When"}, .colour = 0x00FF00, .width = 0x90},
            .columns = {column("A", 0, 0, 5, 0), column("B", 0, 1 | 8, 4, 0), column("C", 0, 0, 5, 1)}};
}

TEST_F(TableElements, RecordTableShowsTheNewestRecordOfItsBufferFirst)
{
    // The element's bufferNumber counts from zero, so its 2 means buffer 3.
    host.bufferFiles_[3] = host.dataFolder_ + QStringLiteral("Buffer3.db");
    const std::string file = path("Buffer3.db");
    ASSERT_TRUE(records::appendBufferRecord(file, {2024, 1, 31, 8, 5, 9}, {1, 2, 3}).has_value());
    ASSERT_TRUE(records::appendBufferRecord(file, {2024, 2, 1, 10, 0, 0}, {42, 0xFFFE, 123}).has_value());
    decode({recordTable()});
    const auto display = create();
    ElementListView *view = list(*display, 0);
    ASSERT_NE(view, nullptr);

    EXPECT_EQ(host.publishedBuffers_, std::vector<int>{3}) << "the writer reports the buffer's count";
    EXPECT_EQ(host.model().ElementTable.Address[135], 0x120);
    EXPECT_EQ(host.model().ElementTable.Opt1[135], 1);
    // The slot is in the high word and the column count in the low word: slot 135 with the time
    // column and three value columns gives 135 * 65536 + 4.
    EXPECT_EQ(view->Tag, 135 * 65536 + 4);
    ASSERT_EQ(view->header()->count(), 4);
    EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), "A");
    EXPECT_EQ(view->columnWidth(0), 0x90 - 1);

    // Row 0 is the record appended last, so the February record comes before the January one.
    view->SetItemCount(2);
    EXPECT_EQ(view->shownRow(0), (QStringList{"2024-02-01/10:00:00", "42", "-0002", "12.3"}));
    EXPECT_EQ(view->shownRow(1), (QStringList{"2024-01-31/08:05:09", "1", "0002", "0.3"}));

    // The hint opens with the column count, then the buffer file, each on a line of its own.
    EXPECT_TRUE(view->Hint.startsWith(QStringLiteral("4\r\n") + host.bufferFiles_[3] + QStringLiteral("\r\n0\r\n3\r\n")));
    QFocusEvent focus(QEvent::FocusIn);
    // sendEvent delivers the event before it returns, so the global can be checked at once and the
    // window needs no real focus.
    QApplication::sendEvent(view, &focus);
    EXPECT_EQ(orvex::runtimeGlobals().TableHint, view->Hint);
}

// The writers set the count after every record: the operator's place in the table must stay.
TEST_F(TableElements, CountUpdatesKeepTheCurrentRowAndTheSelection)
{
    decode({recordTable()});
    const auto display = create();
    ElementListView *view = list(*display, 0);
    ASSERT_NE(view, nullptr);
    view->SetItemCount(5);
    // Making a cell current also selects its row; the steps below rely on starting with row 3 both
    // current and selected.
    view->setCurrentIndex(view->model()->index(3, 1));
    ASSERT_EQ(view->selectionModel()->selectedRows().size(), 1);

    struct Step {
        const char *name;
        int count;
        int currentRow;
        int selectedRows;
    };
    // The steps build on one another. With 4 rows, index 3 is just still valid; with 2 rows the
    // current row falls back to index 1, and growing to 7 afterwards does not bring row 3 back.
    const Step steps[] = {
        {"one record more", 6, 3, 1},
        {"the same count again", 6, 3, 1},
        {"fewer records, the current row still there", 4, 3, 1},
        {"the current row gone: the last row left takes its place", 2, 1, 1},
        {"records again", 7, 1, 1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        view->SetItemCount(step.count);
        EXPECT_EQ(view->ItemCount(), step.count);
        EXPECT_EQ(view->model()->rowCount(), step.count);
        EXPECT_EQ(view->currentIndex().row(), step.currentRow);
        EXPECT_EQ(view->selectionModel()->selectedRows().size(), step.selectedRows);
    }
}

// Report style with grid lines: the lines between rows and columns are drawn in the grid colour.
TEST_F(TableElements, RowsAndColumnsAreRuledOff)
{
    decode({recordTable()});
    const auto display = create();
    ElementListView *view = list(*display, 0);
    ASSERT_NE(view, nullptr);
    view->SetItemCount(3);
    display->show();
    const QImage shown = view->viewport()->grab().toImage();
    const QRgb grid = view->palette().color(QPalette::Mid).rgb();
    const QRect firstRow = view->visualRect(view->model()->index(0, 0));
    ASSERT_TRUE(firstRow.isValid());
    // QRect::bottom() is the last pixel row inside the rectangle, so the line belongs to the row
    // above it.
    EXPECT_EQ(shown.pixel(firstRow.center().x(), firstRow.bottom()), grid) << "under the first row";
    // The last pixel column of column 1: its left edge plus its width, less one.
    const int columnEdge = view->columnViewportPosition(1) + view->columnWidth(1) - 1;
    EXPECT_EQ(shown.pixel(columnEdge, firstRow.center().y()), grid) << "right of the second column";
    EXPECT_NE(shown.pixel(columnEdge - 3, firstRow.center().y() - 2), grid) << "inside a cell";
}

// Record tables are numbered 0 to 5. The seventh, at list index 6, wraps to number 0 and replaces
// the first one's entry, which leaves the count at 1.
TEST_F(TableElements, ASeventhRecordTableTakesRecordTableNumberZeroAgain)
{
    decode(std::vector<pb::Element>(7, recordTable()));
    const auto display = create();
    const auto &g = orvex::runtimeGlobals();
    EXPECT_EQ(g.RecordListIndex[0], 6);
    EXPECT_EQ(g.RecordListIndex[1], 1);
    EXPECT_EQ(g.RecordListIndex[5], 5);
    EXPECT_EQ(display->RecordTableCount, 1);
}

TEST_F(TableElements, AlarmHistoryRecipeAndActiveAlarmTables)
{
    ASSERT_TRUE(records::appendAlarmRecord(path("Alarm.db"), {2024, 5, 6, 7, 8, 9}, 3, u"Oil low").has_value());
    std::array<uint16_t, 31> saved{};
    shell::StringToWords(saved, "Mix", 0, 50);
    // The other date words stay zero, which is why the row reads 2024-00-00 00:00.
    saved[28] = 2024;   // the year of its last save
    host.recipes_[1] = saved;
    // The alarm number comes first, then hour, minute and second: 4 at 01:02:03.
    host.alarms_ = {{4, 1, 2, 3}};
    host.alarmTexts_[4] = QStringLiteral("Door open");
    decode({pb::AlarmTableElement{.kind = 14}, pb::RecipeTableElement{.w1 = 12, .column3 = {.a = 6}},
            pb::AlarmTableElement{.kind = 15}});
    const auto display = create();

    // Two alarm tables are on the screen, yet the count is published once.
    EXPECT_EQ(host.alarmCountsPublished_, 1);
    ElementListView *history = list(*display, 0);
    ASSERT_NE(history, nullptr);
    history->SetItemCount(1);
    EXPECT_EQ(history->shownRow(0), (QStringList{"2024-05-06/07:08:09", "3", "Oil low"}));
    EXPECT_TRUE(history->Hint.startsWith(QStringLiteral("3\r\n") + host.dataFolder_ + QStringLiteral("Alarm.db\r\n2\r\n")));

    ElementListView *recipes = list(*display, 1);
    ASSERT_NE(recipes, nullptr);
    // The row count comes from the element's w1 and needs no SetItemCount call.
    EXPECT_EQ(recipes->ItemCount(), 12) << "the recipe count";
    EXPECT_EQ(host.model().ElementTable.Style[136], 6);
    EXPECT_EQ(recipes->shownRow(1), (QStringList{"1", "Mix", "2024-00-00 00:00"}));
    // A recipe table has no file to name, so its hint is the column count alone.
    EXPECT_EQ(recipes->Hint, "3\r\n");

    ElementListView *active = list(*display, 2);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->ItemCount(), 1);
    EXPECT_EQ(active->shownRow(0), (QStringList{"01:02:03", "4", "Door open"}));
    host.alarms_.clear();
    active->SetItemCount(0);
    EXPECT_EQ(active->ItemCount(), 0) << "no alarm active: no rows";
}

} // namespace
} // namespace screen_window_test
