// The preview's page viewer: one page at a time, laid out when it is shown, so that a list of
// a hundred thousand records costs the page in sight, not every page drawn beforehand.
#pragma once

#include "list_export/report/report_page.h"

#include <QScrollArea>

#include <functional>
#include <optional>

namespace folivo {

struct PreviewPages {
    std::function<int()> count;
    std::function<ReportPage(int index)> page;   // 0-based
};

class PageSheet;

class PageViewer : public QScrollArea {
    Q_OBJECT
public:
    explicit PageViewer(QWidget *parent = nullptr);

    // Shows page 1 of these pages; only that one is laid out.
    void setPages(PreviewPages pages);
    int pageCount() const;
    // 1-based; 0 without pages.
    int currentPage() const { return current_; }
    // Clamped to the pages there are.
    void setCurrentPage(int page);

    void setZoomFactor(double factor);
    void fitToWidth();
    void fitInView();
    double zoomFactor() const { return zoom_; }

    // How many pages were laid out since setPages: the pages looked at, not all of them.
    int pagesLaidOut() const { return laidOut_; }
    // The page in sight, when there is one.
    const ReportPage *shownPage() const;

signals:
    void pageChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Fit { Zoom, Width, WholePage };
    void showCurrent();
    void applyZoom();
    double screenDotsPerMm() const;

    PreviewPages pages_;
    PageSheet *sheet_;
    int current_ = 0;
    int laidOut_ = 0;
    double zoom_ = 1.0;
    Fit fit_ = Fit::Zoom;
};

} // namespace folivo
