// The clipboard: the desktop's own, or with the headless platform a file that two processes share.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

void setClipboardText(const QString &text);
QString clipboardText();
// The text's bytes as they were put there (UTF-8), undecoded: a reader can refuse what is no text.
QByteArray clipboardTextBytes();
void setClipboardImage(const QImage &image);
QImage clipboardImage();
void clearClipboard();

// Data in a format of its own, named by its MIME type (a vector picture as "image/svg+xml").
void setClipboardData(const QString &mimeType, const QByteArray &data);
QByteArray clipboardData(const QString &mimeType);

} // namespace platform
