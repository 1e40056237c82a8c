/*
 * Writes a list job's records into a new workbook: a merged title in row 1, captions in row 2 and
 * one record per row from row 3. WriteExcel needs a JobCopy and an application before exportInto
 * runs, and a SheetPlan carries the sizes, colours and columns to the writing steps. The records
 * are read before the data range is formatted, because the range needs their count, and the rows
 * follow last. The outcome goes back in an ExcelExport; no message is shown here.
 */
#include "list_export/excel/excel_export.h"

#include "list_export/job/list_columns.h"

namespace folivo {

namespace {

using Worksheet = outside::excel::StreamedSheet;
using outside::excel::xlCenter;

// Settled before the first cell is written and only read from then on. The last letter follows
// from the number of columns, so it is filled in after them.
struct SheetPlan {
    int titleSize, dataSize;
    int32_t dataColor;
    bool perColumnColor;
    std::vector<ListColumn> columns;
    QString last;   // the last column's letter
};

void centre(Worksheet &sheet, const QString &range)
{
    sheet.setHorizontalAlignment(range, xlCenter);
    sheet.setVerticalAlignment(range, xlCenter);
}

void writeTitle(Worksheet &sheet, const SheetPlan &plan, const QString &title)
{
    const QString range = QStringLiteral("A1:") + plan.last + QStringLiteral("1");
    sheet.merge(range);
    sheet.setFontName(range, QStringLiteral("楷体_GB2312"));
    centre(sheet, range);
    // The row stands 10 above the font size: a title of size 20 gets a height of 30.
    sheet.setRowHeight(1, plan.titleSize + 10);
    sheet.setValue(1, 1, title);
    sheet.setCellFontSize(1, 1, plan.titleSize);
    sheet.setCellBold(1, 1, true);
}

void writeHeader(Worksheet &sheet, const SheetPlan &plan)
{
    sheet.setRowFontSize(2, plan.dataSize);
    sheet.setRowHeight(2, plan.dataSize + 8);
    for (size_t i = 0; i < plan.columns.size(); ++i) {
        const int column = static_cast<int>(i) + 1;
        const ListColumn &c = plan.columns[i];
        sheet.setValue(2, column, c.caption);
        sheet.setColumnWidth(2, column, c.width / 10);
        sheet.setCellFontSize(2, column, plan.dataSize);
        sheet.setCellFontColor(2, column, plan.perColumnColor ? c.color : plan.dataColor);
    }
}

// A buffer row fills the date and time and the values up to the column count, at most ten; an
// alarm row always its three cells.
void writeRow(Worksheet &sheet, int row, const ListRow &cells, const RecordList &records, int columnCount)
{
    // With 6 columns and 10 filled cells a buffer row writes 6; the smaller count also keeps the
    // cell index below within the filled cells.
    const int count = records.kind() == records::RecordKind::Buffer ? std::min(columnCount, records.filledCells())
                                                                    : records.filledCells();
    for (int column = 1; column <= count; ++column)
        sheet.setValue(row, column, cells[static_cast<size_t>(column - 1)]);
}

// Given before the data rows: the sheet goes to its file row by row.
void finish(Worksheet &sheet, const SheetPlan &plan, int lastRow)
{
    // Eight columns and three records give A2:h5 for frame and centring, captions included, and
    // A3:h5 for the data's colour and size.
    const QString framed = QStringLiteral("A2:%1%2").arg(plan.last).arg(lastRow);
    sheet.setBorders(framed, outside::excel::xlContinuous);
    centre(sheet, framed);
    const QString data = QStringLiteral("A3:%1%2").arg(plan.last).arg(lastRow);
    sheet.setFontColor(data, plan.dataColor);
    sheet.setFontSize(data, plan.dataSize);
}

void exportInto(outside::excel::Application &excel, const SheetPlan &plan, const JobCopy &copy, const FolivoJob &job,
                const QString &title, const ListProgress &progress)
{
    Worksheet &sheet = excel.addStreamedWorkbook();
    writeTitle(sheet, plan, title);
    writeHeader(sheet, plan);
    // Only the start callback goes to the read. The second slot stays empty because the loop below
    // reports the records itself, as it writes them.
    const ListRead read = readJobCopy(copy, job.request.recordKind, {progress.started, {}});
    const RecordList &records = read.records;
    // Title and captions take two rows, so three records end in row 5.
    finish(sheet, plan, static_cast<int>(records.size()) + 2);
    for (size_t k = 0; k < records.size(); ++k) {
        if (progress.advanced)
            progress.advanced(k + 1);
        writeRow(sheet, static_cast<int>(k) + 3, records.row(k), records, static_cast<int>(plan.columns.size()));
    }
    // Reached only when all calls before it went through; an AutomationError on the way skips it
    // and ends in WriteExcel.
    excel.setVisible(true);
}

} // namespace

QString lastColumnLetter(int columnCount)
{
    return QString(QChar(static_cast<char16_t>(96 + (columnCount & 0xFF))));
}

UnopenedNotice unopenedNotice(platform::Language language, const QString &file)
{
    return {platform::zhEn(language, "提示", "Hint"),
            platform::zhEn(language, "无法打开导出的工作簿，文件保存在：", "The exported workbook could not be opened; it is saved at: ") +
                file};
}

ExcelExport WriteExcel(const FolivoJob &job, const QString &path, const QString &title, const ExcelFactory &factory,
                       const ListProgress &progress)
{
    ExcelExport result;
    const auto copy = JobCopy::make(path);
    // The outcome still has its default, NoRecordFile. Checking before the factory runs keeps a
    // job without a record file from starting Excel.
    if (!copy)
        return result;
    result.excel = factory();
    if (!result.excel) {
        result.outcome = ExcelOutcome::ExcelMissing;
        return result;
    }
    const DialogState &state = job.options.state;
    SheetPlan plan{state.titleSize, state.dataSize, state.dataColor, job.options.perColumnColor(),
                   listColumns(job.request), {}};
    plan.last = lastColumnLetter(static_cast<int>(plan.columns.size()));
    try {
        exportInto(*result.excel, plan, *copy, job, title, progress);
        result.outcome = ExcelOutcome::Shown;
    } catch (const outside::excel::AutomationError &error) {
        // The application stays in the result after a failure, so the caller decides how long it
        // lives. Exceptions of other types pass through to the caller.
        result.outcome = ExcelOutcome::Failed;
        result.error = QString::fromStdString(error.what());
    }
    return result;
}

} // namespace folivo
