#include "platform/clipboard.h"

#include "platform/machine_root.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>

namespace platform {

namespace {

bool headless()
{
    const QString name = QGuiApplication::platformName();
    return name == QStringLiteral("offscreen") || name == QStringLiteral("minimal") || name.isEmpty();
}

QString textFile() { return runtimeFolder() + QStringLiteral("clipboard.txt"); }
QString imageFile() { return runtimeFolder() + QStringLiteral("clipboard.png"); }

} // namespace

void setClipboardText(const QString &text)
{
    if (!headless()) {
        QGuiApplication::clipboard()->setText(text);
        return;
    }
    QFile::remove(imageFile());
    QSaveFile file(textFile());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toUtf8());
        file.commit();
    }
}

QString clipboardText()
{
    if (!headless())
        return QGuiApplication::clipboard()->text();
    QFile file(textFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void setClipboardImage(const QImage &image)
{
    if (!headless()) {
        QGuiApplication::clipboard()->setImage(image);
        return;
    }
    QFile::remove(textFile());
    image.save(imageFile(), "PNG");
}

QImage clipboardImage()
{
    if (!headless())
        return QGuiApplication::clipboard()->image();
    return QImage(imageFile());
}

void clearClipboard()
{
    if (!headless()) {
        QGuiApplication::clipboard()->clear();
        return;
    }
    QFile::remove(textFile());
    QFile::remove(imageFile());
}

} // namespace platform
