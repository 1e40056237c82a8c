// The text of an .rtf file the operator loads into a notepad: its paragraphs and the bold,
// italic and underlined runs, without the markup. Only what a notepad shows is kept.
#pragma once

#include "screen_runtime/notepad/notepad_file.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <expected>
#include <vector>

namespace notepad {

struct RtfRun {
    QString text;          // line breaks as "\n"
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const RtfRun &) const = default;
};

struct RtfFault {
    size_t offset;         // where in the file
    QString text;
};

// Groups nest at most this deep; a deeper file is refused rather than followed.
inline constexpr int kMaxRtfDepth = 200;

// Text bytes and \'hh escapes are in the system code page, \uN characters in UTF-16. The fault
// says why in the language given.
std::expected<std::vector<RtfRun>, RtfFault> ReadRtfText(const QByteArray &bytes, platform::Language language);

// The file read as ReadRtfText reads it, at most kMaxFileBytes; the fault names the file.
std::expected<std::vector<RtfRun>, FileFault> LoadRtfFile(const QString &path, platform::Language language);

// A file name that the load command reads as rich text.
bool IsRtfFileName(const QString &name);

// The runs as rich text that ReadRtfText reads back the same: each run a group with its styles,
// line breaks as paragraphs, and every character beyond ASCII as \uN so that no code page stands
// between the writer and the reader.
QByteArray WriteRtfText(const std::vector<RtfRun> &runs);

// Written whole or not at all; the fault names the file.
std::expected<void, FileFault> SaveRtfFile(const QString &path, const std::vector<RtfRun> &runs);

} // namespace notepad
