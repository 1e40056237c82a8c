// The clipboard: the desktop's own, or with the headless platform a file that two processes share.
#pragma once

#include <QImage>
#include <QString>

namespace platform {

void setClipboardText(const QString &text);
QString clipboardText();
void setClipboardImage(const QImage &image);
QImage clipboardImage();
void clearClipboard();

} // namespace platform
