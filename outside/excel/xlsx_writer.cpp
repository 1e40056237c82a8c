// Worksheets into .xlsx files through libxlsxwriter.
#include "outside/excel/xlsx_file.h"

#include "platform/library_calls.h"

#include <xlsxwriter.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <array>
#include <charconv>
#include <set>

namespace outside::excel::detail {

// libxlsxwriter is opened at the first workbook, not at every start of the three programs that
// may export one.
struct XlsxCalls {
    // Each pointer takes its type from the library's own header, so calls through it are checked
    // by the compiler. A member added here also needs its line in bindXlsx, which is what looks it
    // up.
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_close) workbook_close;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::lxw_strerror) lxw_strerror;
    decltype(&::format_set_font_name) format_set_font_name;
    decltype(&::format_set_font_size) format_set_font_size;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::format_set_font_color) format_set_font_color;
    decltype(&::format_set_align) format_set_align;
    decltype(&::format_set_border) format_set_border;
    decltype(&::worksheet_set_row) worksheet_set_row;
    decltype(&::worksheet_merge_range) worksheet_merge_range;
    decltype(&::worksheet_write_blank) worksheet_write_blank;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_set_column) worksheet_set_column;
};

namespace {

bool bindXlsx(XlsxCalls &c, QLibrary &library)
{
    using platform::findCall;
    // The chain stops at the first name that is not found, and the whole binding then counts as
    // failed, so no caller sees a table with only some of the calls.
    return findCall(library, c.workbook_new_opt, "workbook_new_opt")
           && findCall(library, c.workbook_add_worksheet, "workbook_add_worksheet")
           && findCall(library, c.workbook_close, "workbook_close")
           && findCall(library, c.workbook_add_format, "workbook_add_format")
           && findCall(library, c.lxw_strerror, "lxw_strerror")
           && findCall(library, c.format_set_font_name, "format_set_font_name")
           && findCall(library, c.format_set_font_size, "format_set_font_size")
           && findCall(library, c.format_set_bold, "format_set_bold")
           && findCall(library, c.format_set_font_color, "format_set_font_color")
           && findCall(library, c.format_set_align, "format_set_align")
           && findCall(library, c.format_set_border, "format_set_border")
           && findCall(library, c.worksheet_set_row, "worksheet_set_row")
           && findCall(library, c.worksheet_merge_range, "worksheet_merge_range")
           && findCall(library, c.worksheet_write_blank, "worksheet_write_blank")
           && findCall(library, c.worksheet_write_number, "worksheet_write_number")
           && findCall(library, c.worksheet_write_string, "worksheet_write_string")
           && findCall(library, c.worksheet_set_column, "worksheet_set_column");
}

std::expected<const XlsxCalls *, QString> xlsxCalls()
{
    // Being a local static, it is built on the first call and shared by all later workbooks.
    static platform::LibraryCalls<XlsxCalls> library("xlsxwriter", 4, bindXlsx);
    return library.get();
}

// Translates Excel's alignment numbers. A value not listed, including the 0 that formatOf passes
// for an unset alignment, gives LXW_ALIGN_NONE, and formatOf then leaves the library's default
// alone.
uint8_t horizontalOf(int value)
{
    switch (value) {
    case xlCenter: return LXW_ALIGN_CENTER;
    case -4131: return LXW_ALIGN_LEFT;
    case -4152: return LXW_ALIGN_RIGHT;
    default: return LXW_ALIGN_NONE;
    }
}

uint8_t verticalOf(int value)
{
    switch (value) {
    case xlCenter: return LXW_ALIGN_VERTICAL_CENTER;
    case -4160: return LXW_ALIGN_VERTICAL_TOP;
    case -4107: return LXW_ALIGN_VERTICAL_BOTTOM;
    default: return LXW_ALIGN_NONE;
    }
}

// Platform colours are 0x00BBGGRR; the library takes 0xRRGGBB, with black apart from "unset".
lxw_color_t libraryColor(int32_t color)
{
    // Swaps the outer bytes and drops the top one: 0x00FF8040 becomes 0x4080FF. Working unsigned
    // keeps the shift of a negative colour from dragging in sign bits.
    const auto v = static_cast<uint32_t>(color);
    const uint32_t rgb = (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

} // namespace

namespace {

// Judges one UTF-16 unit by its neighbours: a surrogate is kept only as half of a high-low pair,
// so both halves of a valid pair pass and a lone one is dropped.
bool xmlDrops(const QString &text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return false;
    return (c.isLowSurrogate() && !(i > 0 && text[i - 1].isHighSurrogate())) || c.isHighSurrogate()
        || (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() == 0xFFFE
        || c.unicode() == 0xFFFF;
}

} // namespace

QString xmlSafe(const QString &text)
{
    // Nearly every text is safe as it is: it is shared then, not copied character by character.
    bool safe = true;
    // Stops at the first unit that has to go; the copying pass below then starts again from the
    // beginning.
    for (qsizetype i = 0; i < text.size() && safe; ++i)
        safe = !xmlDrops(text, i);
    if (safe)
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A pair is copied as a whole and the index steps over its low half, which the test below
        // would otherwise drop as a surrogate.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        if (c.isSurrogate() || (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') ||
            c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            continue;
        out += c;
    }
    return out;
}

namespace {

// At most a sign, 15 digits, the point and 15 decimals.
constexpr qsizetype kLongestNumber = 32;

bool asciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The digits from i on, at most most of them; where they end.
qsizetype digitsFrom(const QString &text, qsizetype i, qsizetype most)
{
    // The scan may go one digit past most, so that the caller can tell too many from just enough:
    // 16 digits come back as a length of 16, which isNumber refuses, while 15 pass.
    const qsizetype end = std::min(text.size(), i + most + 1);
    while (i < end && asciiDigit(text[i]))
        ++i;
    return i;
}

} // namespace

// A scan of its characters, not a pattern: the export asks it of every cell of a sheet.
bool isNumber(const QString &text)
{
    // Only a minus is taken as a sign; a lone "-" or an empty text fails on the next test.
    qsizetype i = !text.isEmpty() && text[0] == u'-' ? 1 : 0;
    if (i >= text.size() || !asciiDigit(text[i]))
        return false;
    // A leading zero must stand alone before the point. For "0004" the whole part ends after the
    // first zero, the next character is not a point, and the text stays a text; "0.5" goes on to
    // its decimals.
    const qsizetype whole = text[i] == u'0' ? i + 1 : digitsFrom(text, i, 15);
    if (whole - i > 15)
        return false;
    if (whole == text.size())
        return true;
    if (text[whole] != u'.')
        return false;
    // Everything after the point must be digits, 1 to 15 of them: "-12.50" has its point at index
    // 3 and its digits end at 6, the text's length, so it is a number, while "5." has none and is
    // not.
    const qsizetype decimals = digitsFrom(text, whole + 1, 15);
    return decimals == text.size() && decimals - whole - 1 >= 1 && decimals - whole - 1 <= 15;
}

std::optional<double> numberOf(const QString &text)
{
    if (!isNumber(text))
        return std::nullopt;
    // isNumber has let through only ASCII digits, a minus and a point, 32 characters at most, so
    // the text fits the array and each unit fits a char.
    std::array<char, kLongestNumber> ascii{};
    for (qsizetype i = 0; i < text.size(); ++i)
        ascii[static_cast<size_t>(i)] = static_cast<char>(text[i].unicode());
    double value = 0;
    // from_chars always reads a point as the decimal sign, whatever the locale, and needs no
    // terminating zero.
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + text.size(), value);
    if (error != std::errc() || end != ascii.data() + text.size())
        return std::nullopt;
    return value;
}

std::unique_ptr<XlsxFile> XlsxFile::create(const QString &path, Memory memory)
{
    const auto calls = xlsxCalls();
    if (!calls) {
        qWarning().noquote() << "the workbook library cannot be opened:" << calls.error();
        return nullptr;
    }
    // Plain new, because the constructor is private and make_unique could not reach it.
    std::unique_ptr<XlsxFile> file(new XlsxFile);
    file->calls_ = *calls;
    // The library's row files go beside the workbook, not to a /tmp that may live in memory.
    file->tmpdir_ = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options{};
    // In constant memory mode the library keeps only the current row and sends earlier ones to a
    // temporary file, so rows must then come in ascending order. Whole-sheet mode has no such
    // rule.
    options.constant_memory = memory == Memory::RowByRow ? LXW_TRUE : LXW_FALSE;
    // Points into the member, not into a temporary, so the bytes live as long as the file object.
    options.tmpdir = file->tmpdir_.data();
    file->book_ = file->calls_->workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!file->book_)
        return nullptr;
    // Without a name the library gives the sheet its default one. If this fails, the destructor of
    // file still closes the workbook already started.
    file->sheet_ = file->calls_->workbook_add_worksheet(file->book_, nullptr);
    if (!file->sheet_)
        return nullptr;
    return file;
}

// Closing is also how the library frees a workbook, so one given up halfway is written out as
// well; an owner that wants no file removes it after this has run.
XlsxFile::~XlsxFile()
{
    if (book_)
        calls_->workbook_close(book_);
}

// Keeps only the first failure. Writing goes on after it, and close reports it at the end, so the
// writing calls need no result of their own.
void XlsxFile::check(int result, const char *what)
{
    if (result != LXW_NO_ERROR && error_.isEmpty())
        error_ = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(calls_->lxw_strerror(static_cast<lxw_error>(result))));
}

lxw_format *XlsxFile::formatOf(const CellFormat &f)
{
    // A null format means the library's default, which spares plain cells a format and lets
    // writeRow skip empty ones.
    if (f == CellFormat{})
        return nullptr;
    // One library format serves all cells that look alike; without the map each cell would add its
    // own to the workbook. The workbook owns the formats, so these pointers are good only until it
    // is closed.
    const auto known = formats_.find(f);
    if (known != formats_.end())
        return known->second;
    lxw_format *format = calls_->workbook_add_format(book_);
    if (f.fontName)
        calls_->format_set_font_name(format, f.fontName->toUtf8().constData());
    if (f.fontSize)
        calls_->format_set_font_size(format, *f.fontSize);
    if (f.bold.value_or(false))
        calls_->format_set_bold(format);
    if (f.fontColor)
        calls_->format_set_font_color(format, libraryColor(*f.fontColor));
    // Both alignments go through the same library call, which tells from the value which direction
    // is meant, so neither undoes the other.
    if (const uint8_t h = horizontalOf(f.horizontal.value_or(0)); h != LXW_ALIGN_NONE)
        calls_->format_set_align(format, h);
    if (const uint8_t v = verticalOf(f.vertical.value_or(0)); v != LXW_ALIGN_NONE)
        calls_->format_set_align(format, v);
    if (f.framed)
        calls_->format_set_border(format, LXW_BORDER_THIN);
    formats_.emplace(f, format);
    return format;
}

void XlsxFile::writeRow(int row, std::optional<double> height, const std::vector<std::pair<int, Cell>> &cells,
                        const std::vector<CellRange> &merges)
{
    // Rows and columns count from 1 here and from 0 in the library: row 1 becomes 0, and column 3
    // becomes 2.
    const auto r = static_cast<lxw_row_t>(row - 1);
    // The null format sets the height alone; the look of the cells comes from their own formats.
    if (height)
        check(calls_->worksheet_set_row(sheet_, r, *height, nullptr), "row height");
    // The merge first: it writes blanks over its cells, which the cells below then fill.
    for (const CellRange &m : merges) {
        // A merge of one cell changes nothing, and the library refuses it.
        if (m.firstColumn == m.lastColumn && m.firstRow == m.lastRow)
            continue;
        // The merged area takes the look of its leftmost cell, if the row has one, so that a frame
        // or an alignment reaches across all of it.
        const Cell *first = nullptr;
        for (const auto &[column, cell] : cells)
            if (column == m.firstColumn)
                first = &cell;
        check(calls_->worksheet_merge_range(sheet_, r, static_cast<lxw_col_t>(m.firstColumn - 1), static_cast<lxw_row_t>(m.lastRow - 1),
                                    static_cast<lxw_col_t>(m.lastColumn - 1), "", first ? formatOf(first->format) : nullptr),
              "merge");
    }
    for (const auto &[column, cell] : cells) {
        const auto c = static_cast<lxw_col_t>(column - 1);
        lxw_format *format = formatOf(cell.format);
        // An empty cell is written only for its format. An unformatted one is left out, which also
        // leaves a merge's blank in its place.
        if (cell.value.isEmpty()) {
            if (format)
                check(calls_->worksheet_write_blank(sheet_, r, c, format), "blank cell");
        } else if (const auto number = numberOf(cell.value)) {
            check(calls_->worksheet_write_number(sheet_, r, c, *number, format), "number");
        } else {
            // Only texts need the XML filter, as a number's characters are all plain ASCII. The
            // UTF-8 temporary lives until the call returns.
            check(calls_->worksheet_write_string(sheet_, r, c, xmlSafe(cell.value).toUtf8().constData(), format), "text");
        }
    }
}

void XlsxFile::setColumnWidth(int column, double width)
{
    const auto c = static_cast<lxw_col_t>(column - 1);
    // The same index is passed as first and last column, so the width touches just this one.
    check(calls_->worksheet_set_column(sheet_, c, c, width, nullptr), "column width");
}

bool XlsxFile::close()
{
    // Emptied before the call, since the library frees the workbook even when closing fails; the
    // destructor then finds nothing to close a second time. No row or width may be written after
    // this.
    lxw_workbook *book = std::exchange(book_, nullptr);
    check(calls_->workbook_close(book), "workbook");
    // Also false when an earlier row, width or merge was refused, even if the closing itself went
    // well.
    return error_.isEmpty();
}

} // namespace outside::excel::detail

namespace outside::excel {

bool writeXlsx(const Worksheet &sheet, const QString &path)
{
    // Whole-sheet mode is needed because the merges handled after the main loop may go back to
    // rows above those already written.
    auto file = detail::XlsxFile::create(path, detail::Memory::WholeSheet);
    if (!file)
        return false;
    for (const auto &[column, width] : sheet.columnWidths())
        file->setColumnWidth(column, width);
    // A row keeps its height also when no cell of it was touched.
    std::set<int> rows;
    for (const auto &[place, cell] : sheet.cells())
        rows.insert(place.first);
    for (const auto &[row, height] : sheet.rowHeights())
        rows.insert(row);
    // The cells are sorted by row and then column, so one iterator serves all rows in a single
    // pass. With cells in rows 2 and 5 and a height on row 3, rows is 2, 3, 5; at row 3 the
    // iterator already stands on row 5 and adds nothing. Each cell's row is in the set, so the
    // iterator never gets stuck.
    auto cell = sheet.cells().begin();
    for (const int row : rows) {
        std::vector<std::pair<int, Cell>> cells;
        for (; cell != sheet.cells().end() && cell->first.first == row; ++cell)
            cells.emplace_back(cell->first.second, cell->second);
        std::vector<CellRange> merges;
        for (const CellRange &m : sheet.merges())
            if (m.firstRow == row)
                merges.push_back(m);
        const auto height = sheet.rowHeights().find(row);
        file->writeRow(row, height == sheet.rowHeights().end() ? std::nullopt : std::optional(height->second), cells, merges);
    }
    // Merges over rows without a cell still go into the sheet.
    for (const CellRange &m : sheet.merges())
        if (!rows.contains(m.firstRow))
            file->writeRow(m.firstRow, std::nullopt, {}, {m});
    // Refusals from the calls above surface here, so the result covers the whole sheet.
    return file->close();
}

// Goes through a real file in a temporary folder and reads it back, and gives nullopt if the
// folder, the writing or the opening fails. The folder is deleted with its content on return; file
// is declared after it and so is closed first.
std::optional<std::vector<uint8_t>> xlsxBytes(const Worksheet &sheet)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return std::nullopt;
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    if (!writeXlsx(sheet, path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace outside::excel
