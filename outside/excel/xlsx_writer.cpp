// The .xlsx members of one worksheet, zipped with libarchive into memory.
#include "outside/excel/excel.h"

#include <archive.h>
#include <archive_entry.h>

#include <QRegularExpression>

#include <set>
#include <string>

namespace outside::excel {

namespace {

// XML 1.0 cannot hold most control characters, nor a lone surrogate: they are left out.
QString xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        if (c.isSurrogate() || (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') ||
            c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            continue;
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString argb(int32_t color)
{
    const auto v = static_cast<uint32_t>(color);
    return QStringLiteral("FF%1%2%3")
        .arg(v & 0xFF, 2, 16, QChar(u'0'))
        .arg(v >> 8 & 0xFF, 2, 16, QChar(u'0'))
        .arg(v >> 16 & 0xFF, 2, 16, QChar(u'0'))
        .toUpper();
}

QString alignmentName(int value)
{
    switch (value) {
    case xlCenter: return QStringLiteral("center");
    case -4131: return QStringLiteral("left");
    case -4152: return QStringLiteral("right");
    case -4160: return QStringLiteral("top");
    case -4107: return QStringLiteral("bottom");
    default: return {};
    }
}

QString reference(int row, int column)
{
    return columnName(column) + QString::number(row);
}

// Excel takes a text assigned to a cell that reads as a decimal number as that number. One with
// leading zeros ("0004") stays a text, so that no digits the text showed are lost.
bool isNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]{1,15})?$"));
    return number.match(text).hasMatch();
}

struct Styles {
    std::map<CellFormat, int> formats{{CellFormat{}, 0}};
    int of(const CellFormat &format) { return formats.try_emplace(format, static_cast<int>(formats.size())).first->second; }
};

QString fontXml(const CellFormat &f)
{
    QString xml = QStringLiteral("<font>");
    if (f.bold.value_or(false))
        xml += QStringLiteral("<b/>");
    xml += QStringLiteral("<sz val=\"%1\"/>").arg(f.fontSize.value_or(11));
    if (f.fontColor)
        xml += QStringLiteral("<color rgb=\"%1\"/>").arg(argb(*f.fontColor));
    xml += QStringLiteral("<name val=\"%1\"/></font>").arg(xmlText(f.fontName.value_or(QStringLiteral("Calibri"))));
    return xml;
}

QString xfXml(const CellFormat &f, int index)
{
    QString xml = QStringLiteral("<xf numFmtId=\"0\" fontId=\"%1\" fillId=\"0\" borderId=\"%2\" applyFont=\"1\"")
                      .arg(index)
                      .arg(f.framed ? 1 : 0);
    const QString h = alignmentName(f.horizontal.value_or(0)), v = alignmentName(f.vertical.value_or(0));
    if (h.isEmpty() && v.isEmpty())
        return xml + QStringLiteral("/>");
    xml += QStringLiteral(" applyAlignment=\"1\"><alignment");
    if (!h.isEmpty())
        xml += QStringLiteral(" horizontal=\"%1\"").arg(h);
    if (!v.isEmpty())
        xml += QStringLiteral(" vertical=\"%1\"").arg(v);
    return xml + QStringLiteral("/></xf>");
}

QString stylesXml(const Styles &styles)
{
    std::vector<const CellFormat *> ordered(styles.formats.size());
    for (const auto &[format, index] : styles.formats)
        ordered[static_cast<size_t>(index)] = &format;
    QString fonts, xfs;
    for (size_t i = 0; i < ordered.size(); ++i) {
        fonts += fontXml(*ordered[i]);
        xfs += xfXml(*ordered[i], static_cast<int>(i));
    }
    const QString side = QStringLiteral("<%1 style=\"thin\"><color auto=\"1\"/></%1>");
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          "<fonts count=\"%1\">%2</fonts>"
                          "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
                          "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
                          "<borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
                          "<border>%3%4%5%6<diagonal/></border></borders>"
                          "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                          "<cellXfs count=\"%1\">%7</cellXfs></styleSheet>")
        .arg(ordered.size())
        .arg(fonts, side.arg(QStringLiteral("left")), side.arg(QStringLiteral("right")),
             side.arg(QStringLiteral("top")), side.arg(QStringLiteral("bottom")), xfs);
}

QString cellXml(int row, int column, const Cell &cell, Styles &styles)
{
    const QString head = QStringLiteral("<c r=\"%1\" s=\"%2\"").arg(reference(row, column)).arg(styles.of(cell.format));
    if (cell.value.isEmpty())
        return head + QStringLiteral("/>");
    if (isNumber(cell.value))
        return head + QStringLiteral("><v>%1</v></c>").arg(cell.value);
    return head + QStringLiteral(" t=\"inlineStr\"><is><t xml:space=\"preserve\">%1</t></is></c>").arg(xmlText(cell.value));
}

QString sheetXml(const Worksheet &sheet, Styles &styles)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                 "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    if (!sheet.columnWidths().empty()) {
        xml += QStringLiteral("<cols>");
        for (const auto &[column, width] : sheet.columnWidths())
            xml += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>").arg(column).arg(width);
        xml += QStringLiteral("</cols>");
    }
    xml += QStringLiteral("<sheetData>");
    // A row keeps its height also when no cell of it was touched.
    std::set<int> rows;
    for (const auto &[place, cell] : sheet.cells())
        rows.insert(place.first);
    for (const auto &[row, height] : sheet.rowHeights())
        rows.insert(row);
    auto cell = sheet.cells().begin();
    for (const int row : rows) {
        xml += QStringLiteral("<row r=\"%1\"").arg(row);
        const auto height = sheet.rowHeights().find(row);
        if (height != sheet.rowHeights().end())
            xml += QStringLiteral(" ht=\"%1\" customHeight=\"1\"").arg(height->second);
        xml += QStringLiteral(">");
        for (; cell != sheet.cells().end() && cell->first.first == row; ++cell)
            xml += cellXml(row, cell->first.second, cell->second, styles);
        xml += QStringLiteral("</row>");
    }
    xml += QStringLiteral("</sheetData>");
    if (!sheet.merges().empty()) {
        xml += QStringLiteral("<mergeCells count=\"%1\">").arg(sheet.merges().size());
        for (const CellRange &r : sheet.merges())
            xml += QStringLiteral("<mergeCell ref=\"%1:%2\"/>")
                       .arg(reference(r.firstRow, r.firstColumn), reference(r.lastRow, r.lastColumn));
        xml += QStringLiteral("</mergeCells>");
    }
    return xml + QStringLiteral("</worksheet>");
}

const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";
const char kRootRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
    "</Relationships>";
const char kWorkbook[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char kWorkbookRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "</Relationships>";

la_ssize_t appendBytes(struct archive *, void *out, const void *data, size_t size)
{
    auto *bytes = static_cast<std::vector<uint8_t> *>(out);
    const auto *begin = static_cast<const uint8_t *>(data);
    bytes->insert(bytes->end(), begin, begin + size);
    return static_cast<la_ssize_t>(size);
}

bool addMember(struct archive *zip, const char *name, const QByteArray &bytes)
{
    struct archive_entry *entry = archive_entry_new();
    archive_entry_set_pathname(entry, name);
    archive_entry_set_size(entry, bytes.size());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    bool ok = archive_write_header(zip, entry) == ARCHIVE_OK;
    ok = ok && archive_write_data(zip, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    archive_entry_free(entry);
    return ok;
}

} // namespace

std::optional<std::vector<uint8_t>> xlsxBytes(const Worksheet &sheet)
{
    Styles styles;
    const QByteArray sheetXmlBytes = sheetXml(sheet, styles).toUtf8();
    const std::pair<const char *, QByteArray> members[] = {
        {"[Content_Types].xml", QByteArray(kContentTypes)},
        {"_rels/.rels", QByteArray(kRootRels)},
        {"xl/workbook.xml", QByteArray(kWorkbook)},
        {"xl/_rels/workbook.xml.rels", QByteArray(kWorkbookRels)},
        {"xl/styles.xml", stylesXml(styles).toUtf8()},
        {"xl/worksheets/sheet1.xml", sheetXmlBytes},
    };
    std::vector<uint8_t> bytes;
    struct archive *zip = archive_write_new();
    bool ok = archive_write_set_format_zip(zip) == ARCHIVE_OK &&
              archive_write_open(zip, &bytes, nullptr, appendBytes, nullptr) == ARCHIVE_OK;
    for (const auto &[name, content] : members)
        ok = ok && addMember(zip, name, content);
    ok = archive_write_close(zip) == ARCHIVE_OK && ok;
    archive_write_free(zip);
    if (!ok)
        return std::nullopt;
    return bytes;
}

} // namespace outside::excel
