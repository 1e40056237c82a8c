#include "list_export/print_page_form.h"

#include "list_export/excel_out_form.h"
#include "list_export/job/folivo_files.h"
#include "records/export_request/screen_image.h"

#include <QShowEvent>

namespace folivo {

TPrintPageFrm::TPrintPageFrm(TExcelOutFrm &main)
    : ReportPreview(QStringLiteral("Print Page"), PageButtons::None, main.language(), &main), main_(main)
{
    setObjectName(QStringLiteral("PrintPageFrm"));
}

void TPrintPageFrm::showEvent(QShowEvent *event)
{
    ReportPreview::showEvent(event);
    // A restore from the task bar arrives as a spontaneous show; preparing again then would
    // take the job's files a second time and start over at page 1.
    if (!event->spontaneous())
        FormShow();
}

void TPrintPageFrm::FormShow()
{
    const FolivoJob job = main_.job();
    QImage logo;
    QImage picture;
    if (job.tag == kOtherJobTag) {
        logo.load(logoPath());
        picture = records::takeScreenImage();
    }
    page_ = screenPrintPage(screenPrintSettings(job, picture, logo, QDateTime::currentDateTime()));
    setPages({[] { return 1; }, [this](int) { return page_; }});
}

} // namespace folivo
