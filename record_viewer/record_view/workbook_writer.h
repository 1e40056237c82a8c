// The workbook the grid is exported into: the few calls the export makes on the first sheet of a
// new workbook. Each call answers false when the workbook program failed it.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace dabrin {

class WorkbookWriter {
public:
    virtual ~WorkbookWriter() = default;

    virtual bool addWorkbook() = 0;
    // Row and column numbers count from 1, as the sheet's.
    virtual bool setRowHeight(int row, int height) = 0;
    virtual bool setCell(int row, int column, const QString &text) = 0;
    // A range is an address such as "A1:L1".
    virtual bool setFontSize(const QString &range, int size) = 0;
    virtual bool setFontName(const QString &range, const QString &name) = 0;
    virtual bool setFontColor(const QString &range, int color) = 0;
    virtual bool setBorderLineStyle(const QString &range, int style) = 0;
    virtual bool setAlignment(const QString &range, int horizontal, int vertical) = 0;
    // Leaves the workbook open and unsaved before the user.
    virtual bool show() = 0;
    // After show: the file the desktop could not open, which the user must be told of.
    virtual std::optional<QString> unopenedFile() const { return std::nullopt; }
};

// Starts the workbook program; empty when it is not installed.
using WorkbookOpener = std::function<std::unique_ptr<WorkbookWriter>()>;

} // namespace dabrin
