// Saves the retained-register files in a thread of its own, so that a client's start code never
// holds the network thread for two synced file writes, and skips a save whose file would come out
// as it was last saved.
#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace merlo {

struct ServerContext;

class RetainedSaver {
public:
    struct File {
        QString path;
        std::vector<uint8_t> bytes;
    };
    // Ready once every file of the save is on disk (or failed); its log lines are handed to the
    // save's log function first.
    using Done = std::shared_future<void>;
    using Log = std::function<void(const QString &)>;

    RetainedSaver();
    ~RetainedSaver();
    RetainedSaver(const RetainedSaver &) = delete;
    RetainedSaver &operator=(const RetainedSaver &) = delete;

    // Files equal to what this saver last wrote to their path are left as they are.
    Done save(std::vector<File> files, Log log);
    // How many files were written since start (tests and the benchmark).
    int written() const;

    // The file on disk as the file system tells it apart: another writer's rename makes a new one.
    struct FileStamp {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = -1;
        int64_t modifiedNs = 0;
        bool operator==(const FileStamp &) const = default;
    };

private:
    struct Job {
        std::vector<File> files;
        Log log;
        std::promise<void> done;
    };
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    // What this saver last wrote to each file, and the file it made: a save of the same bytes is
    // skipped only while nobody else (Orvex at its exit, a synchronous save) replaced that file.
    struct Saved {
        std::vector<uint8_t> bytes;
        FileStamp stamp;
    };
    std::map<QString, Saved> lastSaved_;
    bool stopping_ = false;
    int written_ = 0;
    std::thread worker_;
};

// The images of Link1.Dat and Link2.Dat in the server's layout as they stand; none without an
// ApplicationPath.
std::vector<RetainedSaver::File> retainedFileImages(ServerContext &context);

} // namespace merlo
