/*
 * Moves notepad text between QString and files, and reports when a file was last written. Loading
 * is a bounded read followed by decoding by the leading mark; saving encodes first and then hands
 * the bytes to the whole-file writer. Nothing is shared between calls, and failures come back as
 * text that starts with the path.
 */
#include "screen_runtime/notepad/notepad_file.h"

#include "platform/code_page.h"
#include "records/record_buffers/buffer_readers.h"
#include "shell/archive/member_lookup.h"
#include "shell/loading/bounded_file.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <chrono>

namespace notepad {

namespace {

// The caller has already matched the two-byte mark, which is skipped here. The division drops an
// odd last byte: 7 bytes give (7 - 2) / 2 = 2 units. Little-endian 2D 4E becomes 0x4E2D.
QString fromUtf16(const QByteArray &bytes, bool bigEndian)
{
    QString text;
    const qsizetype units = (bytes.size() - 2) / 2;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const auto a = static_cast<uint8_t>(bytes[2 + 2 * i]);
        const auto b = static_cast<uint8_t>(bytes[3 + 2 * i]);
        text.append(QChar(static_cast<char16_t>(bigEndian ? a << 8 | b : b << 8 | a)));
    }
    return text;
}

} // namespace

QString NotepadFilePath(const QString &runFolder, int memo)
{
    return shell::MemberPath(runFolder, QStringLiteral("BW_") + QString::number(memo) + QStringLiteral(".Txt"));
}

QString DecodeNotepadText(const QByteArray &bytes)
{
    // A file holding just a mark decodes to an empty text.
    if (bytes.startsWith("\xFF\xFE"))
        return fromUtf16(bytes, false);
    if (bytes.startsWith("\xFE\xFF"))
        return fromUtf16(bytes, true);
    return platform::fromCodePage(bytes);
}

QByteArray EncodeNotepadText(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + 2 * text.size());
    // Works by UTF-16 units, so a surrogate pair passes through as two units, low byte first in
    // each.
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        bytes.append(static_cast<char>(unit & 0xFF));
        bytes.append(static_cast<char>(unit >> 8));
    }
    return bytes;
}

QString NotepadStamp(const QString &path)
{
    const auto written = records::GetFileWriteTime(QFile::encodeName(path).toStdString());
    if (!written)
        return QString::fromLatin1(kNoFileStamp);
    const auto since = std::chrono::file_clock::to_sys(*written).time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // Shown in local time; milliseconds are the finest difference two stamps can show.
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

std::expected<QString, FileFault> LoadNotepadFile(const QString &path, platform::Language language)
{
    auto bytes = project::ReadWholeFile(path, kMaxFileBytes, language);
    if (!bytes)
        return std::unexpected(FileFault{path + QStringLiteral(": ") + QString::fromStdString(bytes.error().text)});
    return DecodeNotepadText(*bytes);
}

std::expected<void, FileFault> SaveNotepadFile(const QString &path, const QString &text)
{
    return SaveWholeFile(path, EncodeNotepadText(text));
}

std::expected<void, FileFault> SaveWholeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place of the target in commit(), so
    // leaving before that keeps the old contents.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(FileFault{path + QStringLiteral(": ") + file.errorString()});
    // The result need not be tested here: a failed write is remembered and makes commit() fail.
    file.write(bytes);
    if (!file.commit())
        return std::unexpected(FileFault{path + QStringLiteral(": ") + file.errorString()});
    return {};
}

} // namespace notepad
