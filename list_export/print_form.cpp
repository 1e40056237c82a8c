#include "list_export/print_form.h"

#include "list_export/excel_out_form.h"
#include "list_export/job/folivo_files.h"

#include <QShowEvent>

namespace folivo {

TPrintFrm::TPrintFrm(TExcelOutFrm &main)
    : ReportPreview(QStringLiteral("Print Report"), PageButtons::Shown, main.language(), &main), main_(main)
{
    setObjectName(QStringLiteral("PrintFrm"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

void TPrintFrm::ListLoad_12PP(const QString &path)
{
    const ListProgress progress{[this](uint64_t n) { main_.recordsStarted(n); },
                                [this](uint64_t k) { main_.recordDone(k); }};
    ListRead read = readRecordList(path, main_.request().recordKind, progress);
    // A missing record file prints an empty list, never the rows of an earlier job.
    records_ = std::move(read.records);
}

void TPrintFrm::showEvent(QShowEvent *event)
{
    ReportPreview::showEvent(event);
    // A restore from the task bar arrives as a spontaneous show; preparing again then would
    // take the job's files a second time and start over at page 1.
    if (!event->spontaneous())
        FormShow();
}

void TPrintFrm::FormShow()
{
    const FolivoJob job = main_.job();
    QImage logo;
    if (job.tag == kRecordListTag)
        logo.load(logoPath());
    ListLoad_12PP(job.request.recordFilePath);
    report_.emplace(listReportSettings(job, logo, QDateTime::currentDateTime()), std::move(records_));
    setPages({[this] { return report_->pageCount(); }, [this](int index) { return report_->page(index); }});
}

} // namespace folivo
