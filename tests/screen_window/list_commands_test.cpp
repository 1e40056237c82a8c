// The table menu's commands: the request each builds from the focused table reads back through
// Folivo's own parser, and the database command hands on the table's description.
#include "tests/screen_window/fake_host.h"

#include "platform/code_page.h"
#include "records/export_request/export_request.h"
#include "records/export_request/export_request_parse.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/runtime_globals.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace screen_window_test {
namespace {

using orvex::TOPDisplay;
using records::ExportColumn;
using records::TableData;
using records::TableDescription;

// A command is triggered through its menu action, and what it hands over is read back from the
// host. The focused table reaches the commands through TableHint in the runtime globals, not
// through a parameter.
class ListCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Chinese title is stored as code page bytes, not UTF-8. Entry 0 gives the title of a
        // Chinese request, entry 8 that of an English one.
        host.model().ScreenStrings[0].assign(platform::toCodePage(QStringLiteral("主画面")));
        host.model().ScreenStrings[8].assign("Main screen");
        display = std::make_unique<TOPDisplay>(&hostPanel);
    }
    // TableHint outlives the window and the fixture, so a table left there would be taken for the
    // focused one in the next test.
    void TearDown() override { orvex::runtimeGlobals().TableHint.clear(); }

    void trigger(const char *action)
    {
        auto *item = display->PopupMenu1->findChild<QAction *>(QLatin1String(action));
        // The assertion leaves this helper alone, not the test that called it; the caller's check
        // on the number of requests then fails as well.
        ASSERT_NE(item, nullptr) << action;
        item->trigger();
    }

    // Every record file passes: what is checked here is the layout.
    static records::ParsedExportRequest parse(const QString &request)
    {
        const auto parsed = records::parseExportRequest(request, [](const QString &) { return true; });
        EXPECT_TRUE(parsed.has_value());
        // A request that does not parse yields an empty one, so the test goes on to plain
        // mismatches instead of reading an empty optional.
        return parsed.value_or(records::ParsedExportRequest{});
    }

    FakeHost host;
    QWidget hostPanel;
    // Declared last and so destroyed first, while its parent panel and the registered host still
    // exist.
    std::unique_ptr<TOPDisplay> display;
};

// A column holds colour, width in hexadecimal and caption: B0 is a width of 176.
const TableDescription recordTable{3, TableData::RecordBuffer, "/data/RunDat/Buffer2.db", 2,
                                   {{"0000FF", "B0", "日期/时间"}, {"000000", "36", "温度"}, {"00FF00", "40", "Pressure"}}};
const TableDescription alarmTable{3, TableData::AlarmHistory, "/data/RunDat/Alarm.db", 0,
                                  {{"000000", "60", "Time"}, {"0000FF", "20", "No."}, {"000000", "A0", "Text"}}};

TEST_F(ListCommands, ExportAndPrintCarryModeTitleAndTheTableUnchanged)
{
    const struct {
        const char *name;
        const char *action;
        bool chinese;
        TableDescription table;
        QString jobMode;
        QString title;
        uint8_t kind;
    } cases[] = {
        {"record table exported, Chinese", "OutExcel", true, recordTable, "E0", "主画面", 0},
        {"record table printed, English", "P1", false, recordTable, "P1", "Main screen", 0},
        {"alarm table printed, English", "P1", false, alarmTable, "P1", "Main screen", 2},
        {"alarm table exported, Chinese", "OutExcel", true, alarmTable, "E0", "主画面", 2},
    };
    for (const auto &c : cases) {
        host.chinese_ = c.chinese;
        // Emptied each turn so that the count of one below belongs to this case alone.
        host.requests_.clear();
        orvex::runtimeGlobals().TableHint = records::tableDescriptionText(c.table);
        trigger(c.action);
        ASSERT_EQ(host.requests_.size(), 1u) << c.name;
        const QString &request = host.requests_[0];
        // The request ends with the description text as it was, so mode and title stand in front
        // of it.
        EXPECT_TRUE(request.endsWith(orvex::runtimeGlobals().TableHint)) << c.name;
        const auto parsed = parse(request);
        EXPECT_EQ(parsed.jobMode, c.jobMode) << c.name;
        EXPECT_EQ(parsed.title, c.title) << c.name;
        EXPECT_EQ(parsed.columnCount, 3) << c.name;
        EXPECT_EQ(parsed.recordFilePath, c.table.recordFile) << c.name;
        EXPECT_EQ(parsed.recordKind, c.kind) << c.name;
        ASSERT_EQ(parsed.columns.size(), 3u) << c.name;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(parsed.columns[i].caption, c.table.columns[i].caption) << c.name << " column " << i;
        EXPECT_EQ(parsed.columns[0].width, c.table.columns[0].width.toInt(nullptr, 16)) << c.name;
    }
}

TEST_F(ListCommands, WithoutAFocusedTableTheRequestHoldsTwoLines)
{
    // Filled first so that the click has something to drop.
    orvex::runtimeGlobals().TableHint = records::tableDescriptionText(recordTable);
    // A click on the window background drops the focused table.
    QTest::mouseClick(display.get(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(orvex::runtimeGlobals().TableHint.isEmpty());
    trigger("OutExcel");
    ASSERT_EQ(host.requests_.size(), 1u);
    // The same action gives E0 with a table and E1 without one; chinese_ is false by default,
    // hence the English title.
    EXPECT_EQ(host.requests_[0], "OPExport#E1\r\nMain screen\r\n");
    const auto parsed = parse(host.requests_[0]);
    EXPECT_TRUE(parsed.recordFilePath.isEmpty());
    EXPECT_TRUE(parsed.columns.empty());
}

TEST_F(ListCommands, DatabaseCommandHandsOnTheTableDescription)
{
    orvex::runtimeGlobals().TableHint = records::tableDescriptionText(alarmTable);
    trigger("W2");
    ASSERT_EQ(host.backups_.size(), 1u);
    EXPECT_EQ(host.backups_[0], orvex::runtimeGlobals().TableHint);
    // The database command goes through showDatabaseBackup and must not hand over an export as
    // well.
    EXPECT_TRUE(host.requests_.empty());
}

} // namespace
} // namespace screen_window_test
