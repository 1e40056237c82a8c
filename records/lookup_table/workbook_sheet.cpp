/*
 * Tells the two kinds of workbook apart by their first bytes and brings either to a Sheet. A
 * compound document goes to a child process, which reads it with freexl and prints the cells as
 * encodeSheet() lays them out; readXlsSheet() gathers that output and decodeSheet() rebuilds the
 * Sheet. A ZIP package is read in this process by readXlsxSheet(). Writer and reader of the byte
 * form hold to the same limits and layout, so the two functions must change together.
 */
#include "records/lookup_table/workbook_sheet.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <freexl.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace lookup {

// Uses find() because operator[] would insert the missing row or column, which a const Sheet does
// not allow.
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
    // Below 1e15 a whole double converts to a 64-bit integer exactly, so 70000.0 gives "70000".
    // Infinity and NaN must not reach that cast, and 1e15 itself falls through and reads "1e+15".
    // Fifteen digits also hide binary rounding: 0.1 + 0.2 gives "0.3".
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qlonglong>(value));
    return QString::number(value, 'g', 15);
}

namespace {

struct XlsClose {
    void operator()(const void *handle) const { freexl_close(handle); }
};

} // namespace

std::expected<Sheet, QString> readXlsSheetHere(const QString &path, Language language)
{
    const void *raw = nullptr;
    const QByteArray native = QFile::encodeName(path);
    const int opened = freexl_open(native.constData(), &raw);
    // Takes ownership before the result is looked at, so that each return below closes the
    // workbook; raw stays a borrowed copy for the calls.
    std::unique_ptr<const void, XlsClose> handle(raw);
    if (opened != FREEXL_OK)
        return std::unexpected(freexlReason(opened, language));
    // Success without a handle is possible (see kFreexlMaxStrings), and the calls below need a
    // real one.
    if (raw == nullptr)
        return std::unexpected(xlsNotOpenedReason(language));
    // Index 0 is the first sheet, whichever one was on view when the workbook was saved.
    if (const int rc = freexl_select_active_worksheet(raw, 0); rc != FREEXL_OK)
        return std::unexpected(freexlReason(rc, language));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (const int rc = freexl_worksheet_dimensions(raw, &rowCount, &columnCount); rc != FREEXL_OK)
        return std::unexpected(freexlReason(rc, language));
    // Widened first because a 32-bit product can wrap: 100000 x 42950 would become 32704 and pass.
    // This counts the whole declared area, blank cells included.
    if (static_cast<uint64_t>(rowCount) * columnCount > kMaxCells)
        return std::unexpected(platform::zhEn(language, "工作表的单元格多于 %1 个", "the sheet has more than %1 cells").arg(kMaxCells));
    Sheet sheet;
    for (unsigned int r = 0; r < rowCount; ++r) {
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue value{};
            if (const int rc = freexl_get_cell_value(raw, r, c, &value); rc != FREEXL_OK)
                return std::unexpected(freexlReason(rc, language));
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
                // fromUtf8 copies the text, so the Sheet does not depend on the handle, which
                // closes on return.
                text = QString::fromUtf8(value.value.text_value);
                break;
            default:
                // Continues the column loop, not just the switch, so a blank cell gets no entry
                // and stays a gap.
                continue;
            }
            sheet.rows[r][c] = text;
        }
    }
    return sheet;
}

namespace {

// Lowest byte first on any machine: 300 goes out as 2C 01 00 00.
void putWord(QByteArray &out, uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
    out.append(bytes, 4);
}

// The caller makes sure that four bytes remain from at on. Each byte is widened before its shift,
// since a high byte shifted by 24 as an int would run into the sign bit.
uint32_t wordAt(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8
        | static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

QString tooMuchText(Language language)
{
    return platform::zhEn(language, "工作表的文字多于 %1 MiB", "the sheet holds more than %1 MiB of text").arg(kMaxSheetBytes >> 20);
}

// Must equal the status that the reader program's main returns for a refusal.
constexpr int kReaderRefused = 2;

} // namespace

// Works cell by cell in row and column order; a cell holding "ID" takes 12 + 2 = 14 bytes. Both
// limits are checked before anything is appended, so the output does not grow past them, and a
// Sheet without cells gives no bytes at all.
std::expected<QByteArray, QString> encodeSheet(const Sheet &sheet, Language language)
{
    QByteArray out;
    size_t cells = 0;
    for (const auto &[row, columns] : sheet.rows) {
        for (const auto &[column, text] : columns) {
            const QByteArray utf8 = text.toUtf8();
            if (++cells > kMaxCells)
                return std::unexpected(platform::zhEn(language, "工作表的单元格多于 %1 个", "the sheet has more than %1 cells").arg(kMaxCells));
            if (static_cast<size_t>(out.size()) + 12 + static_cast<size_t>(utf8.size()) > kMaxSheetBytes)
                return std::unexpected(tooMuchText(language));
            putWord(out, row);
            putWord(out, column);
            putWord(out, static_cast<uint32_t>(utf8.size()));
            out.append(utf8);
        }
    }
    return out;
}

// Inverse of encodeSheet(). Empty input gives an empty Sheet; should a position come twice, the
// later text replaces the earlier, though both count towards the limit.
std::expected<Sheet, QString> decodeSheet(std::span<const uint8_t> bytes, Language language)
{
    const auto broken = [language] {
        return std::unexpected(platform::zhEn(language, ".xls 读取程序的回答不完整", "the .xls reader's answer is cut short"));
    };
    if (bytes.size() > kMaxSheetBytes)
        return std::unexpected(tooMuchText(language));
    Sheet sheet;
    size_t cells = 0;
    for (size_t at = 0; at < bytes.size();) {
        if (bytes.size() - at < 12)
            return broken();
        const uint32_t row = wordAt(bytes, at);
        const uint32_t column = wordAt(bytes, at + 4);
        const uint32_t length = wordAt(bytes, at + 8);
        at += 12;
        // The length comes from the input, so it is held against what is left. at does not pass
        // the end, so the subtraction cannot wrap.
        if (length > bytes.size() - at)
            return broken();
        if (++cells > kMaxCells)
            return std::unexpected(platform::zhEn(language, "工作表的单元格多于 %1 个", "the sheet has more than %1 cells").arg(kMaxCells));
        sheet.rows[row][column] = QString::fromUtf8(reinterpret_cast<const char *>(bytes.data() + at), static_cast<qsizetype>(length));
        at += length;
    }
    return sheet;
}

QString xlsReaderProgram()
{
    // The running program's own folder, also where no QCoreApplication was made.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath() + QStringLiteral("/xls_reader");
}

// freexl reads a sheet of two million cells in a few seconds; one that runs on for 30 s has
// stopped working, and the operator waits on it.
std::expected<Sheet, QString> readXlsSheet(const QString &path, Language language, const QString &reader, std::stop_token stop,
                                           std::chrono::milliseconds deadline)
{
    QProcess process;
    process.setProgram(reader.isEmpty() ? xlsReaderProgram() : reader);
    // Passed as a list without a shell, so blanks in the path need no quoting; the reader insists
    // on exactly these two arguments.
    process.setArguments({path, language == Language::Chinese ? QStringLiteral("zh") : QStringLiteral("en")});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(10'000))
        return std::unexpected(platform::zhEn(language, "无法启动 .xls 读取程序 %1: %2", "the .xls reader %1 cannot be started: %2")
                                   .arg(process.program(), process.errorString()));
    // Counts from here, so the wait for the start is not part of the deadline.
    const QDeadlineTimer until(deadline);
    QByteArray out;
    // Kills first and then waits, so that the process has normally gone before the QProcess is
    // destroyed.
    const auto end = [&process](QString why) {
        process.kill();
        process.waitForFinished(5'000);
        return std::unexpected(std::move(why));
    };
    while (process.state() != QProcess::NotRunning) {
        // The short wait lets a stop or the deadline be noticed within about 100 ms even while the
        // reader prints nothing.
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
        if (static_cast<size_t>(out.size()) > kMaxSheetBytes)
            return end(tooMuchText(language));
        if (stop.stop_requested())
            return end(platform::zhEn(language, "导入已停止", "the import was stopped"));
        // The state is asked again because the reader may have ended during this turn; its answer
        // is then kept although the time is up.
        if (until.hasExpired() && process.state() != QProcess::NotRunning)
            return end(platform::zhEn(language, ".xls 读取程序在 %1 秒内没有读完", "the .xls reader did not finish within %1 s")
                           .arg(static_cast<double>(deadline.count()) / 1000));
    }
    process.waitForFinished(5'000);
    // Fetches what arrived between the last read and the exit. The size is not checked again here,
    // as decodeSheet() does it.
    out += process.readAllStandardOutput();
    // Comes before the exit code, which has no meaning after a crash.
    if (process.exitStatus() == QProcess::CrashExit)
        return std::unexpected(platform::zhEn(language, "不是可读的 .xls 工作簿 (读取程序在这个文件上停止了)",
                                              "not a readable .xls workbook (the reader stopped on this file)"));
    // Status 2 is the reader's refusal, with its reason; any other status is a reader that broke.
    if (process.exitCode() == kReaderRefused) {
        // At most 4096 bytes of the reason are taken; a refusal without words falls through to the
        // general message with status 2.
        const QString said = QString::fromUtf8(process.readAllStandardError().left(4096)).trimmed();
        if (!said.isEmpty())
            return std::unexpected(said);
    }
    if (process.exitCode() != 0)
        return std::unexpected(platform::zhEn(language, ".xls 读取程序以状态 %1 结束", "the .xls reader ended with status %1").arg(process.exitCode()));
    return decodeSheet(std::span(reinterpret_cast<const uint8_t *>(out.constData()), static_cast<size_t>(out.size())), language);
}

std::expected<Sheet, QString> readFirstSheet(const QString &path, Language language, std::stop_token stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(platform::zhEn(language, "无法打开工作簿: %1", "the workbook cannot be opened: %1").arg(file.errorString()));
    if (file.size() > static_cast<qint64>(kMaxMemberBytes))
        return std::unexpected(platform::zhEn(language, "工作簿大于 %1 MiB", "the workbook is larger than %1 MiB").arg(kMaxMemberBytes >> 20));
    // peek leaves the position at the start, so readAll() below still gets the signature along
    // with the rest.
    const QByteArray head = file.peek(8);
    // Compound-document files (BIFF .xls) and ZIP packages (.xlsx) start with these signatures.
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return readXlsSheet(path, language, {}, std::move(stop));
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04"))) {
        const QByteArray bytes = file.readAll();
        // A short read would otherwise show up later as a damaged package; here it is reported as
        // the read error it is.
        if (bytes.size() != file.size())
            return std::unexpected(platform::zhEn(language, "无法读取工作簿: %1", "the workbook cannot be read: %1").arg(file.errorString()));
        return readXlsxSheet(std::span(reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size())), language);
    }
    return std::unexpected(platform::zhEn(language, "不是 Excel 工作簿 (.xls 或 .xlsx)", "not an Excel workbook (.xls or .xlsx)"));
}

} // namespace lookup
