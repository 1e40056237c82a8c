// The screen print's preview: takes OPTemp.Bmp and shows the one page of the screen print.
#pragma once

#include "list_export/report/screen_print.h"
#include "list_export/report_preview.h"

namespace folivo {

class TExcelOutFrm;

class TPrintPageFrm : public ReportPreview {
    Q_OBJECT
public:
    explicit TPrintPageFrm(TExcelOutFrm &main);

    const ReportPage &page() const { return page_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    TExcelOutFrm &main_;
    ReportPage page_;
};

} // namespace folivo
