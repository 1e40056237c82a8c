/*
 * Passes save jobs from the calling threads to one worker thread through a queue under mutex_, and
 * the worker takes them in the order they came. For each path it remembers the bytes it last wrote
 * and the stamp of the file that resulted, and skips a file while both still match. The caller
 * gets a future that becomes ready once the job's last file has been written, skipped or has
 * failed.
 */
#include "comm_server/server_core/retained_saver.h"

#include "comm_server/server_core/retained_registers.h"
#include "comm_server/server_core/server_context.h"
#include "shell/registers/retained_file.h"
#include "shell/registers/whole_file.h"

#include <QFile>

#include <sys/stat.h>

namespace merlo {

namespace {

RetainedSaver::FileStamp stampOf(const QString &path)
{
    struct stat info {};
    // Without a stat result the stamp keeps size -1, which no existing file has.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), static_cast<int64_t>(info.st_size),
            static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

} // namespace

// worker_ is declared last, so the mutex, queue and map that run() uses exist before the thread
// starts.
RetainedSaver::RetainedSaver() : worker_([this] { run(); }) {}

RetainedSaver::~RetainedSaver()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

RetainedSaver::Done RetainedSaver::save(std::vector<File> files, Log log)
{
    Job job{std::move(files), std::move(log), {}};
    // The future is taken before the job moves into the queue, because the promise moves along
    // with it.
    Done done = job.done.get_future().share();
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
    return done;
}

int RetainedSaver::written() const
{
    std::lock_guard lock(mutex_);
    return written_;
}

// Jobs left at the end are still saved: a client's registers are not dropped on the way out.
void RetainedSaver::run()
{
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // The wait ends with an empty queue only when stopping_ is set, so this exit comes after
        // the last job.
        if (jobs_.empty())
            return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        for (File &file : job.files) {
            const auto last = lastSaved_.find(file.path);
            if (last != lastSaved_.end() && last->second.bytes == file.bytes && last->second.stamp == stampOf(file.path))
                continue;
            // Writing and logging run unlocked, so save() and written() never wait for the disk;
            // the log function is called in the worker thread.
            lock.unlock();
            const std::error_code error = registers::replaceFile(file.path.toStdString(), file.bytes);
            if (job.log)
                job.log(registerFileLine("Save", file.path, !error, QString::fromStdString(error.message())));
            lock.lock();
            if (error) {
                // With the entry gone, the next save of this path is written even if its bytes are
                // the same.
                lastSaved_.erase(file.path);
            } else {
                lastSaved_[file.path] = Saved{std::move(file.bytes), stampOf(file.path)};
                ++written_;
            }
        }
        job.done.set_value();
    }
}

std::vector<RetainedSaver::File> retainedFileImages(ServerContext &context)
{
    std::vector<RetainedSaver::File> files;
    for (const RegisterFile &file : registerFiles(context.applicationPath.copy()))
        files.push_back(
            {file.path, registers::encodeRetained(registers::serverLayout(), file.base, context.words, nullptr)});
    return files;
}

} // namespace merlo
