/*
 * Emits changed() from one of two sources, picked once in the constructor. On a desktop the
 * QClipboard signal is passed straight on. On a headless platform a file watcher on the run folder
 * and the clipboard files calls folderChanged, which compares fresh stamps with the remembered
 * ones and emits only when they differ.
 */
#include "platform/clipboard_watch.h"

#include "platform/machine_root.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

namespace platform {

namespace {

// An empty name counts too: Qt gives one while no QGuiApplication exists.
bool headless()
{
    const QString name = QGuiApplication::platformName();
    return name == QStringLiteral("offscreen") || name == QStringLiteral("minimal") || name.isEmpty();
}

// The headless clipboard's files (see clipboard.cpp); the type file is written last.
const std::array<QString, 4> &clipboardFiles()
{
    static const std::array<QString, 4> names = {QStringLiteral("clipboard.txt"), QStringLiteral("clipboard.png"),
                                                 QStringLiteral("clipboard.bin"), QStringLiteral("clipboard.mime")};
    return names;
}

} // namespace

ClipboardWatch::ClipboardWatch(QObject *parent) : QObject(parent)
{
    if (!headless()) {
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ClipboardWatch::changed);
        return;
    }
    // Taken before the watcher is connected, so that files already there are not announced as a
    // change.
    stamps_ = currentStamps();
    watcher_.addPath(runtimeFolder());
    watchFiles();
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ClipboardWatch::folderChanged);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ClipboardWatch::folderChanged);
}

// The run folder also holds the window marks: only a change of a clipboard file counts.
void ClipboardWatch::folderChanged()
{
    // The watcher drops a file that is removed or replaced, so the paths are added again at each
    // notice.
    watchFiles();
    const Stamps now = currentStamps();
    if (now == stamps_)
        return;
    stamps_ = now;
    emit changed();
}

ClipboardWatch::Stamps ClipboardWatch::currentStamps() const
{
    Stamps stamps;
    for (size_t i = 0; i < stamps.size(); ++i) {
        // A missing file keeps the default stamp, so its creation and its removal both show as a
        // difference.
        const QFileInfo info(runtimeFolder() + clipboardFiles()[i]);
        if (info.exists())
            stamps[i] = {true, info.size(), info.lastModified()};
    }
    return stamps;
}

void ClipboardWatch::watchFiles()
{
    for (const QString &name : clipboardFiles()) {
        const QString path = runtimeFolder() + name;
        if (QFileInfo::exists(path) && !watcher_.files().contains(path))
            watcher_.addPath(path);
    }
}

} // namespace platform
