// One label job in the printer's command language (TSPL): the commands the library calls turn
// into, built in memory and checked before anything reaches a printer.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <expected>
#include <string_view>

namespace tsclib {

// A text inside a command's double quotes. A quote is written as the language's escape \["];
// control characters are refused, since a line break would end the command and start another.
std::expected<QByteArray, QString> quotedText(std::string_view text);

// The text drawn as the printer will print it: black on white, height dots tall, one byte per
// pixel. Empty for an empty text or a height of 0.
QImage renderText(const QString &face, int heightDots, bool bold, const QString &text);

class TsplJob {
public:
    // A command line from this program; refused when it holds a control character.
    bool command(std::string_view line);
    // A picture at x, y: dark pixels print. BITMAP data is one bit a dot, the leftmost in the
    // high bit, rows padded to whole bytes, and a 0 bit prints.
    void bitmap(int x, int y, const QImage &picture);
    bool barcode(int x, int y, std::string_view type, int height, int readable, int rotation, int narrow, int wide,
                 std::string_view content);

    const QByteArray &bytes() const { return bytes_; }
    // The first refused call's reason; a job with one is never sent.
    const QString &error() const { return error_; }
    bool failed() const { return !error_.isEmpty(); }
    // Marks the job refused; the first reason is the one kept.
    void refuse(const QString &why);

private:
    QByteArray bytes_;
    QString error_;
};

// Pictures wider than this are cut: no label printer has a head wider than 4096 dots.
inline constexpr int kMaxBitmapDots = 4096;

} // namespace tsclib
