// A workbook program for the export that writes the sheet as an .xlsx file and opens it with the
// desktop: cells, row heights, fonts, borders and centring, nothing else.
#pragma once

#include "record_viewer/record_view/workbook_writer.h"

#include <QString>

#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace dabrin {

// One cell range of the sheet, rows and columns from 1.
struct SheetRange {
    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 1;
    int lastColumn = 1;
};
// "A1", "B2:L101"; nullopt for what is no address inside the sheet's limits.
std::optional<SheetRange> parseSheetRange(const QString &address);

class XlsxWorkbook final : public WorkbookWriter {
public:
    // show() writes the file at path and hands it to the desktop.
    explicit XlsxWorkbook(QString path) : path_(std::move(path)) {}

    bool addWorkbook() override;
    bool setRowHeight(int row, int height) override;
    bool setCell(int row, int column, const QString &text) override;
    bool setFontSize(const QString &range, int size) override;
    bool setFontName(const QString &range, const QString &name) override;
    bool setFontColor(const QString &range, int color) override;
    bool setBorderLineStyle(const QString &range, int style) override;
    bool setAlignment(const QString &range, int horizontal, int vertical) override;
    bool show() override;

    // The file alone, without the desktop.
    bool save() const;
    const QString &path() const { return path_; }

    struct CellStyle {
        QString fontName;
        int fontSize = 11;
        int fontColor = -1;   // the workbook program's colour number: blue, green, red from the high byte down
        bool border = false;
        bool centred = false;
        bool operator==(const CellStyle &) const = default;
        bool operator<(const CellStyle &other) const
        {
            return std::tie(fontName, fontSize, fontColor, border, centred)
                < std::tie(other.fontName, other.fontSize, other.fontColor, other.border, other.centred);
        }
    };
    using Cell = std::pair<int, int>;   // row, column

    // A change of style over a range, applied in order to the cells written inside it.
    struct StyleChange {
        SheetRange range;
        enum class What { FontSize, FontName, FontColor, Border, Alignment } what;
        int number = 0;
        QString name;
    };
    CellStyle styleOf(const Cell &cell) const;

private:
    bool change(const QString &range, StyleChange::What what, int number, const QString &name = {});

    QString path_;
    bool added_ = false;
    std::map<Cell, QString> texts_;
    std::vector<StyleChange> changes_;
    std::map<int, int> rowHeights_;
};

// Opens a new workbook file in <root>/run/Dabrin/ for each export.
WorkbookOpener xlsxWorkbookOpener();

} // namespace dabrin
