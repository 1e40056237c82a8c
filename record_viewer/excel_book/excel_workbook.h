// The viewer's workbook interface over the Excel stand-in: each call goes to the first sheet of
// the workbook added, which is written to its file row by row, and a call the application
// refuses answers false.
#pragma once

#include "outside/excel/excel.h"
#include "record_viewer/record_view/workbook_writer.h"

#include <QString>

#include <memory>

namespace dabrin {

class ExcelWorkbook final : public WorkbookWriter {
public:
    explicit ExcelWorkbook(std::unique_ptr<outside::excel::Application> excel) : excel_(std::move(excel)) {}

    bool addWorkbook() override;
    bool setRowHeight(int row, int height) override;
    bool setCell(int row, int column, const QString &text) override;
    bool setFontSize(const QString &range, int size) override;
    bool setFontName(const QString &range, const QString &name) override;
    bool setFontColor(const QString &range, int color) override;
    bool setBorderLineStyle(const QString &range, int style) override;
    bool setAlignment(const QString &range, int horizontal, int vertical) override;
    bool show() override;
    std::optional<QString> unopenedFile() const override;

    const outside::excel::Application &application() const { return *excel_; }

private:
    // False before a workbook is added and when the sheet refuses the call.
    template <typename Call>
    bool onSheet(Call call);

    std::unique_ptr<outside::excel::Application> excel_;
    outside::excel::StreamedSheet *sheet_ = nullptr;
};

// <machine root>/run/Dabrin: the viewer's workbooks lie apart from the lists' ones.
QString viewerWorkbookFolder();

// A new application for each export, writing into the viewer's folder; empty when that folder
// cannot be made, as when no Excel is installed.
WorkbookOpener excelWorkbookOpener();

} // namespace dabrin
