// The Excel export: the records of a list job written into a new workbook, formatted, and the
// application left visible with it, unsaved.
#pragma once

#include "list_export/job/job_options.h"
#include "list_export/job/record_list.h"
#include "outside/excel/excel.h"
#include "platform/interface_language.h"

#include <functional>
#include <memory>

namespace folivo {

using ExcelFactory = std::function<std::unique_ptr<outside::excel::Application>()>;

enum class ExcelOutcome {
    NoRecordFile,   // nothing happened, no Excel was started
    ExcelMissing,   // the application could not be created
    Failed,         // an automation call failed on the way
    Shown,
};

struct ExcelExport {
    ExcelOutcome outcome = ExcelOutcome::NoRecordFile;
    std::unique_ptr<outside::excel::Application> excel;   // the application, as far as it got
    QString error;
};

// The last column's letter: the character 96 + the low byte of the column count, "a" for one
// column up to "o" for fifteen; no column at all gives "`", which no range accepts.
QString lastColumnLetter(int columnCount);

ExcelExport WriteExcel(const FolivoJob &job, const QString &path, const QString &title, const ExcelFactory &factory,
                       const ListProgress &progress = {});

inline const QString kExcelMissingText = QStringLiteral("未发现系统中安装了Microsoft Excel，在使用该功能前，请先将其安装！");
inline const QString kExportFailedText = QStringLiteral("将数据导出到Excel失败！请稍候再试！");
inline const QString kErrorCaption = QStringLiteral("错误");
// Written but not opened by the desktop: where the file lies, in the request's language.
struct UnopenedNotice {
    QString caption;
    QString text;
};
UnopenedNotice unopenedNotice(platform::Language language, const QString &file);

} // namespace folivo
