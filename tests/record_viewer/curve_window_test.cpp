// The curve window over a loaded record buffer: the chart's pixels, the print range, the
// captions, and the colour pop-up's answers.
#include "record_viewer/colour_field.h"
#include "record_viewer/colour_popup.h"
#include "record_viewer/curve_window.h"
#include "tests/support/pdf_pages.h"
#include "viewer_files.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace dabrin {
namespace {

using CurveWindowTest = testing::ViewerFiles;

QRgb at(const QPixmap &pixmap, int x, int y)
{
    // The alpha byte is masked off, so a pixel compares with a plain 0xRRGGBB value.
    return pixmap.toImage().pixel(x, y) & 0xFFFFFF;
}

TEST_F(CurveWindowTest, ChartOfAHundredRecords)
{
    std::vector<records::BufferRecord> rows;
    // Numbers from 1000 keep record numbers apart from positions: the last record is 1099, which
    // the end field must show.
    for (uint32_t i = 0; i < 100; ++i)
        rows.push_back(testing::bufferRecord(1000 + i, {25000, 0, 0}));
    RecordViewer viewer;
    ASSERT_EQ(viewer.open(write(QStringLiteral("Buffer1.db"), testing::bufferFileBytes(rows))), std::nullopt);
    TLSCurrentFrm window(viewer);
    window.show();
    ASSERT_TRUE(window.chartShown());
    EXPECT_EQ(window.pageSize(), 85);
    EXPECT_EQ(window.size(), QSize(906, 360 + 147 + 26));
    EXPECT_FALSE(window.findChild<QLabel *>(QStringLiteral("Label2"))->isVisible());
    EXPECT_TRUE(window.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->isEnabled());
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QStringLiteral("2024-01-31 08:05:09"));
    EXPECT_EQ(window.findChild<QSpinBox *>(QStringLiteral("SpinEdit4"))->value(), 1099);

    const QPixmap &chart = window.chart();
    ASSERT_EQ(chart.size(), QSize(902, 362));
    // 25000 of 50000 over a base of 319 rounds (half to even) to 160: the red line lies at y 159.
    EXPECT_EQ(at(chart, 55, 159), 0xFF0000u);
    EXPECT_EQ(at(chart, 55, 158), 0x000000u);
    EXPECT_EQ(at(chart, 60, 320), 0x00FF00u) << "curve 2's dot at zero, one pixel long below curve 3's bar";
    EXPECT_EQ(at(chart, 191, 5), 0x6C6C6Cu) << "a vertical grid line";

    auto *start = window.findChild<QSpinBox *>(QStringLiteral("SpinEdit3"));
    // setValue emits its change signal before it returns, so the caption can be read at once. The
    // distance 1099 − 1010 = 89 over a page of 85 gives two pages.
    start->setValue(1010);
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Label37"))->text(), QStringLiteral("2 / 每页打印数据点(85)"));
    EXPECT_EQ(window.pages(), 2);

    // The axis's maximum labels the axis while curves are used: nine digits and a decimal widen
    // the label column to 8 × 10 + 2, which leaves (900 − 82) div 10 records a page.
    auto *maximum = window.findChild<QSpinBox *>(QStringLiteral("SpinEdit7"));
    ASSERT_TRUE(maximum->isEnabled());
    maximum->setValue(123456789);
    EXPECT_EQ(window.pageSize(), 81);
    EXPECT_EQ(at(window.chart(), 55, 159), 0x000000u) << "the label column covers the curve's old start";
    maximum->setValue(10000);
    EXPECT_EQ(window.pageSize(), 85);

    // The other two curves hold zeros and stay near the base, so with curve 1 off nothing covers y
    // 159.
    window.findChild<QComboBox *>(QStringLiteral("ComboBoxU1"))->setCurrentIndex(0);
    EXPECT_EQ(at(window.chart(), 55, 159), 0x000000u) << "curve 1 not used";
    window.close();
    EXPECT_FALSE(window.chartShown());
    EXPECT_FALSE(window.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->isEnabled());
}

TEST_F(CurveWindowTest, NoChartWithoutARecordBufferAndEnglishCaptions)
{
    RecordViewer viewer;
    viewer.setLanguage(Language::English);
    // The file opens without an error, so the missing chart comes from the kind of database and
    // not from a failed read.
    ASSERT_EQ(viewer.open(write(QStringLiteral("Alarm.db"), testing::alarmFileBytes({{}, {}, {}}))), std::nullopt);
    TLSCurrentFrm window(viewer);
    window.show();
    EXPECT_FALSE(window.chartShown()) << "an alarm history has no curves";
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Database Curve Browser"));
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Label2"))->text(),
              QStringLiteral("No Curve Data Available, Please Open The Database!"));
    EXPECT_EQ(window.findChild<QComboBox *>(QStringLiteral("ComboBoxU2"))->currentText(), QStringLiteral("Dot"));
    EXPECT_EQ(window.findChild<QComboBox *>(QStringLiteral("ComboBoxLW3"))->itemText(5), QStringLiteral("6p"));
}

TEST_F(CurveWindowTest, TenRecordsAsTheFirstFileDrawAndPrint)
{
    // Fewer records than a page holds: the page takes every record, not 0 and not one less.
    std::vector<records::BufferRecord> rows;
    for (uint32_t i = 0; i < 10; ++i)
        rows.push_back(testing::bufferRecord(i, {25000, 0, 0}));
    RecordViewer viewer;
    ASSERT_EQ(viewer.open(write(QStringLiteral("Buffer1.db"), testing::bufferFileBytes(rows))), std::nullopt);
    TLSCurrentFrm window(viewer);
    window.show();
    ASSERT_TRUE(window.chartShown());
    EXPECT_EQ(window.pageSize(), 10);
    EXPECT_EQ(at(window.chart(), 55, 159), 0xFF0000u) << "curve 1 is drawn";
    // The tenth record's point is at x 50 + 9 × 10: the line to it runs past the ninth's.
    EXPECT_EQ(at(window.chart(), 138, 159), 0xFF0000u) << "the last record is drawn";
    EXPECT_EQ(at(window.chart(), 142, 159), 0x000000u) << "and nothing past it";
    EXPECT_EQ(window.pages(), 1);
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir_.filePath(QStringLiteral("ten.pdf")));
    ASSERT_EQ(window.printRange(printer), std::nullopt);
    EXPECT_EQ(testing_support::pdfPageCount(printer.outputFileName()), 1);
    // More than 20 pixels near red are asked for, not an exact count, because scaling a thin line
    // onto a page changes its colour and width at the edges.
    EXPECT_GT(testing_support::pixelsNear(testing_support::pdfPage(printer.outputFileName(), 1, 100), qRgb(200, 0, 0), 100), 20)
        << "the red curve is on the page";
}

TEST_F(CurveWindowTest, APrintOfThreePagesIsOneFileOfThreePages)
{
    std::vector<records::BufferRecord> rows;
    // i × 200 rises to 39800, which fits 16 bits and stays under curve 1's full value of 50000, so
    // the curve climbs without being held at the top. The cast is needed because braces refuse to
    // narrow a uint32_t.
    for (uint32_t i = 0; i < 200; ++i)
        rows.push_back(testing::bufferRecord(1000 + i, {static_cast<uint16_t>(i * 200), 0, 0}));
    RecordViewer viewer;
    ASSERT_EQ(viewer.open(write(QStringLiteral("Buffer1.db"), testing::bufferFileBytes(rows))), std::nullopt);
    TLSCurrentFrm window(viewer);
    window.show();
    ASSERT_TRUE(window.chartShown());
    // 1199 − 1000 = 199 over 85 rounds up to three. The pages start at positions 0, 85 and 170,
    // and the last holds 30 records.
    EXPECT_EQ(window.pages(), 3) << "records 1000 to 1199 at 85 a page";
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir_.filePath(QStringLiteral("curves.pdf")));
    ASSERT_EQ(window.printRange(printer), std::nullopt);
    EXPECT_EQ(testing_support::pdfPageCount(printer.outputFileName()), 3);
    // Counting pages would let a blank one pass, so red is looked for on each of the three.
    for (int page = 1; page <= 3; ++page)
        EXPECT_GT(testing_support::pixelsNear(testing_support::pdfPage(printer.outputFileName(), page, 100), qRgb(200, 0, 0), 100), 20)
            << "page " << page;
    EXPECT_EQ(window.size(), QSize(906, 360 + 147 + 26)) << "the settings panel comes back after printing";

    QPrinter unwritable(QPrinter::ScreenResolution);
    unwritable.setOutputFormat(QPrinter::PdfFormat);
    // The test does not create this folder, so the file cannot be opened and the reason must come
    // back as a value.
    unwritable.setOutputFileName(dir_.filePath(QStringLiteral("no/such/folder/curves.pdf")));
    const auto failure = window.printRange(unwritable);
    ASSERT_TRUE(failure.has_value()) << "a failed print is no success";
    EXPECT_TRUE(failure->contains(QStringLiteral("curves.pdf")));
}

// The reason of a failed print is ours and speaks the viewer's language, which the language menu
// changes while the window is open: Chinese, then English, then Chinese again.
TEST_F(CurveWindowTest, AFailedPrintSaysWhyInTheViewersLanguage)
{
    std::vector<records::BufferRecord> rows;
    for (uint32_t i = 0; i < 20; ++i)
        rows.push_back(testing::bufferRecord(i, {100, 0, 0}));
    RecordViewer viewer;
    ASSERT_EQ(viewer.open(write(QStringLiteral("Buffer1.db"), testing::bufferFileBytes(rows))), std::nullopt);
    TLSCurrentFrm window(viewer);
    window.show();
    ASSERT_TRUE(window.chartShown());
    // reason is the full wording before the file name, its trailing space included; otherReason
    // belongs to the other language and must be absent.
    const struct {
        Language language;
        const char *reason;
        const char *otherReason;
    } steps[] = {
        {Language::Chinese, "无法写入 ", "cannot write"},
        {Language::English, "cannot write ", "无法写入"},
        {Language::Chinese, "无法写入 ", "cannot write"},
    };
    // One window serves the three steps, so a text fixed at construction or at the first failure
    // would show up in a later step. The printer is new in each step, which keeps a failed one
    // from affecting the next.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.reason);
        viewer.applyLanguage(step.language);
        QPrinter unwritable(QPrinter::ScreenResolution);
        unwritable.setOutputFormat(QPrinter::PdfFormat);
        const QString file = dir_.filePath(QStringLiteral("no/such/folder/curves.pdf"));
        unwritable.setOutputFileName(file);
        const auto failure = window.printRange(unwritable);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(*failure, QString::fromUtf8(step.reason) + file);
        EXPECT_FALSE(failure->contains(QString::fromUtf8(step.otherReason)));
    }
}

TEST(ColourPopup, AnswersOfItsButtons)
{
    // The pop-up is driven without being shown: a picked colour is stored as the tag and closes
    // the pop-up as accepted.
    TMyColorFrm popup;
    popup.setTag(0x123456);
    popup.RzColorPicker1Click(0xFF0000);
    EXPECT_EQ(popup.result(), QDialog::Accepted);
    EXPECT_EQ(popup.tag(), 0xFF0000u);
    // A tag other than the colour just picked lets the check after reject tell the two apart.
    popup.setTag(0x00FF00);
    popup.reject();
    EXPECT_EQ(popup.result(), QDialog::Rejected);
    EXPECT_EQ(popup.tag(), 0x00FF00u) << "cancel keeps the colour";
}

// Answers the next modal window of kind T once it is up, looking again every few milliseconds
// for at most five seconds; a window that never comes fails the test instead of hanging it.
template <typename T>
void answerWhenShown(std::function<void(T &)> answer, int triesLeft = 500)
{
    // The call returns at once and a timer does the work later, since a modal window blocks its
    // opener while its own event loop still runs timers. It must therefore be called before the
    // window is opened. mutable lets the lambda move answer out.
    QTimer::singleShot(10, [answer = std::move(answer), triesLeft]() mutable {
        // The cast gives null both with no modal window up and with one of another kind, so either
        // case leads to another try.
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget())) {
            answer(*window);
            return;
        }
        if (triesLeft == 0) {
            ADD_FAILURE() << "no " << T::staticMetaObject.className() << " came up";
            return;
        }
        // A new single shot carries the answer on with one try less: 500 retries at 10
        // milliseconds make the five seconds.
        answerWhenShown<T>(std::move(answer), triesLeft - 1);
    });
}

TEST(ColourPopup, CustomOpensTheColourDialog)
{
    struct Case {
        const char *name;
        bool chosen;       // the colour dialog's OK, else its Cancel
        uint32_t tag;
    } cases[] = {
        {"a colour chosen in the dialog", true, 0x336699},
        {"the dialog cancelled keeps the colour", false, 0x123456},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMyColorFrm popup;
        // The waits are armed from the outside in: the first before pick opens the pop-up, the
        // second before the click opens the colour dialog, as both calls block until their window
        // closes. The lambdas hold references to locals of this loop, which stay alive because
        // pick does not return earlier.
        answerWhenShown<TMyColorFrm>([&](TMyColorFrm &shown) {
            answerWhenShown<QColorDialog>([&](QColorDialog &dialog) {
                EXPECT_EQ(dialog.currentColor().rgb() & 0xFFFFFF, 0x123456u) << "the dialog starts at the colour";
                // The new colour is set before Cancel too, so the second case shows that the
                // dialog's colour is dropped unless it is accepted.
                dialog.setCurrentColor(QColor(0x33, 0x66, 0x99));
                c.chosen ? dialog.accept() : dialog.reject();
            });
            shown.findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->click();
        });
        // A cancelled dialog still gives a value, the old colour, and not an empty result.
        const auto picked = popup.pick(0x123456, QPoint(0, 0));
        ASSERT_TRUE(picked.has_value()) << "the pop-up closes with the dialog";
        EXPECT_EQ(*picked, c.tag);
    }
}

TEST_F(CurveWindowTest, AColourFieldTakesThePopUpsAnswer)
{
    RecordViewer viewer;
    ASSERT_EQ(viewer.open(write(QStringLiteral("Buffer1.db"), testing::bufferFileBytes({testing::bufferRecord(1, {1})}))),
              std::nullopt);
    TLSCurrentFrm window(viewer);
    TMyColorFrm popup;
    window.setColourPopup(&popup);
    window.show();
    auto *field = window.findChild<ColourField *>(QStringLiteral("OrganBackCol"));
    ASSERT_NE(field, nullptr);
    // The cases share one field and run in order: the ESC case expects 0xFF0000 because the first
    // case left it there, so it cannot be moved or run alone.
    struct Case {
        const char *name;
        std::function<void(TMyColorFrm &)> answer;
        uint32_t colour;
    } cases[] = {
        {"a colour of the picker", [](TMyColorFrm &shown) { shown.RzColorPicker1Click(0xFF0000); }, 0xFF0000},
        {"ESC keeps the field's colour", [](TMyColorFrm &shown) { shown.findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->click(); },
         0xFF0000},
        {"another colour", [](TMyColorFrm &shown) { shown.RzColorPicker1Click(0x00FFFF); }, 0x00FFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is armed first because click does not return until the pop-up has closed; the
        // field's colour can then be read at once.
        answerWhenShown<TMyColorFrm>(c.answer);
        field->click();
        EXPECT_EQ(field->colour(), c.colour);
    }
}

} // namespace
} // namespace dabrin
