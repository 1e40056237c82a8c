// Settings and databases that must be plain files: a link planted at the name is not followed, and
// a FIFO or device there never blocks the program that opens it.
#pragma once

#include <QString>

namespace platform {

enum class PlainFile { Missing, Regular, NotRegular };

// What lies at the name itself, a link never followed: a link, a FIFO, a device or a folder is
// NotRegular.
PlainFile plainFileAt(const QString &path);

// The file opened for reading without following a link and without blocking on a FIFO; -1 when it
// is missing, is no regular file or cannot be read (state says Missing, NotRegular or Regular).
int openPlainFileForReading(const QString &path, PlainFile *state = nullptr);

} // namespace platform
