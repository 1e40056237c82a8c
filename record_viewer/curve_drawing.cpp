// The curve window's drawing, print range and printing.
#include "record_viewer/colour_field.h"
#include "record_viewer/colour_popup.h"
#include "record_viewer/curve_style.h"
#include "record_viewer/curve_window.h"
#include "platform/message_box.h"
#include "platform/print_job.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

namespace dabrin {

namespace {

// Sized in pixels, not points, so the text keeps its size in the chart bitmap whatever the
// screen's resolution.
QFont chartFont(int item)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(labelFont(item).charHeight);
    return font;
}

void drawText(QPainter &p, const ChartText &text)
{
    // The point is the text's top left corner, not its baseline; the box only gives it room to the
    // right and below.
    p.drawText(QRect(text.at, QSize(4000, 400)), Qt::AlignLeft | Qt::AlignTop, text.text);
}

} // namespace

void TLSCurrentFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when the window is restored;
    // running FormShow then would reset the print range the user has set.
    if (!event->spontaneous())
        FormShow();
}

void TLSCurrentFrm::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}

// Sets the ranges from the row count, then draws. With first 1 and 10 rows, the start runs from 1
// to 8, the end from 2 to 9 and the scroll bar up to 8, so the end can always lie after the start.
void TLSCurrentFrm::FormShow()
{
    setCaptions(viewer_.language() == Language::Chinese);
    noData_->adjustSize();
    const RecordGrid &grid = viewer_.grid();
    // With two rows the start range would end before it begins. Returning here leaves the no-data
    // label up and printing disabled.
    if (grid.rowCount() <= 2 || !viewer_.formatEnabled())
        return;
    // Setting ranges and values fires the change slots, which would otherwise work on a half-set
    // range.
    building_ = true;
    const int first = firstRecordNumber(grid);
    const int n = grid.rowCount();
    start_->setRange(first, first + n - 3);
    start_->setValue(first);
    end_->setRange(first + 1, first + n - 2);
    end_->setValue(first + n - 2);
    scrollBar_->setMaximum(n - 2);
    chartShown_ = true;
    building_ = false;
    // Called by hand, because the slots returned early while building_ was set.
    SpinEdit3Change();
    SpinEdit4Change();
    // Width plus height is never -1, so the draw below is sure to call Print_Page once it has set
    // the page size.
    lastSize_ = -1;
    scrollBar_->show();
    image_->show();
    noData_->hide();
    LSQx_Draw();
    print_->setEnabled(true);
}

void TLSCurrentFrm::FormClose()
{
    scrollBar_->hide();
    image_->hide();
    print_->setEnabled(false);
    noData_->show();
    // From here a changed setting no longer draws, and printRange refuses to print.
    chartShown_ = false;
}

// Also the slot for the setting spin boxes, lists and check boxes, so any of these redraws the
// chart.
void TLSCurrentFrm::ScrollBar1Change()
{
    LSQx_Draw();
}

void TLSCurrentFrm::LSQx_Draw()
{
    if (building_ || !chartShown_)
        return;
    const ChartSettings s = readSettings();
    pageSize_ = takePageSize(pageSizeFor(s), scrollBar_->maximum() + 1);
    // The step stays at least 1 even if the page size is 0.
    scrollBar_->setPageStep(std::max(1, pageSize_));
    if (s.width + s.height != lastSize_) {
        lastSize_ = s.width + s.height;
        Print_Page();
    }
    const ChartView view{scrollBar_->value(), scrollBar_->maximum(), pageSize_};
    paintChart(planChart(s, viewer_.grid(), viewer_.format(), view), s);
}

// Paints in layers: frame and texts first, then the grid, and the curves last so that the grid
// does not cross them.
void TLSCurrentFrm::paintChart(const ChartPlan &plan, const ChartSettings &s)
{
    chart_ = QPixmap(plan.bitmap);
    chart_.fill(toColor(s.background));
    QPainter p(&chart_);
    p.setPen(toColor(s.gridColour));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, so a 900 wide
    // bitmap needs a rectangle 899 wide to show its right edge.
    p.drawRect(QRect(QPoint(0, 0), plan.bitmap - QSize(1, 1)));
    p.setPen(toColor(s.labelColour));
    p.setFont(chartFont(s.yFont));
    for (const ChartText &label : plan.labels)
        drawText(p, label);
    if (plan.xInfo) {
        p.setPen(toColor(s.xInfoColour));
        p.setFont(chartFont(s.xFont));
        drawText(p, *plan.xInfo);
    }
    p.setPen(toColor(s.gridColour));
    p.drawRect(plan.plotFrame.adjusted(0, 0, -1, -1));
    p.drawLines(plan.gridLines.data(), static_cast<int>(plan.gridLines.size()));
    for (size_t k = 0; k < kCurves; ++k) {
        const CurveSettings &curve = s.curves[k];
        p.setPen(QPen(toColor(curve.colour), curve.penWidth, penStyle(curve.penStyle)));
        p.drawLines(plan.curves[k].data(), static_cast<int>(plan.curves[k].size()));
    }
    // Painting ends before the pixmap is handed to the label.
    p.end();
    image_->setPixmap(chart_);
    image_->resize(chart_.size());
    scrollBar_->setGeometry(plan.scrollBar);
    scrollBar_->raise();
}

void TLSCurrentFrm::SpinEdit3Change()
{
    if (building_)
        return;
    // The minimum of start_ is the first record's number, as FormShow set it; SpinEdit4Change
    // counts from it too.
    startStamp_->setText(recordStamp(viewer_.grid(), start_->minimum(), start_->value()));
    Print_Page();
}

void TLSCurrentFrm::SpinEdit4Change()
{
    if (building_)
        return;
    endStamp_->setText(recordStamp(viewer_.grid(), start_->minimum(), end_->value()));
    Print_Page();
}

void TLSCurrentFrm::Print_Page()
{
    // When pageCount gives no value, the earlier page count stays.
    if (const auto pages = pageCount(start_->value(), end_->value(), pageSize_))
        pages_ = *pages;
    pagesLabel_->setText(pageCountText(pages_, pageSize_, viewer_.language()));
    const ChartSettings s = readSettings();
    // The window follows the chart's size: 900 by 360 gives 906 by 533, with 147 of the height for
    // the panel.
    setFixedSize(s.width + 6, s.height + kPanelHeight + 26);
}

void TLSCurrentFrm::BitBtn1Click()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer_.get(), this);
    dialog.exec();
}

// Tries the printer already set up, then the system's default, then asks. The result belongs to
// printer_; null means that the user cancelled.
QPrinter *TLSCurrentFrm::readyPrinter()
{
    if (printer_ && printer_->isValid())
        return printer_.get();
    const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
    if (!standard.isNull()) {
        printer_ = std::make_unique<QPrinter>(standard, QPrinter::HighResolution);
        return printer_.get();
    }
    // No printer was set up and the desktop names none: ask, rather than print into nothing.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer_.get(), this);
    if (dialog.exec() != QDialog::Accepted) {
        // Dropped, so that the next print does not take a printer the user never confirmed.
        printer_.reset();
        return nullptr;
    }
    return printer_.get();
}

void TLSCurrentFrm::BitBtn2Click()
{
    if (!chartShown_)
        return;
    QPrinter *printer = readyPrinter();
    if (!printer)
        return;
    if (const auto failure = printRange(*printer)) {
        const Language language = viewer_.language();
        platform::showMessage(this, platform::zhEn(language, "打印", "Print"),
                              platform::zhEn(language, "打印失败: ", "Printing failed: ") + *failure, platform::MsgIcon::Warning);
    }
}

// Turns the window itself into the page picture: panel and scroll bar are hidden and the height
// shrinks by the panel's, from 533 to 386 for a 900 by 360 chart. Size, scroll position and both
// widgets are put back whether or not printing failed.
std::optional<QString> TLSCurrentFrm::printRange(QPrinter &printer)
{
    if (!chartShown_)
        return platform::zhEn(viewer_.language(), "没有显示曲线", "no curves shown");
    printer.setPageOrientation(QPageLayout::Landscape);
    const int keep = scrollBar_->value();
    const QSize size = this->size();
    panel_->hide();
    scrollBar_->hide();
    setFixedSize(size.width(), size.height() - kPanelHeight);
    scrollBar_->setValue(firstPrintPosition(start_->value(), start_->minimum(), pageSize_));
    const auto failure = printPages(printer);
    setFixedSize(size);
    scrollBar_->setValue(keep);
    panel_->show();
    scrollBar_->show();
    return failure;
}

// A page each: the client area's picture, scaled onto the landscape page.
std::optional<QString> TLSCurrentFrm::printPages(QPrinter &printer)
{
    // The page number is not used: the scroll position says what to draw, so the pages must be
    // drawn in order.
    return platform::printPages(printer, pages_, [this](QPainter &painter, int) {
        LSQx_Draw();
        const QRect target = painter.viewport();
        // The smaller ratio keeps the proportions and fits the whole picture: 906 by 386 on 3000
        // by 2000 gives 3.31 and 5.18, so 3.31 is used.
        const double scale = std::min(double(target.width()) / width(), double(target.height()) / height());
        painter.save();
        painter.scale(scale, scale);
        render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.restore();
        // Moves on one page for the next call; the scroll bar stops at its maximum by itself.
        scrollBar_->setValue(scrollBar_->value() + pageSize_);
    }, viewer_.language());
}

void TLSCurrentFrm::OrganBackColClick(ColourField *field)
{
    const QPoint below = field->mapToGlobal(QPoint(0, field->height()));
    if (colourPopup_) {
        if (const auto colour = colourPopup_->pick(field->colour(), below))
            field->setColour(*colour);
    }
    // Needed here because setColour sends no signal that would redraw the chart.
    LSQx_Draw();
}

} // namespace dabrin
