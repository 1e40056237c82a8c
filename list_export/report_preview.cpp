/*
 * Builds the preview dialog and prints the pages it shows. The constructor fills the bar from left
 * to right in the order of its calls, and moves by page button or page box go through goToPage.
 * setPages hands the page source to the viewer and keeps a copy, from which paintPages later draws
 * the print job. printTo and the print button share paintPages, so both print the same pages and
 * report failures alike.
 */
#include "list_export/report_preview.h"

#include "list_export/report/page_steps.h"
#include "platform/message_box.h"
#include "platform/print_job.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

namespace folivo {

void setLetterPage(QPrinter &printer)
{
    printer.setPageSize(QPageSize(QPageSize::Letter));
    // Full page mode comes before the margins: in standard mode the layout refuses margins below
    // the printer's least ones, and zero margins let page coordinates start at the paper's corner.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

ReportPreview::ReportPreview(const QString &caption, PageButtons buttons, platform::Language language, QWidget *parent)
    : QDialog(parent), language_(language)
{
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("pnlPreviewBar"));
    // The bar needs its layout before the first button, as button() adds to bar_->layout().
    new QHBoxLayout(bar_);
    viewer_ = new PageViewer(this);
    viewer_->setObjectName(QStringLiteral("ppViewer1"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(bar_);
    column->addWidget(viewer_, 1);
    // The bar speaks the job's language: a Chinese job's preview had an English bar under it.
    auto *print = button("spbPreviewPrint", say("打印报表", "Print Report"));
    connect(print, &QToolButton::clicked, this, [this] { printReport(); });
    addZoomButtons();
    if (buttons == PageButtons::Shown)
        addPageButtons();
    auto *exit = button("spbPreviewCancel", say("退出", "Exit"));
    exit->setStyleSheet(QStringLiteral("color: red;"));
    connect(exit, &QToolButton::clicked, this, &QDialog::close);
    qobject_cast<QHBoxLayout *>(bar_->layout())->addStretch();
    connect(viewer_, &PageViewer::pageChanged, this, [this] {
        // Null when the preview was built without page buttons.
        if (pageBox_)
            pageBox_->setText(QString::number(currentPage()));
    });
    resize(900, 700);
}

QString ReportPreview::say(const char *chinese, const char *english) const
{
    return platform::zhEn(language_, chinese, english);
}

QToolButton *ReportPreview::button(const char *name, const QString &text)
{
    auto *b = new QToolButton(bar_);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(text);
    bar_->layout()->addWidget(b);
    return b;
}

void ReportPreview::addZoomButtons()
{
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    const auto zoom = [&](const char *name, const QString &text, auto action) {
        auto *b = button(name, text);
        b->setCheckable(true);
        group->addButton(b);
        connect(b, &QToolButton::clicked, this, action);
        return b;
    };
    zoom("SpeedButton1", say("整页", "Whole Page"), [this] { viewer_->fitInView(); });
    zoom("spbPreviewWidth", say("页宽", "Page Width"), [this] { viewer_->fitToWidth(); });
    // setChecked does not emit clicked, so this marks the button without running its action;
    // setPages sets the factor itself.
    zoom("spbPreview100Percent", QStringLiteral("100 %"), [this] { viewer_->setZoomFactor(1.0); })->setChecked(true);
}

void ReportPreview::addPageButtons()
{
    // The page count is read at the click, not here: the bar is built before setPages supplies the
    // pages.
    const auto step = [&](const char *name, const QString &text, PageStep pageStep) {
        connect(button(name, text), &QToolButton::clicked, this,
                [this, pageStep] { goToPage(pageAfter(pageStep, currentPage(), viewer_->pageCount())); });
    };
    step("spbPreviewFirst", say("首页", "First Page"), PageStep::First);
    step("spbPreviewPrior", say("上一页", "Prior Page"), PageStep::Prior);
    pageBox_ = new QLineEdit(QStringLiteral("1"), bar_);
    pageBox_->setObjectName(QStringLiteral("maskedit1"));
    pageBox_->setMaxLength(5);
    // 0 passes the validator, and typedPage then turns it into page 1. The five digits allowed are
    // as many as typedPage reads.
    pageBox_->setValidator(new QIntValidator(0, 99999, pageBox_));
    pageBox_->setFixedWidth(60);
    bar_->layout()->addWidget(pageBox_);
    connect(pageBox_, &QLineEdit::returnPressed, this,
            [this] { goToPage(typedPage(pageBox_->text(), viewer_->pageCount())); });
    step("spbPreviewNext", say("下一页", "Next Page"), PageStep::Next);
    step("spbPreviewLast", say("末页", "Last Page"), PageStep::Last);
}

void ReportPreview::setPages(PreviewPages pages)
{
    // Copied before the move below, which may leave the argument empty; paintPages needs a source
    // of its own.
    pages_ = pages;
    viewer_->setPages(std::move(pages));
    goToPage(1);
    viewer_->setZoomFactor(1.0);
}

int ReportPreview::currentPage() const
{
    return viewer_->currentPage();
}

void ReportPreview::goToPage(int page)
{
    viewer_->setCurrentPage(page);
    // The box takes the viewer's own page rather than the argument, so the two agree even if the
    // viewer settles on another page.
    if (pageBox_)
        pageBox_->setText(QString::number(viewer_->currentPage()));
}

std::optional<QString> ReportPreview::paintPages(QPrinter *printer)
{
    // Until setPages has supplied both count and page, the job ends here with a reason and the
    // printer is left untouched.
    if (!pages_.count || !pages_.page)
        return platform::zhEn(language_, "没有页面", "no pages");
    // Set again although printReport did so before its dialog, since the user can choose another
    // paper there.
    setLetterPage(*printer);
    const double dotsPerMm = printer->resolution() / 25.4;
    return platform::printPages(*printer, pages_.count(), [this, dotsPerMm](QPainter &painter, int page) {
        paintReportPage(painter, pages_.page(page), dotsPerMm);
    }, language_);
}

std::optional<QString> ReportPreview::printTo(QPrinter &printer)
{
    return paintPages(&printer);
}

void ReportPreview::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    setLetterPage(printer);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A value is the reason for the failure; a job that succeeds shows no message.
    if (const auto failure = paintPages(&printer))
        platform::showMessage(this, QStringLiteral("Print Report"),
                              platform::zhEn(language_, "打印失败: ", "Printing failed: ") + *failure, platform::MsgIcon::Warning);
}

} // namespace folivo
