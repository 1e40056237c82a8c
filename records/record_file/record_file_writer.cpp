#include "records/record_file/record_file_writer.h"

#include "records/record_file/unique_fd.h"
#include "shell/helpers/fd_io.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace records {

namespace {

using Fd = UniqueFd;

// The step in both languages, then the system's reason as the system words it.
std::unexpected<RecordFileError> failure(RecordFileError::Code code, uint64_t offset, const std::string &chinese,
                                         const std::string &english)
{
    const std::string why = std::strerror(errno);
    return std::unexpected(RecordFileError{code, offset, english + ": " + why, chinese + ": " + why});
}

bool writeAll(int fd, std::span<const uint8_t> bytes, uint64_t offset)
{
    return shell::writeAllAt(fd, bytes, offset) == bytes.size();
}

bool readAll(int fd, std::span<uint8_t> into, uint64_t offset)
{
    while (!into.empty()) {
        const ssize_t n = ::pread(fd, into.data(), into.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        into = into.subspan(static_cast<size_t>(n));
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

constexpr std::string_view kSideSuffix = ".writing";

std::filesystem::path sidePath(const std::filesystem::path &path)
{
    return std::filesystem::path(path.string() + std::string(kSideSuffix));
}

// The side file is made new, never opened through what lies at its name: a link planted there
// would have its target truncated and filled with records. Whatever is there is a leftover of a
// kill or a planted link; removing the name removes the link, not its target.
Fd openSideFile(const std::filesystem::path &side)
{
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    Fd fd(::open(side.c_str(), kFlags, 0644));
    if (!fd.valid() && errno == EEXIST && ::unlink(side.c_str()) == 0)
        fd = Fd(::open(side.c_str(), kFlags, 0644));
    return fd;
}

// Whether the name still holds the file open as fd: another writer of the same side name (after
// a clear, or a leftover removed by openSideFile) may have replaced it meanwhile.
bool holdsFile(const std::filesystem::path &name, int fd)
{
    struct stat named {};
    struct stat opened {};
    return ::lstat(name.c_str(), &named) == 0 && ::fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

void unlinkIfHeld(const std::filesystem::path &name, int fd)
{
    if (holdsFile(name, fd))
        ::unlink(name.c_str());
}

// A whole new content replaces the file in one rename: a reader or a copy sees the old file or
// the new one, and a crash on the way leaves the old one.
std::expected<void, RecordFileError> replaceFile(const std::filesystem::path &path,
                                                 const std::function<bool(int fd)> &fill)
{
    const auto side = sidePath(path);
    Fd fd = openSideFile(side);
    if (!fd.valid())
        return failure(RecordFileError::Code::Unwritable, 0, "无法创建 " + side.string(), "cannot create " + side.string());
    if (!fill(fd.get()) || ::fsync(fd.get()) != 0) {
        auto result = failure(RecordFileError::Code::Unwritable, 0, "无法写入 " + side.string(), "cannot write " + side.string());
        unlinkIfHeld(side, fd.get());
        return result;
    }
    if (!holdsFile(side, fd.get())) {
        errno = ENOENT;
        return failure(RecordFileError::Code::Unwritable, 0, "无法写入 " + side.string(), "cannot write " + side.string());
    }
    if (!fd.close()) {
        auto result = failure(RecordFileError::Code::Unwritable, 0, "无法写入 " + side.string(), "cannot write " + side.string());
        ::unlink(side.c_str());
        return result;
    }
    if (::rename(side.c_str(), path.c_str()) != 0) {
        auto result = failure(RecordFileError::Code::Unwritable, 0, "无法替换 " + path.string(), "cannot replace " + path.string());
        ::unlink(side.c_str());
        return result;
    }
    return {};
}

std::unexpected<RecordFileError> noRegularFile(const std::filesystem::path &path)
{
    return std::unexpected(RecordFileError{RecordFileError::Code::Unwritable, 0,
                                           path.string() + " is no regular file (a link, FIFO or device)",
                                           path.string() + " 不是普通文件 (链接、管道或设备)"});
}

// What lies at the name itself: a link planted there would have the records written into its
// target, and a FIFO would hold the writer at its opening.
std::expected<uint64_t, RecordFileError> fileSize(const std::filesystem::path &path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return failure(RecordFileError::Code::Missing, 0, "没有文件 " + path.string(), "no file " + path.string());
    if (!S_ISREG(info.st_mode))
        return noRegularFile(path);
    return static_cast<uint64_t>(info.st_size);
}

// The record file opened for writing without following a link or blocking on a FIFO, and only
// when it is a regular file: something else may have taken its name since it was looked at.
std::expected<Fd, RecordFileError> openRecordFile(const std::filesystem::path &path)
{
    Fd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return errno == ELOOP ? noRegularFile(path)
                              : failure(RecordFileError::Code::Unwritable, 0, "无法打开 " + path.string(), "cannot open " + path.string());
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return failure(RecordFileError::Code::Unreadable, 0, "无法取得大小 " + path.string(), "cannot size " + path.string());
    if (!S_ISREG(info.st_mode))
        return noRegularFile(path);
    return fd;
}

// Each record's sequence is the count of records before it; a kept record moves up by `drop`
// places, so it takes its new place's number, and the numbers run on without a repeat.
void renumber(std::span<uint8_t> records, size_t size, uint64_t firstIndex)
{
    for (size_t at = 0; at + size <= records.size(); at += size) {
        const auto sequence = static_cast<uint32_t>(firstIndex++);
        for (size_t b = 0; b < 4; ++b)
            records[at + b] = static_cast<uint8_t>(sequence >> (8 * b));
    }
}

// Drops the oldest `drop` records: header, the records after them and the new one (when there is
// one) go to a new file that replaces the old one whole.
std::expected<void, RecordFileError> rollOver(const std::filesystem::path &path, int from, uint64_t count,
                                              size_t size, uint64_t drop, std::span<const uint8_t> newRecord)
{
    return replaceFile(path, [&](int to) {
        std::vector<uint8_t> piece(std::max<size_t>(size, 64 * 1024 / size * size));
        if (!readAll(from, std::span(piece).first(size), 0) || !writeAll(to, std::span(piece).first(size), 0))
            return false;
        uint64_t in = (drop + 1) * size;
        uint64_t out = size;
        const uint64_t end = (count + 1) * size;
        while (in < end) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), end - in));
            if (!readAll(from, std::span(piece).first(n), in))
                return false;
            renumber(std::span(piece).first(n), size, out / size - 1);
            if (!writeAll(to, std::span(piece).first(n), out))
                return false;
            in += n;
            out += n;
        }
        return writeAll(to, newRecord, out);
    });
}

// A full file whose kept records pass this size drops its oldest twentieth on a worker thread: copying
// megabytes and flushing them takes tens of milliseconds, and the sampling of twelve buffers each
// second must never hold up the screen. Smaller files are rewritten at once, as before.
constexpr uint64_t kBackgroundRollOverBytes = 256 * 1024;

struct RollOverJob {
    std::string path;
    size_t size = 0;
    uint64_t drop = 0;
    enum class State { Copying, Ready } state = State::Copying;
    bool cancelled = false;   // the file was removed meanwhile
    // Set by the worker: the old file, the new one and the records (with the header) copied.
    std::optional<Fd> from;
    std::optional<Fd> to;
    uint64_t copied = 0;
};

// One worker for all files copies a full file's kept records into a new one and flushes it; the
// next append, on its own thread, copies the few records appended meanwhile and renames the new
// file over the old. So the sampling path never waits for the worker, which holds the lock only
// to hand its work over. While the copy runs, appends go on into the old file: a burst of samples
// may take it past its capacity until the rename.
class RollOverWorker {
public:
    static RollOverWorker &instance()
    {
        static RollOverWorker worker;
        return worker;
    }

    ~RollOverWorker()
    {
        {
            std::lock_guard hold(lock);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
        std::lock_guard hold(lock);
        completeAll();
        closing_.clear();
    }

    // The rest with the lock held.
    bool running(const std::string &path) const { return jobs_.contains(path); }
    // The jobs of the file at path, under whatever name each was started: a table may name the
    // file another way than the writer does.
    std::vector<std::string> jobsOf(const std::filesystem::path &path) const
    {
        struct stat named {};
        const bool known = ::stat(path.c_str(), &named) == 0;
        std::vector<std::string> found;
        for (const auto &[jobPath, job] : jobs_) {
            struct stat other {};
            if (jobPath == path.string() || (known && ::stat(jobPath.c_str(), &other) == 0 &&
                                             other.st_dev == named.st_dev && other.st_ino == named.st_ino))
                found.push_back(jobPath);
        }
        return found;
    }
    void start(const std::string &path, size_t size, uint64_t drop)
    {
        auto job = std::make_shared<RollOverJob>();
        job->path = path;
        job->size = size;
        job->drop = drop;
        jobs_.emplace(path, job);
        queue_.push_back(std::move(job));
        if (!thread_.joinable())
            thread_ = std::thread([this] { work(); });
        // Woken once the lock is let go (AppendHold): woken now, it would only wait for the lock.
        wakeOnRelease_ = true;
    }
    // With the lock held: whether a job started under it waits for the worker to be woken.
    bool takeWake() { return std::exchange(wakeOnRelease_, false); }
    void wake() { wake_.notify_all(); }
    // Renames the file's new copy into place when the worker has made it; true when no drop of
    // the file is pending any longer.
    bool completeIfReady(const std::string &path)
    {
        const auto found = jobs_.find(path);
        if (found == jobs_.end())
            return true;
        if (found->second->state != RollOverJob::State::Ready)
            return false;
        complete(*found->second);
        jobs_.erase(found);
        return true;
    }
    // A file removed or replaced while its copy is made stays as it was left: the copy of its old
    // records never takes its place.
    void cancel(const std::string &path)
    {
        const auto found = jobs_.find(path);
        if (found == jobs_.end())
            return;
        if (found->second->state == RollOverJob::State::Ready) {
            unlinkIfHeld(sidePath(path), found->second->to->get());
            closeLater(*found->second);
            jobs_.erase(found);
        } else {
            found->second->cancelled = true;
        }
    }
    void finish(std::unique_lock<std::mutex> &held, const std::string &path)
    {
        done_.wait(held, [&] {
            const auto found = jobs_.find(path);
            return found == jobs_.end() || found->second->state == RollOverJob::State::Ready;
        });
        completeIfReady(path);
    }
    void finishAll(std::unique_lock<std::mutex> &held)
    {
        done_.wait(held, [&] {
            return std::ranges::all_of(jobs_, [](const auto &j) { return j.second->state == RollOverJob::State::Ready; });
        });
        completeAll();
        // The replaced files are closed too: freeing their megabytes would otherwise go on beside
        // whatever comes next.
        done_.wait(held, [&] { return !thread_.joinable() || (closing_.empty() && !closingNow_); });
    }

    std::mutex lock;

private:
    void completeAll()
    {
        for (auto &[path, job] : jobs_)
            if (job->state == RollOverJob::State::Ready)
                complete(*job);
        std::erase_if(jobs_, [](const auto &j) { return j.second->state == RollOverJob::State::Ready; });
    }

    // The old file's last handle goes on the worker: once renamed over, closing it frees its
    // megabytes, which took milliseconds inside the append that did the rename.
    void closeLater(RollOverJob &job)
    {
        for (std::optional<Fd> *fd : {&job.from, &job.to})
            if (*fd && fd->value().valid())
                closing_.push_back(std::move(**fd));
        if (!closing_.empty())
            wake_.notify_all();
    }

    void work()
    {
        // A batch thread: woken by the alarm or sample that starts a drop, it waits its turn rather
        // than taking that thread's processor before its append has returned, which made the first
        // alarm at the history's limit cost ten alarms below it.
        const sched_param batch{};
        ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &batch);
        std::unique_lock held(lock);
        for (;;) {
            wake_.wait(held, [&] { return stopping_ || !queue_.empty() || !closing_.empty(); });
            if (!closing_.empty()) {
                std::vector<Fd> closing = std::move(closing_);
                closing_.clear();
                closingNow_ = true;
                held.unlock();
                closing.clear();
                held.lock();
                closingNow_ = false;
                done_.notify_all();
                continue;
            }
            if (queue_.empty())
                return;
            const std::shared_ptr<RollOverJob> job = std::move(queue_.front());
            queue_.pop_front();
            held.unlock();
            const bool copied = copy(*job);
            held.lock();
            if (copied && !job->cancelled) {
                job->state = RollOverJob::State::Ready;
            } else {
                if (job->to && job->to->valid())
                    unlinkIfHeld(sidePath(job->path), job->to->get());
                closeLater(*job);
                jobs_.erase(job->path);
            }
            done_.notify_all();
        }
    }

    static bool copy(RollOverJob &job);
    void complete(RollOverJob &job);

    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::shared_ptr<RollOverJob>> queue_;
    std::map<std::string, std::shared_ptr<RollOverJob>> jobs_;
    std::vector<Fd> closing_;
    bool closingNow_ = false;
    bool wakeOnRelease_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// Kept records take their new place's sequence number, as in a rewrite at once, so the numbers
// still run in order after the drop; the header is copied as it stands.
enum class Numbering { AsTheyStand, ByNewPlace };

bool copyRecords(int from, int to, uint64_t in, uint64_t end, uint64_t out, size_t size, Numbering numbering)
{
    std::vector<uint8_t> piece(std::max<size_t>(size, 64 * 1024 / size * size));
    while (in < end) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), end - in));
        if (!readAll(from, std::span(piece).first(n), in))
            return false;
        if (numbering == Numbering::ByNewPlace)
            renumber(std::span(piece).first(n), size, out / size - 1);
        if (!writeAll(to, std::span(piece).first(n), out))
            return false;
        in += n;
        out += n;
    }
    return true;
}

uint64_t wholeUnits(int fd, size_t size)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return 0;
    return recordCountForSize(static_cast<uint64_t>(info.st_size), size) + 1;
}

// The header and the kept records, flushed before any rename, so that a crash after it cannot
// leave a file without the records it replaced. Any failure leaves the old file whole; the next
// append to it starts another attempt. Appends write whole records, so the size read here
// without the lock never counts half of one.
bool RollOverWorker::copy(RollOverJob &job)
{
    job.from.emplace(::open(job.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!job.from->valid())
        return false;
    job.to.emplace(openSideFile(sidePath(job.path)));
    if (!job.to->valid())
        return false;
    const size_t size = job.size;
    job.copied = wholeUnits(job.from->get(), size);
    return job.copied > job.drop + 1 &&
           copyRecords(job.from->get(), job.to->get(), 0, size, 0, size, Numbering::AsTheyStand) &&
           copyRecords(job.from->get(), job.to->get(), (job.drop + 1) * size, job.copied * size, size, size,
                       Numbering::ByNewPlace) &&
           ::fsync(job.to->get()) == 0;
}

// The samples taken during the copy: a few records, flushed like any other append. The new file is
// closed here, after its flush a quick close; the old one on the worker.
void RollOverWorker::complete(RollOverJob &job)
{
    const size_t size = job.size;
    const auto side = sidePath(job.path);
    const uint64_t now = wholeUnits(job.from->get(), size);
    if (!holdsFile(side, job.to->get())) {
        closeLater(job);
        return;
    }
    if (now < job.copied ||
        !copyRecords(job.from->get(), job.to->get(), job.copied * size, now * size, (job.copied - job.drop) * size,
                     size, Numbering::ByNewPlace) ||
        !job.to->close() || ::rename(side.c_str(), job.path.c_str()) != 0)
        ::unlink(side.c_str());
    closeLater(job);
}

// With the worker's lock held: appends and the rename of a dropped file's copy may not run meanwhile.
std::expected<uint64_t, RecordFileError> ensureRecordFileHeld(const std::filesystem::path &path, RecordKind kind)
{
    // A data folder made a link (RunDat pointing elsewhere) would have the records written into
    // the folder it points to, whether they are there yet or not.
    if (struct stat folder {}; path.has_parent_path() && ::lstat(path.parent_path().c_str(), &folder) == 0 &&
                               S_ISLNK(folder.st_mode))
        return std::unexpected(RecordFileError{RecordFileError::Code::Unwritable, 0,
                                               "the data folder " + path.parent_path().string() + " is a link",
                                               "数据目录 " + path.parent_path().string() + " 是链接"});
    const size_t size = recordSize(kind);
    const auto bytes = fileSize(path);
    if (bytes && *bytes >= size)
        return recordCountForSize(*bytes, size);
    if (!bytes && bytes.error().code != RecordFileError::Code::Missing)
        return std::unexpected(bytes.error());
    // A data folder nobody made (a fresh simulation, a removed RunDat) would lose every record.
    if (path.has_parent_path()) {
        std::error_code made;
        std::filesystem::create_directories(path.parent_path(), made);
        if (made)
            return std::unexpected(RecordFileError{RecordFileError::Code::Unwritable, 0,
                                                   "cannot create " + path.parent_path().string() + ": " + made.message(),
                                                   "无法创建 " + path.parent_path().string() + ": " + made.message()});
    }
    const auto header = headerRecord(kind);
    if (auto made = replaceFile(path, [&](int fd) { return writeAll(fd, header, 0); }); !made)
        return std::unexpected(made.error());
    return 0;
}

// The worker's lock as an append holds it: a drop the append starts wakes the worker as the lock
// is let go, so that the worker never wakes only to wait for it.
class AppendHold {
public:
    explicit AppendHold(RollOverWorker &worker) : worker_(worker), held_(worker.lock) {}
    ~AppendHold()
    {
        const bool wake = worker_.takeWake();
        held_.unlock();
        if (wake)
            worker_.wake();
    }
    AppendHold(const AppendHold &) = delete;
    AppendHold &operator=(const AppendHold &) = delete;

private:
    RollOverWorker &worker_;
    std::unique_lock<std::mutex> held_;
};

using RecordBuilder = std::function<std::vector<uint8_t>(uint32_t sequence)>;

std::expected<AppendResult, RecordFileError> appendRecord(const std::filesystem::path &path, RecordKind kind,
                                                          Capacity capacity, const RecordBuilder &build)
{
    RollOverWorker &worker = RollOverWorker::instance();
    const AppendHold hold(worker);
    worker.completeIfReady(path.string());
    const auto existing = ensureRecordFileHeld(path, kind);
    if (!existing)
        return std::unexpected(existing.error());
    const size_t size = recordSize(kind);
    auto opened = openRecordFile(path);
    if (!opened)
        return std::unexpected(opened.error());
    Fd fd = std::move(*opened);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return failure(RecordFileError::Code::Unreadable, 0, "无法取得大小 " + path.string(), "cannot size " + path.string());
    uint64_t count = recordCountForSize(static_cast<uint64_t>(info.st_size), size);
    const bool dropping = capacity.records != 0 && capacity.whenFull == Capacity::WhenFull::DropOldest;
    const uint64_t step = capacity.dropAtOnce != 0 ? capacity.dropAtOnce : rollOverStep(capacity.records);
    // A file told to drop a set number at once is rewritten at once as well.
    const bool background = dropping && capacity.dropAtOnce == 0 &&
                            (capacity.records - std::min<uint64_t>(capacity.records, step)) * size >
                                kBackgroundRollOverBytes;
    const bool rewriting = background && worker.running(path.string());
    if (capacity.records != 0 && count >= capacity.records && !rewriting) {
        if (capacity.whenFull == Capacity::WhenFull::Refuse)
            return AppendResult{count, false};
        // A capacity lowered below what the file holds drops the excess as well.
        const uint64_t drop = std::min(count, count - capacity.records + step);
        if (!background) {
            const auto record = build(static_cast<uint32_t>(count - drop));
            if (auto rolled = rollOver(path, fd.get(), count, size, drop, record); !rolled)
                return std::unexpected(rolled.error());
            return AppendResult{count - drop + 1, true};
        }
        worker.start(path.string(), size, drop);
    }
    // At the end of the whole records: a partial record left by an interrupted append is
    // overwritten rather than shifting every later record off its place.
    const uint64_t offset = (count + 1) * size;
    const auto record = build(static_cast<uint32_t>(count));
    if (!writeAll(fd.get(), record, offset) || !fd.close())
        return failure(RecordFileError::Code::Unwritable, offset, "无法追加到 " + path.string(), "cannot append to " + path.string());
    ++count;
    // The file that has just become full starts dropping its oldest, so that in steady sampling
    // the new copy is ready by the next sample, which renames it, and the file never passes its
    // capacity.
    if (background && count >= capacity.records && !rewriting && !worker.running(path.string()))
        worker.start(path.string(), size, std::min(count, count - capacity.records + step));
    return AppendResult{count, true, background && worker.running(path.string())};
}

} // namespace

uint64_t rollOverStep(uint32_t capacity)
{
    return std::max<uint64_t>(1, capacity / 20);
}

std::expected<uint64_t, RecordFileError> ensureRecordFile(const std::filesystem::path &path, RecordKind kind)
{
    RollOverWorker &worker = RollOverWorker::instance();
    std::lock_guard hold(worker.lock);
    return ensureRecordFileHeld(path, kind);
}

std::expected<AppendResult, RecordFileError> appendBufferRecord(const std::filesystem::path &path,
                                                                const RecordTime &time,
                                                                const std::array<uint16_t, kBufferValues> &values,
                                                                Capacity capacity)
{
    return appendRecord(path, RecordKind::Buffer, capacity, [&](uint32_t sequence) {
        const auto bytes = encodeBufferRecord(BufferRecord{sequence, time, values});
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    });
}

std::expected<AppendResult, RecordFileError> appendAlarmRecord(const std::filesystem::path &path,
                                                               const RecordTime &time, uint8_t number,
                                                               std::u16string_view text, Capacity capacity)
{
    return appendRecord(path, RecordKind::Alarm, capacity, [&](uint32_t sequence) {
        const auto bytes = encodeAlarmRecord(AlarmRecord{sequence, time, number, alarmTextUnits(text)});
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    });
}

std::expected<uint64_t, RecordFileError> keepNewestRecords(const std::filesystem::path &path, RecordKind kind,
                                                           uint64_t keep)
{
    RollOverWorker &worker = RollOverWorker::instance();
    std::unique_lock hold(worker.lock);
    worker.finish(hold, path.string());
    const size_t size = recordSize(kind);
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return failure(RecordFileError::Code::Unreadable, 0, "无法打开 " + path.string(), "cannot open " + path.string());
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return failure(RecordFileError::Code::Unreadable, 0, "无法取得大小 " + path.string(), "cannot size " + path.string());
    const uint64_t count = recordCountForSize(static_cast<uint64_t>(info.st_size), size);
    if (count <= keep)
        return count;
    if (auto kept = rollOver(path, fd.get(), count, size, count - keep, {}); !kept)
        return std::unexpected(kept.error());
    return keep;
}

bool removeRecordFile(const std::filesystem::path &path)
{
    RollOverWorker &worker = RollOverWorker::instance();
    std::lock_guard hold(worker.lock);
    worker.cancel(path.string());
    return ::unlink(path.c_str()) == 0;
}

bool replaceRecordFile(const std::filesystem::path &path, const std::function<bool()> &place)
{
    RollOverWorker &worker = RollOverWorker::instance();
    std::lock_guard hold(worker.lock);
    const auto pending = worker.jobsOf(path);
    if (!place())
        return false;
    for (const auto &job : pending)
        worker.cancel(job);
    return true;
}

bool rollOverPending(const std::filesystem::path &path)
{
    RollOverWorker &worker = RollOverWorker::instance();
    std::lock_guard hold(worker.lock);
    return worker.running(path.string());
}

std::vector<std::filesystem::path> removeLeftoverSideFiles(const std::filesystem::path &folder)
{
    std::vector<std::filesystem::path> removed;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.ends_with(std::string(".db") + std::string(kSideSuffix)))
            continue;
        // A link is removed itself, never what it points to; a folder of that name is not ours.
        std::error_code unknown;
        const auto type = std::filesystem::symlink_status(it->path(), unknown).type();
        if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::symlink)
            continue;
        if (::unlink(it->path().c_str()) == 0)
            removed.push_back(it->path());
    }
    return removed;
}

bool completeRollOver(const std::filesystem::path &path)
{
    RollOverWorker &worker = RollOverWorker::instance();
    std::lock_guard hold(worker.lock);
    return worker.completeIfReady(path.string());
}

void finishRollOvers()
{
    RollOverWorker &worker = RollOverWorker::instance();
    std::unique_lock hold(worker.lock);
    worker.finishAll(hold);
}

} // namespace records
