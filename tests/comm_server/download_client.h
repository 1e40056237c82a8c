// A client's side of the project download and of the register broadcasts, written out by hand so
// that the server's answers are checked word by word.
#pragma once

#include "server_fixture.h"
#include "shell/link_frames/frame_builder.h"

#include <QString>

#include <vector>

namespace server_test {

inline std::vector<uint8_t> bytesOf(const link_frames::Bytes &bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

struct DownloadedFile {
    QString line;   // the announcement as it came, CR LF included
    QString name;
    qint64 size = -1;
    QByteArray bytes;
    int chunks = 0;
};

struct DownloadResult {
    std::vector<DownloadedFile> files;
    bool done = false;   // 0xCACA twice closed it
    QString fault;       // what was not as the link says, empty when all was
};

// Sends the start (unless told not to) and fetches every file as Orvex does: n = the smaller of
// 2048 and what is left, 0 once for an empty file.
inline DownloadResult downloadProject(TestClient &client, bool sendStart = true, int stopAfterChunks = -1)
{
    DownloadResult result;
    if (sendStart)
        client.send(bytesOf(link_frames::encode(link_frames::MsgStartTransfer{})));
    int chunksSoFar = 0;
    for (;;) {
        const uint16_t code = client.readWord();
        if (code == 0xCACA) {
            result.done = client.readWord() == 0xCACA;
            return result;
        }
        if (code != 1) {
            result.fault = QString("code %1 where a file or the end was due").arg(code);
            return result;
        }
        DownloadedFile file;
        file.line = QString::fromUtf8(client.readLine());
        const QString bare = file.line.trimmed();
        const qsizetype bar = bare.indexOf('|');
        file.size = bare.left(bar).toLongLong();
        file.name = bare.mid(bar + 1);
        do {
            if (chunksSoFar == stopAfterChunks)
                return result;
            const auto n = static_cast<uint16_t>(std::min<qint64>(2048, file.size - file.bytes.size()));
            client.send(bytesOf(link_frames::encode(link_frames::MsgChunkRequest{n})));
            const QByteArray got = client.read(n);
            if (got.size() != n) {
                result.fault = QString("chunk of %1 bytes brought %2").arg(n).arg(got.size());
                return result;
            }
            file.bytes += got;
            ++file.chunks;
            ++chunksSoFar;
        } while (file.bytes.size() < file.size);
        result.files.push_back(file);
    }
}

struct BlockFrame {
    uint16_t code = 0;
    uint16_t area = 0;
    uint16_t address = 0;
    std::vector<uint16_t> values;
    bool checkMatches = false;
};

// One register or bit block frame from the server; code 0xFFFF when none came.
inline BlockFrame readBlock(TestClient &client, int ms = 5000)
{
    BlockFrame frame;
    frame.code = client.readWord(ms);
    if (frame.code == 0xFFFF)
        return frame;
    frame.area = client.readWord();
    const uint16_t count = client.readWord();
    frame.address = client.readWord();
    // The server sends at most 255 values; a larger count means the stream is not a block.
    if (count > 255)
        return frame;
    uint16_t check = static_cast<uint16_t>(frame.code ^ frame.area ^ count ^ frame.address);
    for (uint16_t i = 0; i < count; ++i) {
        frame.values.push_back(client.readWord());
        check ^= frame.values.back();
    }
    frame.checkMatches = client.readWord() == check;
    return frame;
}

} // namespace server_test
