/*
 * Each call goes either to the desktop's clipboard or, when headless() says so, to files in the
 * runtime folder. There, text, a picture and typed data have separate files, and each setter
 * removes those of the other kinds, so that a new kind replaces the old as on a desktop. Readers
 * answer with an empty value when their file is absent.
 */
#include "platform/clipboard.h"

#include "platform/machine_root.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSaveFile>

namespace platform {

namespace {

bool headless()
{
    // The name is empty while there is no QGuiApplication, when the desktop's clipboard cannot be
    // reached either.
    const QString name = QGuiApplication::platformName();
    return name == QStringLiteral("offscreen") || name == QStringLiteral("minimal") || name.isEmpty();
}

QString textFile() { return runtimeFolder() + QStringLiteral("clipboard.txt"); }
QString imageFile() { return runtimeFolder() + QStringLiteral("clipboard.png"); }
QString dataFile() { return runtimeFolder() + QStringLiteral("clipboard.bin"); }
QString dataTypeFile() { return runtimeFolder() + QStringLiteral("clipboard.mime"); }

void removeDataFiles()
{
    // The type goes first: clipboardData reads it before the data, and without it hands out
    // nothing.
    QFile::remove(dataTypeFile());
    QFile::remove(dataFile());
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile remembers a failed write and commit then fails, leaving the old file in place, so
    // this result needs no test.
    file.write(bytes);
    return file.commit();
}

} // namespace

void setClipboardText(const QString &text)
{
    if (!headless()) {
        QGuiApplication::clipboard()->setText(text);
        return;
    }
    QFile::remove(imageFile());
    removeDataFiles();
    writeFile(textFile(), text.toUtf8());
}

QString clipboardText()
{
    if (!headless())
        return QGuiApplication::clipboard()->text();
    QFile file(textFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Bytes that are not UTF-8 turn into replacement characters here; clipboardTextBytes keeps
    // them as they are.
    return QString::fromUtf8(file.readAll());
}

QByteArray clipboardTextBytes()
{
    if (!headless()) {
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        if (!mime)
            return {};
        // The type that states its encoding is asked first, the bare one only when that gives
        // nothing.
        const QByteArray utf8 = mime->data(QStringLiteral("text/plain;charset=utf-8"));
        return utf8.isEmpty() ? mime->data(QStringLiteral("text/plain")) : utf8;
    }
    QFile file(textFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void setClipboardImage(const QImage &image)
{
    if (!headless()) {
        QGuiApplication::clipboard()->setImage(image);
        return;
    }
    QFile::remove(textFile());
    removeDataFiles();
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
    removeDataFiles();
}

void setClipboardData(const QString &mimeType, const QByteArray &data)
{
    if (!headless()) {
        auto *mime = new QMimeData;   // the clipboard takes ownership
        mime->setData(mimeType, data);
        QGuiApplication::clipboard()->setMimeData(mime);
        return;
    }
    QFile::remove(textFile());
    QFile::remove(imageFile());
    // The type goes last, so that a reader never sees it beside the previous data.
    QFile::remove(dataTypeFile());
    // Data that could not be written stays without a type, so clipboardData gives nothing rather
    // than older bytes.
    if (writeFile(dataFile(), data))
        writeFile(dataTypeFile(), mimeType.toUtf8());
}

QByteArray clipboardData(const QString &mimeType)
{
    if (!headless()) {
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        return mime ? mime->data(mimeType) : QByteArray();
    }
    QFile type(dataTypeFile());
    // The whole type must match: data stored as image/svg+xml is not given out for image/png.
    if (!type.open(QIODevice::ReadOnly) || QString::fromUtf8(type.readAll()) != mimeType)
        return {};
    QFile file(dataFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace platform
