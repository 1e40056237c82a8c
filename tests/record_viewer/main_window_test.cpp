// Dabrin's main window over the viewer: the grid view, the enabled choices, the boxes, the
// language switch, the title editor and the settings kept at close.
#include "platform/machine_root.h"
#include "record_viewer/main_window.h"
#include "viewer_files.h"
#include "tests/support/paint_count.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace dabrin {
namespace {

// Runs the real main window against files written to a temporary folder, with message boxes going
// to a log that boxes() reads back. The tests call the window's handlers directly or trigger its
// actions, then look up widgets by object name and check what they show. Settings live below the
// same temporary root, which lets one test close a window and see its choices in the next. The
// last test swaps the workbook program for one that does nothing, so it can count repaints during
// long jobs.
class MainWindowTest : public testing::ViewerFiles {
protected:
    void SetUp() override
    {
        // The base goes first: the lines after it use dir_, which comes from the base class.
        ViewerFiles::SetUp();
        // Both variables must be in place before a test builds its window, since the window is
        // meant to work below this root and log its boxes there.
        qputenv("ZEMLOR_ROOT", dir_.path().toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", log().toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("ZEMLOR_ROOT");
        qunsetenv("ZEMLOR_MESSAGE_LOG");
    }
    QString log() const { return dir_.filePath(QStringLiteral("boxes.log")); }
    QString boxes() const
    {
        // A log that does not exist reads as empty, so comparing with an empty string means that
        // no box has been shown.
        QFile f(log());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    template <typename T> static T *child(const QWidget &w, const char *name)
    {
        // findChild matches both name and type and returns null when either differs, so a renamed
        // widget shows up here as a null pointer.
        return w.findChild<T *>(QString::fromLatin1(name));
    }
};

TEST_F(MainWindowTest, OpenShowsTheRecordsAndEnablesTheFormats)
{
    TMainFrm window;
    window.show();
    const QString path = write(QStringLiteral("Buffer2.db"), testing::bufferFileBytes(
        {testing::bufferRecord(0, {0xFFFF}), testing::bufferRecord(1, {2})}));
    window.OpenFile(path);
    auto *grid = child<QTableView>(window, "StringGrid1");
    ASSERT_TRUE(grid);
    // The headings live in the model's header and are not counted as a row, so two records give
    // two rows. The 13 columns are the record number, date, time and ten words.
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->columnCount(), 13);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("数据ID"));
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), QStringLiteral("65535"));
    EXPECT_EQ(grid->columnWidth(1), 82);
    EXPECT_TRUE(child<QComboBox>(window, "DShow_Format")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(window, "BufferName")->isEnabled());
    EXPECT_EQ(child<QPushButton>(window, "BitBtn5")->text(), QStringLiteral("数据条数:2"));
    EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral(" -[ ") + path + QStringLiteral(" ]")));

    // Setting the index fires the combo box's change signal just as a choice by the operator
    // would. Position 1 is the signed 16-bit format, so 0xFFFF turns from 65535 into -1.
    child<QComboBox>(window, "DShow_Format")->setCurrentIndex(1);
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), QStringLiteral("-1"));

    window.BitBtn2Click();
    // An emptied grid keeps one blank row under its headings.
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_FALSE(child<QComboBox>(window, "DShow_Format")->isEnabled());
    EXPECT_EQ(boxes(), QString());

    // Two bytes hold neither the record-file tag nor the start of an SQLite file, so the open is
    // refused with a box.
    window.OpenFile(write(QStringLiteral("x.db"), {'n', 'o'}));
    EXPECT_TRUE(boxes().contains(QStringLiteral("Invalid Database"))) << boxes().toStdString();
}

// The file dialog opens where Orvex keeps its record buffers, then where the last file was, the
// refused one included: the operator looks for the next file beside it.
TEST_F(MainWindowTest, TheOpenDialogStartsInTheRecordFolder)
{
    TMainFrm window;
    EXPECT_EQ(window.openDialogFolder(), platform::programFolder() + QStringLiteral("RunDat"));
    const QString path = write(QStringLiteral("Buffer2.db"), testing::bufferFileBytes({testing::bufferRecord(0, {1})}));
    window.OpenFile(path);
    EXPECT_EQ(window.openDialogFolder(), QFileInfo(path).absolutePath());
}

TEST_F(MainWindowTest, LanguageSwitchTitleEditorAndSettingsAtClose)
{
    {
        // The inner block destroys this window before the second one is built, so whatever the
        // second knows can only have come from the stored settings.
        TMainFrm window;
        window.show();
        window.OpenFile(write(QStringLiteral("Buffer1.db"), testing::bufferFileBytes({testing::bufferRecord(0, {})})));
        window.findChild<QAction *>(QStringLiteral("N3"))->trigger();
        EXPECT_FALSE(window.chinese());
        EXPECT_EQ(child<QPushButton>(window, "BitBtn1")->text(), QStringLiteral("Open"));
        EXPECT_EQ(child<QPushButton>(window, "BitBtn5")->text(), QStringLiteral("Sum Data:1")) << "one record counts as one";
        // Names count from 1 while positions count from 0, hence position 11 for number 12.
        EXPECT_EQ(child<QComboBox>(window, "BufferName")->itemText(11), QStringLiteral("Reco#12"));

        window.StringGrid1DblClick();
        auto *editor = child<QTableWidget>(window, "StringGrid2");
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->item(1, 0)->text(), QStringLiteral("(EN)"));
        // The table takes ownership of the new item. Row 1 holds the English titles and column 0
        // the row's label, so column 3 is the third English title.
        editor->setItem(1, 3, new QTableWidgetItem(QStringLiteral("Pressure")));
        // This ends the editing and puts the new title into the grid's heading at once, without
        // reopening the file.
        window.RzBackground1DblClick();
        EXPECT_EQ(child<QTableView>(window, "StringGrid1")->model()->headerData(3, Qt::Horizontal).toString(),
                  QStringLiteral("Pressure"));
        window.findChild<QAction *>(QStringLiteral("N7"))->trigger();
        // The settings are written as the window closes, so every change to be kept has to come
        // before this call.
        window.close();
    }
    TMainFrm again;
    EXPECT_FALSE(again.chinese());
    EXPECT_TRUE(again.findChild<QAction *>(QStringLiteral("N7"))->isChecked());
    // The twelve Chinese titles come first, then the English ones: 12 plus the third title's
    // offset of 2 gives 14.
    EXPECT_EQ(again.viewer().titles()[14], QStringLiteral("Pressure"));
}

using testing_support::PaintCount;

// A workbook program that takes every call and keeps nothing.
class NoWorkbook : public WorkbookWriter {
public:
    // Answering true throughout lets the export run through all its rows without creating a file.
    bool addWorkbook() override { return true; }
    bool setRowHeight(int, int) override { return true; }
    bool setCell(int, int, const QString &) override { return true; }
    bool setFontSize(const QString &, int) override { return true; }
    bool setFontName(const QString &, const QString &) override { return true; }
    bool setFontColor(const QString &, int) override { return true; }
    bool setBorderLineStyle(const QString &, int) override { return true; }
    bool setAlignment(const QString &, int, int) override { return true; }
    bool show() override { return true; }
};

TEST_F(MainWindowTest, TheExportGaugeAndTheDynamicLoadPaintAtAGaugesPace)
{
    std::vector<records::BufferRecord> rows;
    for (uint32_t i = 0; i < 5000; ++i)
        rows.push_back(testing::bufferRecord(i, {static_cast<uint16_t>(i)}));
    const QString path = write(QStringLiteral("Buffer3.db"), testing::bufferFileBytes(rows));
    TMainFrm window;
    // The opener has to be replaced before the export starts, or the step would go to the regular
    // workbook program.
    window.setWorkbookOpener([] { return std::make_unique<NoWorkbook>(); });
    window.show();
    // Handles the paints that show() left waiting, so they are not counted against the first step.
    QApplication::processEvents();
    auto *grid = child<QTableView>(window, "StringGrid1");
    auto *gauge = child<QProgressBar>(window, "Gauge1");
    ASSERT_TRUE(grid && gauge);
    // The order matters: the first step switches the dynamic load on, and the third relies on it
    // still being on when it loads over a filled grid.
    struct Step {
        const char *name;
        QWidget *painted;
        std::function<void()> run;
    } steps[] = {
        {"the dynamic load", grid->viewport(), [&] {
             window.findChild<QAction *>(QStringLiteral("N7"))->trigger();
             window.OpenFile(path);
         }},
        {"the export", gauge, [&] { window.BitBtn3Click(); }},
        {"the dynamic load again", grid->viewport(), [&] { window.OpenFile(path); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // A new counter and timer for each step keep one job's paints out of the next one's limit.
        PaintCount count(step.painted);
        QElapsedTimer took;
        took.start();
        step.run();
        // Read before the checks, so that only the job itself counts toward the allowance.
        const qint64 ms = took.elapsed();
        EXPECT_GE(count.paints, 1) << "shown while the job held the loop";
        // One paint is allowed for each 40 ms, plus three to spare: a job of 200 ms may paint 8
        // times.
        EXPECT_LE(count.paints, ms / 40 + 3) << "at most 25 paints a second, in " << ms << " ms";
    }
    EXPECT_EQ(grid->model()->rowCount(), 5000) << "every row is in the grid once the load ends";
    EXPECT_EQ(grid->model()->index(4999, 3).data().toString(), QStringLiteral("4999"));
    EXPECT_TRUE(gauge->isHidden()) << "the gauge goes once the export ends";
    EXPECT_EQ(gauge->value(), 5000) << "it ended full";
}

} // namespace
} // namespace dabrin
