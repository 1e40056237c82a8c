/*
 * Shows one report page at a time on a sheet inside a scroll area. Pages come through two
 * callbacks, one for their number and one that builds a page, and the sheet keeps only the page
 * last built and repaints from it. Choosing a page and choosing a size are independent: a zoom
 * change resizes and repaints the sheet without asking for the page again.
 */
#include "list_export/page_viewer.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace folivo {

// The paper of one page, drawn at the viewer's zoom.
class PageSheet : public QWidget {
public:
    explicit PageSheet(QWidget *parent) : QWidget(parent) {}

    void show(std::optional<ReportPage> page)
    {
        page_ = std::move(page);
        update();
    }
    const ReportPage *page() const { return page_ ? &*page_ : nullptr; }
    void setDotsPerMm(double dotsPerMm)
    {
        dotsPerMm_ = dotsPerMm;
        setFixedSize(static_cast<int>(kPaperWidth * dotsPerMm_), static_cast<int>(kPaperHeight * dotsPerMm_));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (page_)
            paintReportPage(painter, *page_, dotsPerMm_);
    }

private:
    std::optional<ReportPage> page_;
    double dotsPerMm_ = 1;
};

PageViewer::PageViewer(QWidget *parent) : QScrollArea(parent), sheet_(new PageSheet(this))
{
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    setWidget(sheet_);
    applyZoom();
}

void PageViewer::setPages(PreviewPages pages)
{
    pages_ = std::move(pages);
    laidOut_ = 0;
    // Zero matches no real page, so setCurrentPage(1) cannot take its early return and leave page
    // 1 of the earlier set on the sheet.
    current_ = 0;
    setCurrentPage(1);
}

int PageViewer::pageCount() const
{
    return pages_.count ? std::max(0, pages_.count()) : 0;
}

void PageViewer::setCurrentPage(int page)
{
    const int count = pageCount();
    const int wanted = count == 0 ? 0 : std::clamp(page, 1, count);
    if (wanted == current_ && sheet_->page())
        return;
    current_ = wanted;
    showCurrent();
    emit pageChanged();
}

void PageViewer::showCurrent()
{
    if (current_ == 0 || !pages_.page) {
        sheet_->show(std::nullopt);
        return;
    }
    sheet_->show(pages_.page(current_ - 1));
    ++laidOut_;
    verticalScrollBar()->setValue(0);
}

const ReportPage *PageViewer::shownPage() const { return sheet_->page(); }

void PageViewer::setZoomFactor(double factor)
{
    fit_ = Fit::Zoom;
    zoom_ = std::clamp(factor, 0.05, 10.0);
    applyZoom();
}

void PageViewer::fitToWidth()
{
    fit_ = Fit::Width;
    applyZoom();
}

void PageViewer::fitInView()
{
    fit_ = Fit::WholePage;
    applyZoom();
}

// At 96 dots per inch this is about 3.78 dots per mm, so a zoom of 1.0 draws the paper at its
// nominal size.
double PageViewer::screenDotsPerMm() const { return logicalDpiX() / 25.4; }

void PageViewer::applyZoom()
{
    const QSize room = viewport()->size() - QSize(4, 4);
    const double byWidth = room.width() / (kPaperWidth * screenDotsPerMm());
    const double byHeight = room.height() / (kPaperHeight * screenDotsPerMm());
    // The lower bound also catches a viewport smaller than the 4 pixels taken off, where the
    // quotient is negative.
    if (fit_ == Fit::Width)
        zoom_ = std::max(0.05, byWidth);
    else if (fit_ == Fit::WholePage)
        zoom_ = std::max(0.05, std::min(byWidth, byHeight));
    sheet_->setDotsPerMm(zoom_ * screenDotsPerMm());
}

void PageViewer::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // A fitted size follows the viewport, while a factor given to setZoomFactor stays as set.
    if (fit_ != Fit::Zoom)
        applyZoom();
}

} // namespace folivo
