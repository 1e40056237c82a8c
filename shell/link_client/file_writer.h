// Writes one received file on a thread of its own, so that the chunk loop asks for the next chunk
// while the last ones go to the disk.
#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace link_client {

class FileWriter {
public:
    // Bytes handed to the thread at once: one write and one wake-up for 32 chunks of 2048.
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    // Full blocks that may wait for the disk before append waits in turn.
    static constexpr std::size_t kBlocksWaiting = 4;

    FileWriter() = default;
    // Removes an unfinished file, as abandon does.
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    // Opens or creates the file without emptying it first: emptying a file of several megabytes
    // costs a pass over all its pages, and finish cuts it to what was written. A link in the
    // file's place is not followed. False when it cannot be opened for writing.
    bool open(const QString &path);
    bool isOpen() const { return fd_ >= 0; }
    // False once a write has failed; nothing after the failed write reaches the file.
    bool append(std::span<const uint8_t> bytes);
    // Writes what is left, waits for the thread and cuts the file to size; true only when every
    // byte was written, the file has that size and closed without error. A file that failed is
    // removed: cut or short, it would be read as a whole member of the project.
    bool finish(uint64_t size);
    // Ends the thread and removes the unfinished file.
    void abandon();
    // The system's reason for the last failure of open or finish; empty when it had none (a file
    // shorter than announced).
    QString reason() const;

private:
    using Block = std::vector<uint8_t>;

    void handOver(std::unique_lock<std::mutex> &lock);
    void run();
    bool writeBlock(const Block &block);
    // Ends the thread after the blocks waiting; true when every write succeeded.
    bool drain();
    bool closeAt(uint64_t size);

    void removeFile();

    int fd_ = -1;
    QString path_;
    int error_ = 0;
    // Set by the thread alone, handed to error_ under the lock.
    int writeError_ = 0;
    std::thread thread_;
    // Filled by append on the receiver thread only.
    Block filling_;
    // Owned by the thread while it writes; written_ is read after it ended.
    uint64_t written_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> waiting_;
    std::vector<Block> spare_;
    bool failed_ = false;
    bool ending_ = false;
};

} // namespace link_client
