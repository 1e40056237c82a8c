#include "comm_server/server_core/project_download.h"

#include "comm_server/server_core/shared_files.h"
#include "shell/link_frames/frame_builder.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>

namespace merlo {

namespace {

QByteArray asBytes(const link_frames::Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

constexpr auto kMaxFileBytes = static_cast<qint64>(link_frames::kMaxAnnouncedFileSize);
// A save that takes longer than this (a disk that hangs) does not hold the download for ever.
constexpr auto kSaveWait = std::chrono::seconds(30);

} // namespace

// A file that cannot be read, or that no receiver would take, is offered as an empty one.
QByteArray ProjectDownload::fileBytes(const QString &path) const
{
    if (shared_)
        return shared_->bytes(path, kMaxFileBytes);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return {};
    QByteArray bytes = file.readAll();
    return file.error() == QFileDevice::NoError ? bytes : QByteArray();
}

QByteArray ProjectDownload::start(const QStringList &files, std::shared_future<void> savedFirst)
{
    savedFirst_ = std::move(savedFirst);
    files_ = files;
    next_ = 0;
    active_ = true;
    finished_ = false;
    return announceNext();
}

QByteArray ProjectDownload::announceNext()
{
    while (next_ < files_.size()) {
        if (next_ > 0 && savedFirst_.valid())
            savedFirst_.wait_for(kSaveWait);
        const QString path = files_.at(next_++);
        current_ = fileBytes(path);
        sent_ = 0;
        const auto frame = link_frames::encode(link_frames::MsgFileTransfer{
            static_cast<uint64_t>(current_.size()), QFileInfo(path).fileName().toStdString()});
        if (frame)
            return asBytes(*frame);
        // A name no receiver would take is left out; the client would refuse it and stall.
    }
    active_ = false;
    finished_ = true;
    return asBytes(link_frames::encode(link_frames::MsgTransferDone{}));
}

QByteArray ProjectDownload::chunk(uint16_t n)
{
    if (!active_)
        return {};
    const qint64 left = current_.size() - sent_;
    QByteArray out = current_.mid(sent_, std::min<qint64>(n, std::max<qint64>(left, 0)));
    sent_ += n;
    if (sent_ >= current_.size())
        out += announceNext();
    return out;
}

bool ProjectDownload::takeFinished()
{
    const bool finished = finished_;
    finished_ = false;
    return finished;
}

} // namespace merlo
