// Record buffer contents for the benchmarks: records whose time and values all differ, as a
// buffer that has run for a day holds them.
#pragma once

#include "records/record_file/record_format.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace bench_support {

// count records, without the header record.
inline std::vector<uint8_t> bufferRecordBytes(size_t count)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        records::BufferRecord record{static_cast<uint32_t>(i),
                                     {2026, 12, static_cast<uint8_t>(1 + i % 28), static_cast<uint8_t>(i / 3600 % 24),
                                      static_cast<uint8_t>(i / 60 % 60), static_cast<uint16_t>(i % 60)},
                                     {}};
        for (size_t v = 0; v < record.values.size(); ++v)
            record.values[v] = static_cast<uint16_t>((i * 7 + v * 131) % 65536);
        const auto encoded = records::encodeBufferRecord(record);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
}

// A record buffer file of count records at path, as Orvex writes it; the path.
inline QString writeBufferFile(const QString &path, size_t count)
{
    std::vector<uint8_t> bytes = records::headerRecord(records::RecordKind::Buffer);
    const std::vector<uint8_t> rows = bufferRecordBytes(count);
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
}

} // namespace bench_support
