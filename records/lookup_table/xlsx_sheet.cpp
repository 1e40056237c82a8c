// The first sheet of an .xlsx package: its members unpacked by libarchive, the XML read with
// Qt's stream reader. Only what a table of texts and numbers needs is read.
#include "records/lookup_table/workbook_sheet.h"

#include <QHash>
#include <QXmlStreamReader>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <optional>
#include <vector>

namespace lookup {

namespace {

// Lets unique_ptr end the archive on each return path; archive_read_free also closes it when it is
// still open.
struct ArchiveFree {
    void operator()(archive *a) const { archive_read_free(a); }
};

using Members = QHash<QString, QByteArray>;

// Unpacks the XML and relationship members below xl/ into memory, keyed by their full name in the
// package, such as "xl/workbook.xml". The other members are passed over and do not count towards
// the limits: 64 MiB for one member and 128 MiB for those kept together.
std::expected<Members, QString> unpackXmlMembers(std::span<const uint8_t> bytes, Language language)
{
    std::unique_ptr<archive, ArchiveFree> a(archive_read_new());
    archive_read_support_format_zip(a.get());
    const auto libarchiveSays = [&a] { return QString::fromUtf8(archive_error_string(a.get())); };
    // libarchive reads from the caller's bytes without copying them, so they must outlive the
    // archive.
    if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
        return std::unexpected(
            platform::zhEn(language, "不是可读的 .xlsx 包: %1", "not a readable .xlsx package: %1").arg(libarchiveSays()));
    Members members;
    size_t total = 0;
    archive_entry *entry = nullptr;
    for (;;) {
        const int rc = archive_read_next_header(a.get(), &entry);
        if (rc == ARCHIVE_EOF)
            break;
        // A mere warning counts as damage as well, since the rows are to replace a whole table.
        if (rc != ARCHIVE_OK)
            return std::unexpected(
                platform::zhEn(language, ".xlsx 包已损坏: %1", "the .xlsx package is damaged: %1").arg(libarchiveSays()));
        // Copied into a QString because the entry belongs to the archive and is reused for the
        // next header.
        const QString name = QString::fromUtf8(archive_entry_pathname(entry));
        if (!name.startsWith(QLatin1String("xl/")) || !(name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels"))))
            continue;
        // Which of two members of one name a spreadsheet program reads is its own affair; the
        // rows of the other would replace the table without a word.
        if (members.contains(name))
            return std::unexpected(
                platform::zhEn(language, ".xlsx 包中有两个成员名为 %1", "the .xlsx package holds two members named %1").arg(name));
        QByteArray data;
        char buffer[16384];
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
            if (n < 0)
                return std::unexpected(
                    platform::zhEn(language, ".xlsx 包的成员 %1 已损坏: %2", "the .xlsx member %1 is damaged: %2").arg(name, libarchiveSays()));
            // Zero ends this member, not the package; the outer loop then asks for the next
            // header.
            if (n == 0)
                break;
            total += static_cast<size_t>(n);
            // Counts the bytes really unpacked, before they are appended, so the size a member
            // declares for itself plays no part.
            if (static_cast<size_t>(data.size()) + static_cast<size_t>(n) > kMaxMemberBytes || total > 2 * kMaxMemberBytes)
                return std::unexpected(
                    platform::zhEn(language, ".xlsx 包的成员 %1 解压后大于 %2 MiB", "the .xlsx member %1 unpacks to more than %2 MiB")
                        .arg(name)
                        .arg(kMaxMemberBytes >> 20));
            data.append(buffer, static_cast<qsizetype>(n));
        }
        members.insert(name, data);
    }
    return members;
}

// Call it while the reader still stands at its error, for the line number is the reader's current
// place.
QString xmlError(const QString &member, const QXmlStreamReader &xml, Language language)
{
    return platform::zhEn(language, "%1, 第 %2 行: %3", "%1, line %2: %3").arg(member).arg(xml.lineNumber()).arg(xml.errorString());
}

// The relationship id of the workbook's first sheet.
std::expected<QString, QString> firstSheetId(const QByteArray &workbook, Language language)
{
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("sheet"))
            continue;
        // The sheet element also has plain attributes, so the relationship id is known by its
        // local name together with a namespace. The prefix may then be any, not just "r". If the
        // first sheet has none, the import is refused rather than moved on to the second sheet.
        for (const QXmlStreamAttribute &attribute : xml.attributes())
            if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
                return attribute.value().toString();
        return std::unexpected(
            platform::zhEn(language, "xl/workbook.xml: 第一个工作表没有关系标识", "xl/workbook.xml: the first sheet has no relationship"));
    }
    // atEnd() is true after an error too, so broken XML and a workbook without sheets are told
    // apart here.
    if (xml.hasError())
        return std::unexpected(xmlError(QStringLiteral("xl/workbook.xml"), xml, language));
    return std::unexpected(platform::zhEn(language, "工作簿没有工作表", "the workbook has no sheet"));
}

// Goes from the workbook's first sheet to its relationship id and from there to the member's name.
// With id "rId1" and target "worksheets/sheet1.xml" the answer is "xl/worksheets/sheet1.xml", and
// a target "/xl/worksheets/sheet1.xml" gives the same. Whether such a member was unpacked is for
// the caller to look up.
std::expected<QString, QString> sheetMember(const Members &members, Language language)
{
    const auto workbook = members.constFind(QStringLiteral("xl/workbook.xml"));
    if (workbook == members.constEnd())
        return std::unexpected(platform::zhEn(language, ".xlsx 包中没有 xl/workbook.xml", "the .xlsx package has no xl/workbook.xml"));
    const auto id = firstSheetId(*workbook, language);
    if (!id)
        return std::unexpected(id.error());
    const auto rels = members.constFind(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (rels == members.constEnd())
        return std::unexpected(
            platform::zhEn(language, ".xlsx 包中没有 xl/_rels/workbook.xml.rels", "the .xlsx package has no xl/_rels/workbook.xml.rels"));
    QXmlStreamReader xml(*rels);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")
            && xml.attributes().value(QLatin1String("Id")) == *id) {
            const QString target = xml.attributes().value(QLatin1String("Target")).toString();
            // Targets are relative to xl/ unless they start at the package root.
            return target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    if (xml.hasError())
        return std::unexpected(xmlError(QStringLiteral("xl/_rels/workbook.xml.rels"), xml, language));
    return std::unexpected(platform::zhEn(language, "第一个工作表的关系 %1 不存在", "the first sheet's relationship %1 is missing").arg(*id));
}

// The text of the <t> elements below the current element, phonetic runs left out.
QString collectText(QXmlStreamReader &xml)
{
    QString text;
    // Counts the open elements, starting with the one the reader stands on, so the loop stops at
    // that element's end tag. Formatted text comes in several runs, which are joined: "70" and
    // "000" give "70000".
    int depth = 1;
    int phonetic = 0;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0) {
                // This call consumes the end tag of <t> as well, so the loop will not see it and
                // the level counted above must be taken back by hand.
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
        }
    }
    return text;
}

std::expected<std::vector<QString>, QString> sharedStrings(const Members &members, Language language)
{
    // Cells name a string by its position, so each <si> takes a place here, even one without text.
    std::vector<QString> strings;
    const auto found = members.constFind(QStringLiteral("xl/sharedStrings.xml"));
    // A package without this member is valid; its cells may hold just numbers or inline texts.
    if (found == members.constEnd())
        return strings;
    QXmlStreamReader xml(*found);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            if (strings.size() >= kMaxCells)
                return std::unexpected(
                    platform::zhEn(language, "xl/sharedStrings.xml 的字符串多于 %1 个", "xl/sharedStrings.xml holds more than %1 strings").arg(kMaxCells));
            strings.push_back(collectText(xml));
        }
    }
    // Also catches an error met inside collectText(), which stops there and returns the text so
    // far.
    if (xml.hasError())
        return std::unexpected(xmlError(QStringLiteral("xl/sharedStrings.xml"), xml, language));
    return strings;
}

// "BC12" -> column 54, row 11; nullopt for anything past the sheet's grid.
std::optional<std::pair<uint32_t, uint32_t>> cellPosition(QStringView ref)
{
    uint32_t column = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        const char16_t c = ref[i].toUpper().unicode();
        // A fourth letter is refused, which also keeps the sum below small.
        if (c < u'A' || c > u'Z' || i >= 3)
            return std::nullopt;
        // Letters are digits of base 26 that run from 1 to 26: "BC" gives 2, then 2 x 26 + 3 = 55,
        // and the return below makes it column 54 counted from 0.
        column = column * 26 + (c - u'A' + 1);
    }
    // Refuses a reference without letters or without digits, and columns past XFD, the 16384th.
    if (i == 0 || i == ref.size() || column > 16384)
        return std::nullopt;
    bool ok = false;
    const uint32_t row = ref.mid(i).toUInt(&ok);
    // Row 0 must be refused, since row - 1 would wrap to a huge number.
    if (!ok || row == 0 || row > 1048576)
        return std::nullopt;
    return std::pair(row - 1, column - 1);
}

// A cell as written in the XML, before cellText() decides by the type which of the two texts
// counts.
struct CellRead {
    // The attribute t; empty when the cell has none, which means a number.
    QString type;
    QString value;
    QString inlineText;
};

// Expects the reader on the start tag of <c> and leaves it on the matching end tag, so the
// caller's loop goes on with the next cell. The type is read first, because the attributes are
// gone once the reader moves.
CellRead readCell(QXmlStreamReader &xml)
{
    CellRead cell{xml.attributes().value(QLatin1String("t")).toString(), {}, {}};
    // <v> and <is> are consumed whole by their calls and leave the level alone; other children,
    // such as a formula's <f>, raise it and lower it again.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("v"))
                cell.value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (xml.name() == QLatin1String("is"))
                cell.inlineText = collectText(xml);
            else
                ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return cell;
}

std::expected<QString, QString> cellText(const CellRead &cell, const std::vector<QString> &strings, Language language)
{
    if (cell.type == QLatin1String("s")) {
        bool ok = false;
        // A negative or unreadable index fails the conversion, and one equal to the number of
        // strings is already out of range.
        const qulonglong index = cell.value.trimmed().toULongLong(&ok);
        if (!ok || index >= strings.size())
            return std::unexpected(
                platform::zhEn(language, "单元格引用的共享字符串 %1 不存在", "a cell names shared string %1, which does not exist").arg(cell.value));
        return strings[index];
    }
    if (cell.type == QLatin1String("inlineStr"))
        return cell.inlineText;
    if (cell.type == QLatin1String("b"))
        return cell.value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (cell.type.isEmpty() || cell.type == QLatin1String("n")) {
        bool ok = false;
        const double number = cell.value.trimmed().toDouble(&ok);
        // A number is written anew, so "12.0" and "1.2E1" both become "12"; an empty value is no
        // number and stays empty. The cell's style is not looked at, so a number shown as a date
        // arrives as the bare number.
        return ok ? numberText(number) : cell.value;
    }
    return cell.value;   // "str" (a formula's text), "e" (an error code), "d" (an ISO date)
}

} // namespace

// Works in a fixed order: unpack, find the sheet's member, load the shared strings, then walk the
// cells, which refer to those strings by index. Any failure returns its reason and drops what was
// read so far.
std::expected<Sheet, QString> readXlsxSheet(std::span<const uint8_t> bytes, Language language)
{
    const auto members = unpackXmlMembers(bytes, language);
    if (!members)
        return std::unexpected(members.error());
    const auto path = sheetMember(*members, language);
    if (!path)
        return std::unexpected(path.error());
    const auto sheetXml = members->constFind(*path);
    if (sheetXml == members->constEnd())
        return std::unexpected(platform::zhEn(language, ".xlsx 包中没有 %1", "the .xlsx package has no %1").arg(*path));
    const auto strings = sharedStrings(*members, language);
    if (!strings)
        return std::unexpected(strings.error());

    Sheet sheet;
    size_t cells = 0;
    QXmlStreamReader xml(*sheetXml);
    // Both positions are signed and start one before the grid, so that a first row or cell without
    // a reference lands on 0.
    int64_t row = -1;
    int64_t column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const uint32_t r = xml.attributes().value(QLatin1String("r")).toUInt(&ok);
            // A row without its number follows the one before.
            row = ok && r > 0 && r <= 1048576 ? r - 1 : row + 1;
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            const QStringView ref = xml.attributes().value(QLatin1String("r"));
            if (!ref.isEmpty()) {
                const auto position = cellPosition(ref);
                if (!position)
                    return std::unexpected(
                        platform::zhEn(language, "%1: 单元格引用 %2 超出工作表", "%1: cell reference %2 is outside the sheet").arg(*path, ref.toString()));
                // The cell's own reference overrides the number of its row and moves the running
                // position: after "C5", a cell without a reference is D5.
                row = position->first;
                column = position->second;
            } else {
                // A cell met before any row counts as lying in row 0.
                row = std::max<int64_t>(row, 0);
                ++column;
            }
            // Positions reached by counting on have passed no check yet. After this one both fit
            // the grid, so the narrowing casts below lose nothing.
            if (row > 1048575 || column > 16383)
                return std::unexpected(platform::zhEn(language, "%1: 有单元格超出工作表", "%1: a cell lies outside the sheet").arg(*path));
            const CellRead cell = readCell(xml);
            const auto text = cellText(cell, *strings, language);
            if (!text)
                return std::unexpected(QStringLiteral("%1: %2").arg(*path, text.error()));
            // Blank and repeated cells count too, so the limit bounds the work as well as the
            // memory.
            if (++cells > kMaxCells)
                return std::unexpected(platform::zhEn(language, "工作表的单元格多于 %1 个", "the sheet has more than %1 cells").arg(kMaxCells));
            // A blank cell is stored as an empty text, which Sheet::cell() answers just like a
            // gap; for a position given twice the later cell stays.
            sheet.rows[static_cast<uint32_t>(row)][static_cast<uint32_t>(column)] = *text;
        }
    }
    // Broken XML refuses the sheet even when many cells were read, so that part of a workbook does
    // not pass for the whole.
    if (xml.hasError())
        return std::unexpected(xmlError(*path, xml, language));
    return sheet;
}

} // namespace lookup
