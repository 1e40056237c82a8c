// The offered files as every downloading session reads them: one read-only copy of each in memory,
// shared by all sessions that download it, read again only when the file on disk was replaced or
// changed.
#pragma once

#include "comm_server/server_core/guarded.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>

namespace merlo {

class SharedFiles {
public:
    // The file's bytes, or empty when it cannot be read or is larger than the limit. The bytes are
    // implicitly shared: a session holds the copy as long as its download needs it.
    QByteArray bytes(const QString &path, qint64 limit);

private:
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const Identity &) const = default;
    };
    struct Entry {
        Identity identity;
        QByteArray bytes;
    };
    Guarded<std::map<QString, Entry>> files_;
};

} // namespace merlo
