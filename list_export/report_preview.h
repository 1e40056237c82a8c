// The report preview both print jobs show: a page viewer under a tool bar of print, zoom and,
// for the list print, page buttons. It draws whatever pages it is given.
#pragma once

#include "list_export/page_viewer.h"
#include "list_export/report/report_page.h"
#include "platform/interface_language.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPrinter;
class QToolButton;

namespace folivo {

enum class PageButtons { Shown, None };

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // The language is the job's, for the reason of a failed print.
    ReportPreview(const QString &caption, PageButtons buttons, platform::Language language, QWidget *parent = nullptr);

    // Shows page 1 at 100 %; a page is laid out when it comes into sight, and printing lays
    // out each page in turn.
    void setPages(PreviewPages pages);
    PageViewer *viewer() const { return viewer_; }
    int currentPage() const;
    void goToPage(int page);
    // Every page into one job on the printer, as the print button does after its dialog; the
    // reason when the job failed, in the job's language.
    std::optional<QString> printTo(QPrinter &printer);

private:
    void addZoomButtons();
    void addPageButtons();
    std::optional<QString> paintPages(QPrinter *printer);
    void printReport();
    QToolButton *button(const char *name, const QString &text);
    QString say(const char *chinese, const char *english) const;

    PreviewPages pages_;
    platform::Language language_;
    QWidget *bar_ = nullptr;
    PageViewer *viewer_ = nullptr;
    QLineEdit *pageBox_ = nullptr;
};

// Sets the printer to letter paper drawn to its edges, as the report designs are.
void setLetterPage(QPrinter &printer);

} // namespace folivo
