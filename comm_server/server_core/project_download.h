// One connection's project download: the offered files one after the other, each announced and
// then sent in the chunks the client asks for.
#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <future>

namespace merlo {

class SharedFiles;

class ProjectDownload {
public:
    // Where the files are read from; without it each download reads its own copy.
    void setSharedFiles(SharedFiles *shared) { shared_ = shared; }
    // Begins at the first of the files (the list as it was when the download started) and returns
    // what to send: the file transfer code and the first announcement. The files after the first
    // (the retained registers) are read only once savedFirst is ready, so that they hold what the
    // start code saved.
    QByteArray start(const QStringList &files, std::shared_future<void> savedFirst = {});
    // The next n bytes of the current file (fewer at its end), followed, once the file is
    // complete, by the next announcement or the transfer's end.
    QByteArray chunk(uint16_t n);

    bool active() const { return active_; }
    // True once, after the chunk that completed the last file.
    bool takeFinished();

private:
    QByteArray announceNext();
    QByteArray fileBytes(const QString &path) const;

    SharedFiles *shared_ = nullptr;
    std::shared_future<void> savedFirst_;
    QStringList files_;
    qsizetype next_ = 0;
    QByteArray current_;
    qint64 sent_ = 0;
    bool active_ = false;
    bool finished_ = false;
};

} // namespace merlo
