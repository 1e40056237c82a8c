#include "platform/bounded_read.h"

#include <QIODevice>

#include <algorithm>

namespace platform {

namespace {

// A file that grew since it was measured is read on in steps of at least this much.
constexpr qint64 kMinGrowth = 64 * 1024;

} // namespace

std::optional<QByteArray> readAtMost(QIODevice &device, qint64 expected, qint64 limit)
{
    const qint64 most = std::max<qint64>(limit, 0) + 1;
    // One more than expected, so that the read that finds the end needs no second buffer.
    QByteArray bytes(static_cast<qsizetype>(std::clamp<qint64>(expected + 1, 1, most)), Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got >= most)
                break;
            bytes.resize(static_cast<qsizetype>(std::min(most, got + std::max(got, kMinGrowth))));
        }
        const qint64 n = device.read(bytes.data() + got, bytes.size() - got);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(static_cast<qsizetype>(got));
    return bytes;
}

} // namespace platform
