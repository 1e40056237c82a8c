// The settings key, the title editor's hand-back and the export of the grid into a workbook.
#include "platform/registry.h"
#include "record_viewer/record_view/grid_export.h"
#include "record_viewer/record_view/viewer_settings.h"
#include "viewer_files.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>

#include <tuple>

namespace dabrin {
namespace {

// Checks three things around the record viewer: settings kept in a registry key, the export of the
// grid through a workbook writer, and edited column titles. The settings tests run under a
// temporary machine root, where loading creates the key and saving needs it to exist. The export
// tests pass exportGrid an opener that makes a RecordingWorkbook, whose calls land in a list the
// test owns and compares in order. An empty result from exportGrid means success; otherwise it is
// the message box to show. The last test opens files in a RecordViewer and hands it titles.
class ViewerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        qputenv("ZEMLOR_ROOT", root_.path().toUtf8());
    }
    // The environment belongs to the whole process, so the variable is dropped before root_
    // deletes the folder it names.
    void TearDown() override { qunsetenv("ZEMLOR_ROOT"); }
    QTemporaryDir root_;
};

TEST_F(ViewerSettingsTest, MissingKeyIsCreatedAndSavedBack)
{
    // The root is fresh for each test, so this load finds no key, makes it and returns the
    // defaults that the next checks pin down.
    const LoadedSettings first = loadViewerSettings();
    EXPECT_EQ(first.key, SettingsKey::Created);
    EXPECT_TRUE(first.settings.chinese);
    EXPECT_FALSE(first.settings.dynamicLoad);
    ViewerSettings changed{false, true, {}};
    changed.titles[0] = QStringLiteral("温度");
    // Index 23 is the twelfth English title, as the English set starts at index 12. The text holds
    // =, ; and brackets, marks with a meaning in key-and-value files, and must come back
    // unchanged.
    changed.titles[23] = QStringLiteral("Flow=1;[x]");
    ASSERT_TRUE(saveViewerSettings(changed));
    const LoadedSettings again = loadViewerSettings();
    EXPECT_EQ(again.key, SettingsKey::Existed);
    EXPECT_FALSE(again.settings.chinese);
    EXPECT_TRUE(again.settings.dynamicLoad);
    EXPECT_EQ(again.settings.titles, changed.titles);
}

TEST_F(ViewerSettingsTest, AValueThatCannotBeReadEndsTheReading)
{
    auto key = platform::RegistryKey::open(platform::Hive::LocalMachine, kSettingsKey,
                                           platform::RegistryKey::Create::IfMissing);
    ASSERT_TRUE(key);
    key->writeBool(QStringLiteral("N2"), false);
    key->writeBool(QStringLiteral("N7"), true);
    for (int i = 1; i <= 12; ++i)
        key->writeString(QStringLiteral("T_CaCH%1").arg(i), QStringLiteral("c%1").arg(i));
    key->writeString(QStringLiteral("T_CaEN1"), QStringLiteral("e1"));
    key->writeString(QStringLiteral("T_CaEN2"), QStringLiteral("e2"));
    key->writeString(QStringLiteral("T_CaEN4"), QStringLiteral("e4"));   // T_CaEN3 is missing
    const ViewerSettings read = loadViewerSettings().settings;
    EXPECT_FALSE(read.chinese);
    EXPECT_TRUE(read.dynamicLoad);
    // Titles are read in pairs, Chinese then English: CH1, EN1, CH2, EN2, CH3 and then EN3, which
    // is missing and ends the reading. So c3 and e2 arrive, while c4 at index 3 and e4 at index 15
    // stay empty although both are stored.
    EXPECT_EQ(read.titles[2], QStringLiteral("c3"));
    EXPECT_EQ(read.titles[13], QStringLiteral("e2"));
    EXPECT_EQ(read.titles[14], QString()) << "T_CaEN3";
    EXPECT_EQ(read.titles[3], QString()) << "read on past the missing value";
    EXPECT_EQ(read.titles[15], QString());
}

TEST_F(ViewerSettingsTest, NoSavingWithoutTheKeyAndAKeyThatCannotBeMade)
{
    // Saving does not create the key, it fails without it; so this call comes before the load.
    EXPECT_FALSE(saveViewerSettings(ViewerSettings{}));
    const QString registry = root_.path() + QStringLiteral("/registry");
    QFile blocker(registry);   // a file where the registry folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const LoadedSettings loaded = loadViewerSettings();
    EXPECT_EQ(loaded.key, SettingsKey::CreateFailed);
    ASSERT_TRUE(loaded.createFailure) << "which path could not be written, and why";
    EXPECT_TRUE(loaded.createFailure->path.startsWith(registry)) << loaded.createFailure->path.toStdString();
    // ENOTDIR is the system's answer when a path runs through a plain file.
    EXPECT_EQ(loaded.createFailure->error, ENOTDIR);
}

// Records every call as one line; fails the call named in failAt.
class RecordingWorkbook : public WorkbookWriter {
public:
    // The call list is borrowed, because the opener gives the workbook away as a unique_ptr and
    // the test reads the list afterwards; the list must outlive the workbook. An empty failAt lets
    // every call succeed.
    explicit RecordingWorkbook(QStringList &calls, QString failAt = {}) : calls_(calls), failAt_(std::move(failAt)) {}
    bool addWorkbook() override { return log(QStringLiteral("add")); }
    bool setRowHeight(int row, int height) override { return log(QStringLiteral("height %1 %2").arg(row).arg(height)); }
    bool setCell(int row, int column, const QString &text) override
    {
        return log(QStringLiteral("cell %1,%2 %3").arg(row).arg(column).arg(text));
    }
    bool setFontSize(const QString &range, int size) override { return log(QStringLiteral("size %1 %2").arg(range).arg(size)); }
    bool setFontName(const QString &range, const QString &name) override { return log(QStringLiteral("font %1 %2").arg(range, name)); }
    bool setFontColor(const QString &range, int color) override { return log(QStringLiteral("color %1 %2").arg(range).arg(color)); }
    bool setBorderLineStyle(const QString &range, int style) override { return log(QStringLiteral("border %1 %2").arg(range).arg(style)); }
    bool setAlignment(const QString &range, int h, int v) override
    {
        return log(QStringLiteral("align %1 %2 %3").arg(range).arg(h).arg(v));
    }
    bool show() override { return log(QStringLiteral("show")); }

private:
    // The call is noted before its result is decided, so a failing call still appears in the list.
    // failAt is a prefix: "cell 2," fails at any cell of sheet row 2 and leaves row 1 alone.
    bool log(const QString &call)
    {
        calls_ << call;
        return failAt_.isEmpty() || !call.startsWith(failAt_);
    }
    QStringList &calls_;
    QString failAt_;
};

using testing::gridOf;

TEST(GridExport, AlarmTableLeavesTheRecordNumberOut)
{
    const RecordGrid grid = gridOf({{"数据ID", "报警时间", "报警编号", "报警内容"},
                                    {"1", "2024-01-31/08:05:09", "3", "门开"},
                                    {"2", "2024-01-31/08:05:10", "4", "油压低"}});
    QStringList calls;
    // Each entry packs the row and the row count as row * 10 + rows: 12 is record 1 of 2 and 22 is
    // record 2 of 2. The title row is not reported.
    std::vector<int> progress;
    const auto message = exportGrid(grid, Language::Chinese,
                                    [&] { return std::make_unique<RecordingWorkbook>(calls); },
                                    [&](int row, int rows) { progress.push_back(row * 10 + rows); });
    EXPECT_EQ(message, std::nullopt);
    // Grid column 0 is dropped, so four columns fill A to C. The order is part of the check:
    // height and font of the title row, border and alignment of the whole block, the look of the
    // data rows, then the cells row by row, and show last.
    EXPECT_EQ(calls, (QStringList{
        "add", "height 1 18", "size A1:C1 11", "font A1:C1 黑体",
        "border A1:C3 1", "align A1:C3 -4108 -4108", "color A2:C3 32768", "size A2:C3 10",
        "cell 1,1 报警时间", "cell 1,2 报警编号", "cell 1,3 报警内容",
        "cell 2,1 2024-01-31/08:05:09", "cell 2,2 3", "cell 2,3 门开",
        "cell 3,1 2024-01-31/08:05:10", "cell 3,2 4", "cell 3,3 油压低", "show"}));
    EXPECT_EQ(progress, (std::vector<int>{12, 22}));
}

TEST(GridExport, LastColumnOfEachLayout)
{
    // One letter less than the grid has columns, since the record number stays out: 13 columns
    // leave 12, and the twelfth letter is L.
    EXPECT_EQ(lastColumnLetter(13), QStringLiteral("L"));
    EXPECT_EQ(lastColumnLetter(8), QStringLiteral("G"));
    EXPECT_EQ(lastColumnLetter(4), QStringLiteral("C"));
    QStringList floatRow{"7", "2024-01-31", "08:05:09", "1.500000", "0.000000", "0.000000", "0.000000", "2.0"};
    const RecordGrid grid = gridOf({QStringList(8, QString()), floatRow, floatRow});
    QStringList calls;
    ASSERT_EQ(exportGrid(grid, Language::English, [&] { return std::make_unique<RecordingWorkbook>(calls); }),
              std::nullopt);
    EXPECT_TRUE(calls.contains("cell 2,7 2.0"));
    EXPECT_FALSE(calls.filter(QRegularExpression("^cell \\d,8 ")).size());
    EXPECT_TRUE(calls.contains("border A1:G3 1"));
}

TEST(GridExport, TheThreeBoxes)
{
    const RecordGrid empty = gridOf({{"数据ID", "a"}, {"", ""}});
    const RecordGrid two = gridOf({{"数据ID", "a"}, {"1", "x"}, {"2", "y"}});
    QStringList calls;
    // Gives a null workbook. The empty opener {} further down must lead to the same box, and the
    // no-data cases use this one too: they show that the grid is checked before a missing workbook
    // is reported.
    const WorkbookOpener none = [] { return std::unique_ptr<WorkbookWriter>(); };
    const struct {
        const char *name;
        const RecordGrid &grid;
        Language language;
        WorkbookOpener open;
        const char *caption;
        const char *text;
    } cases[] = {
        {"an emptied grid has no data", empty, Language::Chinese, none, "错误", "没有可用数据导出 ！"},
        {"no data, English", empty, Language::English, none, "Error", "No data is available for export!"},
        {"no workbook program", two, Language::Chinese, none, "错误",
         "未发现系统中安装了Microsoft Excel，在使用该功能前，请先将其安装！"},
        {"no opener at all", two, Language::English, {}, "Error",
         "No Excel was installed in the system. Please install it before using this function！"},
        {"a cell fails", two, Language::Chinese,
         [&] { return std::make_unique<RecordingWorkbook>(calls, QStringLiteral("cell 2,")); }, "错误",
         "数据导出到Excel时，发生意外失败。请稍候再试！"},
        {"showing fails", two, Language::English,
         [&] { return std::make_unique<RecordingWorkbook>(calls, QStringLiteral("show")); }, "Error",
         "exported failure occurred. Please try again later！"},
    };
    for (const auto &c : cases) {
        calls.clear();
        const auto message = exportGrid(c.grid, c.language, c.open);
        ASSERT_TRUE(message) << c.name;
        EXPECT_EQ(message->caption, QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(message->text, QString::fromUtf8(c.text)) << c.name;
    }
    calls.clear();
    exportGrid(two, Language::Chinese, [&] { return std::make_unique<RecordingWorkbook>(calls, "cell 2,"); });
    // Row 1 holds the titles and passes; the first cell of row 2 fails, is logged, and the export
    // stops there without calling show.
    EXPECT_EQ(calls.last(), QStringLiteral("cell 2,1 x")) << "nothing is written after a failed call";
}

TEST(GridExport, OneRecordIsExported)
{
    RecordGrid one = gridOf({{"数据ID", "a"}, {"1", "x"}});
    // One record gives two rows, as many as the emptied grid that is refused above; with the
    // record count set to 1 the export goes through.
    one.setRecords(1);
    QStringList calls;
    ASSERT_EQ(exportGrid(one, Language::English, [&] { return std::make_unique<RecordingWorkbook>(calls); }), std::nullopt);
    EXPECT_TRUE(calls.contains("cell 1,1 a"));
    EXPECT_TRUE(calls.contains("cell 2,1 x"));
    EXPECT_TRUE(calls.contains("border A1:A2 1"));
    EXPECT_EQ(calls.last(), "show");
}

TEST(GridExport, AWorkbookTheDesktopCannotOpenIsToldWithItsPlace)
{
    // The desktop had no program for .xlsx: the file is there, and the user must learn where.
    class Unopened : public RecordingWorkbook {
    public:
        using RecordingWorkbook::RecordingWorkbook;
        std::optional<QString> unopenedFile() const override { return QStringLiteral("/root/run/Dabrin/Book3.xlsx"); }
    };
    const RecordGrid two = gridOf({{"数据ID", "a"}, {"1", "x"}, {"2", "y"}});
    QStringList calls;
    for (const auto &[language, caption, text] :
         {std::tuple{Language::Chinese, "提示", "无法打开导出的工作簿，文件保存在：/root/run/Dabrin/Book3.xlsx"},
          std::tuple{Language::English, "Hint", "The exported workbook could not be opened; it is saved at: /root/run/Dabrin/Book3.xlsx"}}) {
        // A message comes back although every call succeeded; its caption is a hint and not the
        // error caption of the failed exports.
        const auto message = exportGrid(two, language, [&] { return std::make_unique<Unopened>(calls); });
        ASSERT_TRUE(message);
        EXPECT_EQ(message->caption, QString::fromUtf8(caption));
        EXPECT_EQ(message->text, QString::fromUtf8(text));
    }
    EXPECT_EQ(calls.last(), "show") << "the workbook was written whole first";
}

using TitleHandBack = testing::ViewerFiles;

TEST_F(TitleHandBack, EditedTitlesReachTheBufferLayoutOnly)
{
    RecordViewer viewer;
    ASSERT_EQ(viewer.open(write(QStringLiteral("Buffer1.db"), testing::bufferFileBytes({testing::bufferRecord(0, {})}))),
              std::nullopt);
    // Titles count from 0 without the record number, so index 2 is grid column 3 in Chinese and 2
    // + 12 = 14 is the same column in English.
    ColumnTitles titles;
    titles[2] = QStringLiteral("压力");
    titles[14] = QStringLiteral("Pressure");   // the English title of column 3
    viewer.takeTitles(titles);
    EXPECT_EQ(viewer.grid().cell(3, 0), QStringLiteral("压力")) << "the Chinese set stays shown";
    EXPECT_EQ(viewer.titles()[14], QStringLiteral("Pressure"));

    ASSERT_EQ(viewer.open(write(QStringLiteral("Alarm.db"), testing::alarmFileBytes({}))), std::nullopt);
    // The alarm layout keeps its own titles, even though the same set is handed over again.
    viewer.takeTitles(titles);
    EXPECT_EQ(viewer.grid().cell(3, 0), QStringLiteral("报警内容"));
}

} // namespace
} // namespace dabrin
