#include "shell/link_client/file_writer.h"

#include "shell/helpers/fd_io.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace link_client {

FileWriter::~FileWriter() { abandon(); }

bool FileWriter::open(const QString &path)
{
    abandon();
    error_ = 0;
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    path_ = path;
    written_ = 0;
    failed_ = false;
    ending_ = false;
    filling_.clear();
    filling_.reserve(kBlockBytes);
    // A machine out of threads gets the file refused, not a receiver ended by the exception.
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error &error) {
        error_ = error.code().value();
        ::close(fd_);
        fd_ = -1;
        removeFile();
        return false;
    }
    return true;
}

bool FileWriter::append(std::span<const uint8_t> bytes)
{
    if (fd_ < 0)
        return false;
    while (!bytes.empty()) {
        const std::size_t room = kBlockBytes - filling_.size();
        const auto part = bytes.first(std::min(room, bytes.size()));
        filling_.insert(filling_.end(), part.begin(), part.end());
        bytes = bytes.subspan(part.size());
        if (filling_.size() == kBlockBytes) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return waiting_.size() < kBlocksWaiting || failed_; });
            if (failed_)
                return false;
            handOver(lock);
        }
    }
    const std::scoped_lock lock(mutex_);
    return !failed_;
}

// The block being filled goes to the thread and a spare one, if any, takes its place.
void FileWriter::handOver(std::unique_lock<std::mutex> &)
{
    waiting_.push_back(std::move(filling_));
    if (spare_.empty()) {
        filling_ = Block();
        filling_.reserve(kBlockBytes);
    } else {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
        filling_.clear();
    }
    changed_.notify_all();
}

void FileWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || ending_; });
        if (waiting_.empty())
            return;
        Block block = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        // Only this thread sets failed_, so it reads it without the lock; after a failed write
        // nothing more reaches the file, or it would hold a gap.
        const bool written = !failed_ && writeBlock(block);
        lock.lock();
        spare_.push_back(std::move(block));
        if (!written) {
            failed_ = true;
            error_ = writeError_;
        }
        changed_.notify_all();
    }
}

bool FileWriter::writeBlock(const Block &block)
{
    // What reached the file counts even when the rest did not: the file is cut there.
    errno = 0;
    const size_t done = shell::writeAllAt(fd_, block, written_);
    written_ += done;
    // A write that took nothing without a reason is a full disk.
    writeError_ = done == block.size() ? 0 : (errno != 0 ? errno : ENOSPC);
    return done == block.size();
}

bool FileWriter::drain()
{
    {
        std::unique_lock lock(mutex_);
        if (!filling_.empty() && !failed_)
            handOver(lock);
        filling_.clear();
        ending_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
    const std::scoped_lock lock(mutex_);
    spare_.clear();
    waiting_.clear();
    return !failed_;
}

bool FileWriter::closeAt(uint64_t size)
{
    const bool cut = ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
    if (!cut)
        error_ = errno;
    const bool closed = ::close(fd_) == 0;
    if (!closed && cut)
        error_ = errno;
    fd_ = -1;
    return cut && closed;
}

void FileWriter::removeFile()
{
    if (!path_.isEmpty())
        ::unlink(QFile::encodeName(path_).constData());
    path_.clear();
}

QString FileWriter::reason() const
{
    return error_ == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error_));
}

bool FileWriter::finish(uint64_t size)
{
    if (fd_ < 0)
        return false;
    // A file that did not arrive whole keeps only what was written of it; cut to its announced
    // size it would read as whole.
    if (!drain() || written_ != size) {
        closeAt(written_);
        removeFile();
        return false;
    }
    if (!closeAt(size)) {
        removeFile();
        return false;
    }
    path_.clear();
    return true;
}

void FileWriter::abandon()
{
    if (fd_ < 0)
        return;
    drain();
    closeAt(written_);
    removeFile();
}

} // namespace link_client
