/*
 * Builds the byte stream of one label, each command ending in CR LF, and draws text into grayscale
 * images that bitmap packs into dots. The first refusal is kept in error_ and later ones are
 * ignored. Bytes added before a refusal stay in the job, so its error must be checked before
 * sending.
 */
#include "outside/tsclib/tspl_job.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace tsclib {

namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

} // namespace

std::expected<QByteArray, QString> quotedText(std::string_view text)
{
    QByteArray quoted("\"");
    for (const char ch : text) {
        // Where char is signed, code page bytes from 0x80 up would be negative and pass for
        // control characters without this cast.
        const auto c = static_cast<unsigned char>(ch);
        if (isControl(c))
            return std::unexpected(QStringLiteral("the text holds control character %1").arg(c));
        // A quote inside the text must not end the string: 5" becomes "5\["]" with the outer
        // quotes.
        if (c == '"')
            quoted += "\\[\"]";
        else
            quoted += ch;
    }
    quoted += '"';
    return quoted;
}

QImage renderText(const QString &face, int heightDots, bool bold, const QString &text)
{
    if (text.isEmpty() || heightDots <= 0)
        return {};
    QFont font(face);
    font.setPixelSize(heightDots);
    font.setBold(bold);
    // A face the machine lacks falls back to one that can show the text's script.
    font.setStyleStrategy(QFont::PreferAntialias);
    const QFontMetrics metrics(font);
    // Text wider than kMaxBitmapDots is cut off at the right.
    const int width = std::clamp(metrics.horizontalAdvance(text), 1, kMaxBitmapDots);
    QImage image(width, heightDots, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, width, heightDots), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.end();
    return image;
}

void TsplJob::refuse(const QString &why)
{
    if (error_.isEmpty())
        error_ = why;
}

bool TsplJob::command(std::string_view line)
{
    // A line break inside the text would start a second command, so the line is refused before
    // anything is appended.
    if (std::any_of(line.begin(), line.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); })) {
        refuse(QStringLiteral("a command holds a control character"));
        return false;
    }
    bytes_.append(line.data(), static_cast<qsizetype>(line.size()));
    bytes_ += "\r\n";
    return true;
}

void TsplJob::bitmap(int x, int y, const QImage &picture)
{
    if (picture.isNull())
        return;
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const int width = std::min(gray.width(), kMaxBitmapDots);
    // Rounds up to whole bytes: 10 dots take 2 bytes, the last 6 bits being padding.
    const int widthBytes = (width + 7) / 8;
    bytes_ += QStringLiteral("BITMAP %1,%2,%3,%4,0,").arg(x).arg(y).arg(widthBytes).arg(gray.height()).toLatin1();
    for (int row = 0; row < gray.height(); ++row) {
        const uchar *line = gray.constScanLine(row);
        for (int b = 0; b < widthBytes; ++b) {
            uint8_t byte = 0xFF;   // padding dots stay white
            for (int bit = 0; bit < 8; ++bit) {
                const int px = b * 8 + bit;
                // Dark pixels clear their bit, the leftmost being 0x80: a row with only its first
                // pixel black starts with 0x7F.
                if (px < width && line[px] < 128)
                    byte &= static_cast<uint8_t>(~(0x80 >> bit));
            }
            bytes_ += static_cast<char>(byte);
        }
    }
    bytes_ += "\r\n";
}

bool TsplJob::barcode(int x, int y, std::string_view type, int height, int readable, int rotation, int narrow, int wide,
                      std::string_view content)
{
    // Both texts are quoted before anything is appended, so a refused barcode leaves no partial
    // line.
    const auto quotedType = quotedText(type);
    const auto quotedContent = quotedText(content);
    if (!quotedType || !quotedContent) {
        refuse(QStringLiteral("barcode: ") + (quotedType ? quotedContent.error() : quotedType.error()));
        return false;
    }
    bytes_ += QStringLiteral("BARCODE %1,%2,").arg(x).arg(y).toLatin1() + *quotedType
              + QStringLiteral(",%1,%2,%3,%4,%5,").arg(height).arg(readable).arg(rotation).arg(narrow).arg(wide).toLatin1()
              + *quotedContent + "\r\n";
    return true;
}

} // namespace tsclib
