// The file behind a notepad element: "BW_" + memo number + ".Txt" in the run folder, UTF-16 with
// its byte-order mark when written, and the stamp that tells the refresh pass it has changed.
#pragma once

#include "platform/interface_language.h"

#include <QByteArray>
#include <QString>

#include <expected>

namespace notepad {

// More than any notepad holds (9000 characters as UTF-16 with its mark is 18,002 bytes); a
// larger file is not loaded.
inline constexpr qint64 kMaxFileBytes = 1 << 20;

inline constexpr char kNoFileStamp[] = "NotFileExists";

QString NotepadFilePath(const QString &runFolder, int memo);

// UTF-16 little-endian after FF FE, big-endian after FE FF, otherwise the system code page.
QString DecodeNotepadText(const QByteArray &bytes);
// FF FE, then the text as UTF-16 little-endian.
QByteArray EncodeNotepadText(const QString &text);

// The file's last-write time as text, to the millisecond so that a file replaced within the
// second of the last load is still seen; kNoFileStamp for a missing file.
QString NotepadStamp(const QString &path);

struct FileFault {
    QString text;
};

// The fault names the file and says why in the language given.
std::expected<QString, FileFault> LoadNotepadFile(const QString &path, platform::Language language);
std::expected<void, FileFault> SaveNotepadFile(const QString &path, const QString &text);
// The bytes written whole or not at all: a failed save keeps what the file had.
std::expected<void, FileFault> SaveWholeFile(const QString &path, const QByteArray &bytes);

} // namespace notepad
