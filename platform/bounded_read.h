// Reading a file whole without ever holding more than a limit: the buffer grows with what the file
// gives, never to the limit at once.
#pragma once

#include <QByteArray>

#include <optional>

class QIODevice;

namespace platform {

// What the device holds from its position to its end, at most limit + 1 bytes, so that the caller
// sees a file past the limit; empty when a read failed. expected (the size the file system gave)
// sizes the first buffer: asked for the limit itself, the read would take that much memory for a
// file of a few bytes, and keep it as the bytes' capacity for as long as they are held.
std::optional<QByteArray> readAtMost(QIODevice &device, qint64 expected, qint64 limit);

} // namespace platform
