// Reads a TSPL job back the way a printer parses it: command lines, and BITMAP blocks whose
// binary data are taken by their declared size, decoded into a picture.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <optional>
#include <vector>

namespace labels_test {

struct TsplCommand {
    QString line;     // the command, for a BITMAP only its header "BITMAP x,y,w,h,mode"
    QImage picture;   // a BITMAP's dots, black where the printer prints
    int x = 0;
    int y = 0;
};

inline std::optional<std::vector<TsplCommand>> readTspl(const QByteArray &job)
{
    std::vector<TsplCommand> commands;
    qsizetype at = 0;
    while (at < job.size()) {
        if (job.mid(at, 7) == "BITMAP ") {
            // BITMAP x,y,widthBytes,height,mode,<data>
            qsizetype comma = at;
            QList<int> values;
            for (int k = 0; k < 5; ++k) {
                const qsizetype next = job.indexOf(',', comma + (k == 0 ? 7 : 1));
                if (next < 0)
                    return std::nullopt;
                values << job.mid(k == 0 ? at + 7 : comma + 1, next - (k == 0 ? at + 7 : comma + 1)).toInt();
                comma = next;
            }
            const int widthBytes = values[2];
            const int height = values[3];
            const qsizetype data = comma + 1;
            if (data + widthBytes * height + 2 > job.size() || job.mid(data + widthBytes * height, 2) != "\r\n")
                return std::nullopt;
            QImage picture(widthBytes * 8, height, QImage::Format_Grayscale8);
            for (int row = 0; row < height; ++row)
                for (int px = 0; px < widthBytes * 8; ++px) {
                    const auto byte = static_cast<uint8_t>(job[data + row * widthBytes + px / 8]);
                    const bool prints = (byte & (0x80 >> (px % 8))) == 0;
                    picture.setPixel(px, row, prints ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
                }
            commands.push_back({QString::fromLatin1(job.mid(at, comma - at)), picture, values[0], values[1]});
            at = data + widthBytes * height + 2;
            continue;
        }
        const qsizetype end = job.indexOf("\r\n", at);
        if (end < 0)
            return std::nullopt;
        commands.push_back({QString::fromUtf8(job.mid(at, end - at)), {}, 0, 0});
        at = end + 2;
    }
    return commands;
}

// The rectangle of printing dots, empty when none prints.
inline QRect inkBox(const QImage &picture)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace labels_test
