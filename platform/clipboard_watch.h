// Notice of every change of the clipboard, the desktop's or the headless platform's shared files.
#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>

#include <array>

namespace platform {

class ClipboardWatch : public QObject {
    Q_OBJECT
public:
    explicit ClipboardWatch(QObject *parent = nullptr);

signals:
    // Once for every change made after the watch began, by this process or another.
    void changed();

private:
    struct FileStamp {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const FileStamp &) const = default;
    };
    using Stamps = std::array<FileStamp, 4>;

    void folderChanged();
    Stamps currentStamps() const;
    void watchFiles();

    QFileSystemWatcher watcher_;
    Stamps stamps_;
};

} // namespace platform
