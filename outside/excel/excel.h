// Stand-in for Microsoft Excel as the programs drive it by automation: an application that adds
// workbooks, a first worksheet with the ranges, rows and cells the calls address, and, when it is
// made visible, each workbook written as an Office Open XML file (by libxlsxwriter) and opened on
// the desktop. A streamed workbook goes to its file row by row while it is filled, for sheets of
// any length.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace outside::excel {

// A call the automation server refused, raised as automation errors are.
class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kMostRows = 1048576;
inline constexpr int kMostColumns = 16384;
// Font sizes from 1 and row heights up to this many points; others are refused.
inline constexpr int kMostPoints = 409;

// The automation constants the programs pass.
inline constexpr int xlCenter = -4108;
inline constexpr int xlContinuous = 1;

struct CellRange {
    int firstRow = 1, firstColumn = 1, lastRow = 1, lastColumn = 1;
    bool operator==(const CellRange &) const = default;
};

// "A1", "A2:c12": column letters in either case, then the row. Corners given the wrong way round
// are swapped, as Excel does. Anything else, or past the sheet, raises AutomationError.
CellRange parseRange(std::string_view reference);

// The letters of column n (1-based): 1 "A", 27 "AA".
QString columnName(int column);

struct CellFormat {
    std::optional<QString> fontName;
    std::optional<int> fontSize;
    std::optional<bool> bold;
    std::optional<int32_t> fontColor;   // platform colour value 0x00BBGGRR
    std::optional<int> horizontal, vertical;
    bool framed = false;
    bool operator<(const CellFormat &other) const;
    bool operator==(const CellFormat &) const = default;
};

struct Cell {
    QString value;
    CellFormat format;
};

class Worksheet {
public:
    void merge(const QString &range);
    void setFontName(const QString &range, const QString &name);
    void setHorizontalAlignment(const QString &range, int alignment);
    void setVerticalAlignment(const QString &range, int alignment);
    void setBorders(const QString &range, int lineStyle);
    void setFontColor(const QString &range, int32_t color);
    void setFontSize(const QString &range, int size);

    void setRowHeight(int row, double points);
    void setRowFontSize(int row, int size);

    void setValue(int row, int column, const QString &value);
    void setCellFontSize(int row, int column, int size);
    void setCellBold(int row, int column, bool bold);
    void setCellFontColor(int row, int column, int32_t color);
    // ColumnWidth through a cell: the width of that cell's column, in characters.
    void setColumnWidth(int row, int column, double width);

    const std::map<std::pair<int, int>, Cell> &cells() const { return cells_; }
    const Cell *cell(int row, int column) const;
    const std::vector<CellRange> &merges() const { return merges_; }
    const std::map<int, double> &rowHeights() const { return rowHeights_; }
    const std::map<int, double> &columnWidths() const { return columnWidths_; }

private:
    Cell &at(int row, int column);
    template <typename Change>
    void forRange(const QString &range, Change change);

    std::map<std::pair<int, int>, Cell> cells_;
    std::map<int, int> rowFontSizes_;
    std::map<int, double> rowHeights_;
    std::map<int, double> columnWidths_;
    std::vector<CellRange> merges_;
};

// Excel holds at most this many characters in a cell.
inline constexpr qsizetype kMostCellCharacters = 32767;

// A worksheet written to its file row by row as it is filled, so that a sheet of any length costs
// the memory of one row. It takes the calls a Worksheet takes, with two rules of order: a range's
// format must be given before the first row it covers is written (it is kept as a rule and
// applied to every cell of the range, written or left empty, as its row goes out), and a row once
// left cannot be written again. A call against either raises AutomationError. A cell's own
// formats win over its ranges'; a merge spans one row.
class StreamedSheet {
public:
    explicit StreamedSheet(QString path);
    ~StreamedSheet();
    StreamedSheet(const StreamedSheet &) = delete;
    StreamedSheet &operator=(const StreamedSheet &) = delete;

    void merge(const QString &range);
    void setFontName(const QString &range, const QString &name);
    void setHorizontalAlignment(const QString &range, int alignment);
    void setVerticalAlignment(const QString &range, int alignment);
    void setBorders(const QString &range, int lineStyle);
    void setFontColor(const QString &range, int32_t color);
    void setFontSize(const QString &range, int size);

    void setRowHeight(int row, double points);
    void setRowFontSize(int row, int size);

    void setValue(int row, int column, const QString &value);
    void setCellFontSize(int row, int column, int size);
    void setCellBold(int row, int column, bool bold);
    void setCellFontColor(int row, int column, int32_t color);
    void setColumnWidth(int row, int column, double width);

    // Writes what is left (the rows the ranges still cover) and closes the file; raises
    // AutomationError when the file could not be written whole. Once only.
    void close();
    const QString &path() const { return path_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QString path_;
};

class Workbook {
public:
    // Worksheets(1): the one sheet a new workbook has here.
    Worksheet &worksheets(int index);
    const Worksheet &sheet() const { return sheet_; }

private:
    Worksheet sheet_;
};

// <machine root>/excel, where an application writes its workbooks unless it is given a folder.
QString workbookFolder();

class Application {
public:
    explicit Application(QString folder = workbookFolder()) : folder_(std::move(folder)) {}

    Workbook &addWorkbook();
    // A workbook whose first sheet goes to its file while it is filled; shown like the others.
    StreamedSheet &addStreamedWorkbook();
    // Showing the application writes each workbook not yet shown to its folder as BookN.xlsx
    // (the first free N) and asks the desktop to open it; the files' paths.
    void setVisible(bool visible);
    const std::vector<QString> &shownFiles() const { return shownFiles_; }
    // The shown files the desktop could not open: written, but before nobody's eyes.
    const std::vector<QString> &unopenedFiles() const { return unopenedFiles_; }
    const std::vector<std::unique_ptr<Workbook>> &workbooks() const { return workbooks_; }

private:
    QString folder_;
    std::vector<std::unique_ptr<Workbook>> workbooks_;
    size_t shown_ = 0;
    std::vector<std::unique_ptr<StreamedSheet>> streamed_;
    size_t streamedShown_ = 0;
    std::vector<QString> shownFiles_;
    std::vector<QString> unopenedFiles_;
};

// "Excel.application": empty when the stand-in cannot work, that is when its workbook folder
// cannot be made. The streamed workbooks a killed program left unfinished in the folder go first:
// 50 kills left 60 MB of them.
std::unique_ptr<Application> createApplication();
std::unique_ptr<Application> createApplicationIn(const QString &folder);
// Removes the folder's unfinished streamed workbooks of processes that no longer run; the names
// removed.
QStringList sweepUnfinishedWorkbooks(const QString &folder);

// The workbook as an .xlsx file's bytes: a zip of the members of one worksheet.
std::optional<std::vector<uint8_t>> xlsxBytes(const Worksheet &sheet);
// The same written to a file; false when it could not be written whole.
bool writeXlsx(const Worksheet &sheet, const QString &path);

} // namespace outside::excel
