// Reading a project member whole, never more than its limit.
#pragma once

#include "platform/interface_language.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <string>

namespace project {

struct FileError {
    enum Kind { Unreadable, TooLarge } kind;
    std::string text;
};

// The whole file when it holds at most maxBytes bytes. A larger file is refused without being
// read, also one that grows while it is read. The text says why in the language given.
std::expected<QByteArray, FileError> ReadWholeFile(const QString &path, qint64 maxBytes, platform::Language language);

} // namespace project
