/*
 * Carries the export's workbook calls to an Excel application and turns automation exceptions into
 * false. addWorkbook has to succeed first, because it sets the sheet pointer that the cell and
 * format calls use. That pointer only borrows the sheet; the application is owned through excel_.
 */
#include "record_viewer/excel_book/excel_workbook.h"

#include "platform/machine_root.h"

namespace dabrin {

namespace {

// An automation error is the call's failure, told to the export as false.
template <typename Call>
bool attempt(Call call)
{
    // Only AutomationError becomes false; other exceptions, such as a failed allocation, pass on
    // to the caller.
    try {
        call();
        return true;
    } catch (const outside::excel::AutomationError &) {
        return false;
    }
}

} // namespace

// The template body can stay in this file because its callers are here too; a use from another
// source file would not link.
template <typename Call>
bool ExcelWorkbook::onSheet(Call call)
{
    return sheet_ && attempt([&] { call(*sheet_); });
}

bool ExcelWorkbook::addWorkbook()
{
    // If the call throws, the assignment does not happen and sheet_ keeps its former value, null
    // on a first attempt.
    return attempt([&] { sheet_ = &excel_->addStreamedWorkbook(); });
}

bool ExcelWorkbook::setRowHeight(int row, int height)
{
    return onSheet([&](auto &sheet) { sheet.setRowHeight(row, height); });
}

bool ExcelWorkbook::setCell(int row, int column, const QString &text)
{
    return onSheet([&](auto &sheet) { sheet.setValue(row, column, text); });
}

bool ExcelWorkbook::setFontSize(const QString &range, int size)
{
    return onSheet([&](auto &sheet) { sheet.setFontSize(range, size); });
}

bool ExcelWorkbook::setFontName(const QString &range, const QString &name)
{
    return onSheet([&](auto &sheet) { sheet.setFontName(range, name); });
}

bool ExcelWorkbook::setFontColor(const QString &range, int color)
{
    return onSheet([&](auto &sheet) { sheet.setFontColor(range, color); });
}

bool ExcelWorkbook::setBorderLineStyle(const QString &range, int style)
{
    return onSheet([&](auto &sheet) { sheet.setBorders(range, style); });
}

bool ExcelWorkbook::setAlignment(const QString &range, int horizontal, int vertical)
{
    // Both settings share one attempt: when the vertical one is refused, the answer is false
    // although the horizontal one has been made.
    return onSheet([&](auto &sheet) {
        sheet.setHorizontalAlignment(range, horizontal);
        sheet.setVerticalAlignment(range, vertical);
    });
}

bool ExcelWorkbook::show()
{
    return sheet_ && attempt([&] { excel_->setVisible(true); });
}

std::optional<QString> ExcelWorkbook::unopenedFile() const
{
    // back() on an empty list is undefined, hence the test; with several entries the last is
    // reported.
    if (excel_->unopenedFiles().empty())
        return std::nullopt;
    return excel_->unopenedFiles().back();
}

QString viewerWorkbookFolder()
{
    return platform::machineRoot() + QStringLiteral("/run/Dabrin");
}

WorkbookOpener excelWorkbookOpener()
{
    return []() -> std::unique_ptr<WorkbookWriter> {
        auto excel = outside::excel::createApplicationIn(viewerWorkbookFolder());
        if (!excel)
            return nullptr;
        return std::make_unique<ExcelWorkbook>(std::move(excel));
    };
}

} // namespace dabrin
