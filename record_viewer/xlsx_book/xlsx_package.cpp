/*
 * Turns cells, row heights and cell styles into the zip of XML parts that makes up a one-sheet
 * .xlsx file. writeXlsxPackage gathers the distinct styles into one sorted list and gives that
 * same list to stylesXml and sheetXml, because a cell names its style by its position there. Four
 * parts are constant text that refer to one another by name and id; the styles and the sheet are
 * generated in memory before they are added. A package that could not be finished is removed again
 * and reported as false.
 */
#include "record_viewer/xlsx_book/xlsx_package.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace dabrin {

namespace {

const QString kMain = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kRelations = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// XML cannot carry control characters or halves of surrogate pairs, even escaped.
QString xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid pair is copied whole and ++i steps over its low half. A lone half fails both
        // branches and is dropped, as is a control character other than tab, line feed and
        // carriage return.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (!c.isSurrogate() && (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
                   && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF) {
            out += c;
        }
    }
    return out;
}

// Accepts up to 15 digits before the point and 15 after it, without leading zeros, plus sign or
// exponent. "0.5" and "-12" match; "007", "1e5" and ".5" do not and stay text, so a code keeps its
// zeros.
bool isNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]{1,15})?$"));
    return number.match(text).hasMatch();
}

// The workbook program's colour numbers hold red in the low byte; the file wants ARGB.
QString argb(int color)
{
    // 0x112233 gives r = 0x33, g = 0x22, b = 0x11 and so "FF332211"; the leading FF is full
    // opacity. Each part is padded to two digits, or the value would lose its fixed width.
    const int r = color & 0xFF;
    const int g = (color >> 8) & 0xFF;
    const int b = (color >> 16) & 0xFF;
    return QStringLiteral("FF%1%2%3").arg(r, 2, 16, QLatin1Char('0')).arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

// A style whose font was never set has an empty name and falls back to Calibri. A given name ends
// up in an attribute, so it is filtered like cell text.
QString fontName(const XlsxWorkbook::CellStyle &style)
{
    return style.fontName.isEmpty() ? QStringLiteral("Calibri") : xmlText(style.fontName);
}

QByteArray fixedPart(const char *xml)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") + xml;
}

// Each part needs a content type: the relationship files get theirs by extension, the other three
// by an Override. Part names here must match the entry names in writeXlsxPackage, with a leading
// slash.
const char kContentTypes[] =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";
// A reader starts from this part to find the workbook, so its Target must follow if that entry is
// renamed.
const char kRootRelations[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
// The sheet's r:id is looked up in kWorkbookRelations, where rId1 must stay the worksheet.
const char kWorkbook[] =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
// Targets are relative to the xl folder, the place of the workbook part.
const char kWorkbookRelations[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

// Lets unique_ptr free the writer on every return, including the early one.
struct ArchiveClose {
    void operator()(archive *a) const { archive_write_free(a); }
};

// Adds one regular file to the zip. The size has to be set before the header is written.
// archive_write_data answers the number of bytes taken or a negative error, so anything but the
// full size counts as failure.
bool addEntry(archive *zip, const char *name, const QByteArray &bytes)
{
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), name);
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), bytes.size());
    if (archive_write_header(zip, entry.get()) != ARCHIVE_OK)
        return false;
    return archive_write_data(zip, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
}

} // namespace

// Column letters have no zero digit, hence the n - 1 in both steps: 28 gives 27 % 26 = 1, "B",
// then n = 27 / 26 = 1, "A", so "AB"; 26 gives "Z" and stops. Zero or less gives an empty name.
QString columnName(int column)
{
    QString name;
    for (int n = column; n > 0; n = (n - 1) / 26)
        name.prepend(QChar('A' + (n - 1) % 26));
    return name;
}

// Font i and cell format i are both written from styles[i], so the index sheetXml puts on a cell
// selects both. The format fixes the order of the sections: fonts, fills, borders, cellStyleXfs,
// cellXfs.
QByteArray stylesXml(const std::vector<XlsxWorkbook::CellStyle> &styles)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("styleSheet"));
    xml.writeDefaultNamespace(kMain);
    xml.writeStartElement(QStringLiteral("fonts"));
    xml.writeAttribute(QStringLiteral("count"), QString::number(styles.size()));
    for (const auto &style : styles) {
        xml.writeStartElement(QStringLiteral("font"));
        // Attributes written after writeEmptyElement still belong to that element, until the next
        // element or text is written.
        xml.writeEmptyElement(QStringLiteral("sz"));
        xml.writeAttribute(QStringLiteral("val"), QString::number(style.fontSize));
        // A negative colour means none was set; the element is left out and the reader's default
        // applies.
        if (style.fontColor >= 0) {
            xml.writeEmptyElement(QStringLiteral("color"));
            xml.writeAttribute(QStringLiteral("rgb"), argb(style.fontColor));
        }
        xml.writeEmptyElement(QStringLiteral("name"));
        xml.writeAttribute(QStringLiteral("val"), fontName(style));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // Spreadsheet programs reserve the first two fills for these patterns, so both are written
    // although every cell format uses fill 0.
    xml.writeStartElement(QStringLiteral("fills"));
    xml.writeAttribute(QStringLiteral("count"), QStringLiteral("2"));
    for (const char *pattern : {"none", "gray125"}) {
        xml.writeStartElement(QStringLiteral("fill"));
        xml.writeEmptyElement(QStringLiteral("patternFill"));
        xml.writeAttribute(QStringLiteral("patternType"), QString::fromLatin1(pattern));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("borders"));
    xml.writeAttribute(QStringLiteral("count"), QStringLiteral("2"));
    // Border 0 has empty sides and border 1 thin ones; borderId below picks between them by this
    // order.
    for (const bool thin : {false, true}) {
        xml.writeStartElement(QStringLiteral("border"));
        for (const char *side : {"left", "right", "top", "bottom"}) {
            if (!thin) {
                xml.writeEmptyElement(QString::fromLatin1(side));
                continue;
            }
            xml.writeStartElement(QString::fromLatin1(side));
            xml.writeAttribute(QStringLiteral("style"), QStringLiteral("thin"));
            xml.writeEmptyElement(QStringLiteral("color"));
            xml.writeAttribute(QStringLiteral("auto"), QStringLiteral("1"));
            xml.writeEndElement();
        }
        xml.writeEmptyElement(QStringLiteral("diagonal"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // The base format that xfId 0 of each cell format refers to.
    xml.writeStartElement(QStringLiteral("cellStyleXfs"));
    xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    xml.writeEmptyElement(QStringLiteral("xf"));
    xml.writeAttribute(QStringLiteral("numFmtId"), QStringLiteral("0"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("cellXfs"));
    xml.writeAttribute(QStringLiteral("count"), QString::number(styles.size()));
    for (size_t i = 0; i < styles.size(); ++i) {
        xml.writeStartElement(QStringLiteral("xf"));
        xml.writeAttribute(QStringLiteral("numFmtId"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("fontId"), QString::number(i));
        xml.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("borderId"), styles[i].border ? QStringLiteral("1") : QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
        // applyAlignment must be written before the child element opens, since it belongs to xf.
        if (styles[i].centred) {
            xml.writeAttribute(QStringLiteral("applyAlignment"), QStringLiteral("1"));
            xml.writeEmptyElement(QStringLiteral("alignment"));
            xml.writeAttribute(QStringLiteral("horizontal"), QStringLiteral("center"));
            xml.writeAttribute(QStringLiteral("vertical"), QStringLiteral("center"));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QByteArray sheetXml(const std::vector<SheetCell> &cells, const std::map<int, int> &rowHeights,
                    const std::vector<XlsxWorkbook::CellStyle> &styles)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("worksheet"));
    xml.writeDefaultNamespace(kMain);
    xml.writeStartElement(QStringLiteral("sheetData"));
    // Rows come from both sources, as a row may have a height and no cells. Cells in rows 1 and 3
    // with a height for row 2 give 1, 2, 3, each once and ascending as the format wants.
    std::vector<int> rows;
    for (const auto &c : cells)
        rows.push_back(c.row);
    for (const auto &[row, height] : rowHeights)
        rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    auto cell = cells.begin();
    for (const int row : rows) {
        xml.writeStartElement(QStringLiteral("row"));
        xml.writeAttribute(QStringLiteral("r"), QString::number(row));
        if (const auto h = rowHeights.find(row); h != rowHeights.end()) {
            xml.writeAttribute(QStringLiteral("ht"), QString::number(h->second));
            xml.writeAttribute(QStringLiteral("customHeight"), QStringLiteral("1"));
        }
        // One cursor runs through all cells, which is why they must be sorted by row: with rows 2,
        // 1 the cell of row 1 would be met after that row was closed and never be written.
        for (; cell != cells.end() && cell->row == row; ++cell) {
            xml.writeStartElement(QStringLiteral("c"));
            xml.writeAttribute(QStringLiteral("r"), columnName(cell->column) + QString::number(row));
            // The binary search needs the sorted list that also went to stylesXml, with the cell's
            // style in it; the offset is the style index.
            const auto s = std::lower_bound(styles.begin(), styles.end(), cell->style);
            xml.writeAttribute(QStringLiteral("s"), QString::number(s - styles.begin()));
            // A cell without a type attribute is numeric, so the text goes into v as it stands.
            // Other text is stored inline, which spares a shared strings part. An empty text
            // leaves a cell with its style alone, so its border still shows.
            if (isNumber(cell->text)) {
                xml.writeTextElement(QStringLiteral("v"), cell->text);
            } else if (!cell->text.isEmpty()) {
                xml.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                xml.writeStartElement(QStringLiteral("is"));
                xml.writeStartElement(QStringLiteral("t"));
                // Without this, leading and trailing spaces could be lost on reading.
                xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                xml.writeCharacters(xmlText(cell->text));
                xml.writeEndElement();
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

bool writeXlsxPackage(const QString &path, const std::vector<SheetCell> &cells, const std::map<int, int> &rowHeights)
{
    // Style 0 is the sheet's default; every other is one that a cell uses, in sorted order.
    std::vector<XlsxWorkbook::CellStyle> styles{XlsxWorkbook::CellStyle{}};
    for (const auto &c : cells)
        styles.push_back(c.style);
    // Sorting brings equal styles together for unique and gives the order that lower_bound in
    // sheetXml relies on.
    std::sort(styles.begin(), styles.end());
    styles.erase(std::unique(styles.begin(), styles.end()), styles.end());

    std::unique_ptr<archive, ArchiveClose> zip(archive_write_new());
    // libarchive takes a byte path, so the name is converted to the encoding of the file system.
    const QByteArray file = QFile::encodeName(path);
    if (archive_write_set_format_zip(zip.get()) != ARCHIVE_OK
        || archive_write_open_filename(zip.get(), file.constData()) != ARCHIVE_OK)
        return false;
    // The chain stops at the first entry that fails.
    const bool written = addEntry(zip.get(), "[Content_Types].xml", fixedPart(kContentTypes))
        && addEntry(zip.get(), "_rels/.rels", fixedPart(kRootRelations))
        && addEntry(zip.get(), "xl/workbook.xml", fixedPart(kWorkbook))
        && addEntry(zip.get(), "xl/_rels/workbook.xml.rels", fixedPart(kWorkbookRelations))
        && addEntry(zip.get(), "xl/styles.xml", stylesXml(styles))
        && addEntry(zip.get(), "xl/worksheets/sheet1.xml", sheetXml(cells, rowHeights, styles));
    // Closing writes the zip's directory, so the file is complete only if this succeeds too. It
    // also runs after a failed entry, so that the file is closed before it is removed.
    const bool closed = archive_write_close(zip.get()) == ARCHIVE_OK;
    if (!(written && closed))
        QFile::remove(path);
    return written && closed;
}

} // namespace dabrin
