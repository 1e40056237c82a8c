#include "record_viewer/record_view/grid_export.h"

namespace dabrin {

namespace {

ViewerMessage box(Language language, const char *zh, const char *en)
{
    if (language == Language::Chinese)
        return {QStringLiteral("错误"), QString::fromUtf8(zh)};
    return {QStringLiteral("Error"), QString::fromUtf8(en)};
}

bool formatTitleRow(WorkbookWriter &book, const QString &last)
{
    const QString titles = QStringLiteral("A1:") + last + QStringLiteral("1");
    return book.setRowHeight(1, 18) && book.setFontSize(titles, 11) && book.setFontName(titles, QStringLiteral("黑体"));
}

bool writeCells(WorkbookWriter &book, const RecordGrid &grid, int rows, const ExportProgress &progress)
{
    const int columns = grid.columnCount();
    for (int k = 1; k < columns; ++k)
        if (!book.setCell(1, k, grid.cell(k, 0)))
            return false;
    for (int r = 1; r <= rows; ++r) {
        if (progress)
            progress(r, rows);
        for (int k = 1; k < columns; ++k)
            if (!book.setCell(r + 1, k, grid.cell(k, r)))
                return false;
    }
    return true;
}

bool formatTable(WorkbookWriter &book, const QString &last, int rows)
{
    const QString end = last + QString::number(rows + 1);
    const QString table = QStringLiteral("A1:") + end;
    const QString data = QStringLiteral("A2:") + end;
    return book.setBorderLineStyle(table, kLineContinuous) && book.setAlignment(table, kAlignCentre, kAlignCentre)
        && book.setFontColor(data, kDarkGreen) && book.setFontSize(data, 10);
}

} // namespace

ViewerMessage unopenedBox(Language language, const QString &file)
{
    if (language == Language::Chinese)
        return {QStringLiteral("提示"), QStringLiteral("无法打开导出的工作簿，文件保存在：") + file};
    return {QStringLiteral("Hint"), QStringLiteral("The exported workbook could not be opened; it is saved at: ") + file};
}

QString lastColumnLetter(int gridColumns)
{
    return QString(QChar(gridColumns + 63));
}

std::optional<ViewerMessage> exportGrid(const RecordGrid &grid, Language language, const WorkbookOpener &open,
                                        const ExportProgress &progress)
{
    // Two rows is also how the window's grid stands emptied: what tells the two apart is whether
    // a record was loaded into them.
    if (grid.rowCount() <= 2 && grid.records() < 1)
        return box(language, "没有可用数据导出 ！", "No data is available for export!");
    auto book = open ? open() : nullptr;
    if (!book)
        return box(language, "未发现系统中安装了Microsoft Excel，在使用该功能前，请先将其安装！",
                   "No Excel was installed in the system. Please install it before using this function！");
    const int rows = grid.rowCount() - 1;
    const QString last = lastColumnLetter(grid.columnCount());
    // The table's formats are given before its rows: the workbook goes to its file row by row,
    // so that a grid of any length is written in the memory of one row.
    const bool done = book->addWorkbook() && formatTitleRow(*book, last) && formatTable(*book, last, rows)
        && writeCells(*book, grid, rows, progress) && book->show();
    if (!done)
        return box(language, "数据导出到Excel时，发生意外失败。请稍候再试！",
                   "exported failure occurred. Please try again later！");
    // Written but not opened: without the file's place the export would look lost.
    if (const auto file = book->unopenedFile())
        return unopenedBox(language, *file);
    return std::nullopt;
}

} // namespace dabrin
