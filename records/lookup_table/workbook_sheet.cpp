#include "records/lookup_table/workbook_sheet.h"

#include <QFile>

#include <freexl.h>

#include <cmath>
#include <memory>

namespace lookup {

QString Sheet::cell(uint32_t row, uint32_t column) const
{
    const auto r = rows.find(row);
    if (r == rows.end())
        return {};
    const auto c = r->second.find(column);
    return c == r->second.end() ? QString() : c->second;
}

QString numberText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qlonglong>(value));
    return QString::number(value, 'g', 15);
}

namespace {

struct XlsClose {
    void operator()(const void *handle) const { freexl_close(handle); }
};

QString xlsError(int code, Language language)
{
    return platform::zhEn(language, "不是可读的 .xls 工作簿 (freexl 错误 %1)", "not a readable .xls workbook (freexl error %1)").arg(code);
}

} // namespace

std::expected<Sheet, QString> readXlsSheet(const QString &path, Language language)
{
    const void *raw = nullptr;
    const QByteArray native = QFile::encodeName(path);
    const int opened = freexl_open(native.constData(), &raw);
    std::unique_ptr<const void, XlsClose> handle(raw);
    if (opened != FREEXL_OK)
        return std::unexpected(xlsError(opened, language));
    if (const int rc = freexl_select_active_worksheet(raw, 0); rc != FREEXL_OK)
        return std::unexpected(xlsError(rc, language));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (const int rc = freexl_worksheet_dimensions(raw, &rowCount, &columnCount); rc != FREEXL_OK)
        return std::unexpected(xlsError(rc, language));
    if (static_cast<uint64_t>(rowCount) * columnCount > kMaxCells)
        return std::unexpected(platform::zhEn(language, "工作表的单元格多于 %1 个", "the sheet has more than %1 cells").arg(kMaxCells));
    Sheet sheet;
    for (unsigned int r = 0; r < rowCount; ++r) {
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue value{};
            if (const int rc = freexl_get_cell_value(raw, r, c, &value); rc != FREEXL_OK)
                return std::unexpected(xlsError(rc, language));
            QString text;
            switch (value.type) {
            case FREEXL_CELL_INT:
                text = QString::number(value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = numberText(value.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(value.value.text_value);
                break;
            default:
                continue;
            }
            sheet.rows[r][c] = text;
        }
    }
    return sheet;
}

std::expected<Sheet, QString> readFirstSheet(const QString &path, Language language)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(platform::zhEn(language, "无法打开工作簿: %1", "the workbook cannot be opened: %1").arg(file.errorString()));
    if (file.size() > static_cast<qint64>(kMaxMemberBytes))
        return std::unexpected(platform::zhEn(language, "工作簿大于 %1 MiB", "the workbook is larger than %1 MiB").arg(kMaxMemberBytes >> 20));
    const QByteArray head = file.peek(8);
    // Compound-document files (BIFF .xls) and ZIP packages (.xlsx) start with these signatures.
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return readXlsSheet(path, language);
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04"))) {
        const QByteArray bytes = file.readAll();
        if (bytes.size() != file.size())
            return std::unexpected(platform::zhEn(language, "无法读取工作簿: %1", "the workbook cannot be read: %1").arg(file.errorString()));
        return readXlsxSheet(std::span(reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size())), language);
    }
    return std::unexpected(platform::zhEn(language, "不是 Excel 工作簿 (.xls 或 .xlsx)", "not an Excel workbook (.xls or .xlsx)"));
}

} // namespace lookup
