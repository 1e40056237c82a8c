// The list print's preview: loads the job's records and shows them as the list report.
#pragma once

#include "list_export/report/list_report.h"
#include "list_export/report_preview.h"

#include <optional>

namespace folivo {

class TExcelOutFrm;

class TPrintFrm : public ReportPreview {
    Q_OBJECT
public:
    explicit TPrintFrm(TExcelOutFrm &main);

    void ListLoad_12PP(const QString &path);
    const std::optional<ListReport> &report() const { return report_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    TExcelOutFrm &main_;
    RecordList records_;
    std::optional<ListReport> report_;
};

} // namespace folivo
