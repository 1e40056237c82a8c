// What the receiver thread and the main thread share about one link, and the window messages
// the receiver posts to the main window.
#pragma once

#include "shell/registers/register_images.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace link_client {

// The main window's message numbers for the receiver's notices.
inline constexpr int WM_TRANSFERDONE = 51914;
inline constexpr int WM_SWITCHSCREEN = 52171;   // WParam: the screen
inline constexpr int WM_PORTFAILED = 56283;     // WParam: the 1-based serial port
// The link's own notices, in the range Windows leaves to applications.
inline constexpr int WM_LINKPROGRESS = 0x8001;  // read the progress from LinkState
inline constexpr int WM_LINKCLOSED = 0x8002;    // WParam: the connection's serial number
inline constexpr int WM_IMAGESCHANGED = 0x8003; // take the changes from LinkState
inline constexpr int WM_WRITEGIVENUP = 0x8004;  // WParam: packWriteGivenUp

// A write the server gave up, in one WParam: address and count in the high words, the area, the
// kind and the outcome in the low.
inline std::intptr_t packWriteGivenUp(uint16_t kind, uint16_t area, uint16_t address, uint16_t count, uint16_t outcome)
{
    return static_cast<std::intptr_t>((uint64_t(address) << 32) | (uint64_t(count) << 16) | ((area & 0x3Fu) << 2)
                                      | ((outcome & 1u) << 1) | (kind & 1u));
}

// The names of the files the server sent since the last connect or project load: the receiver
// adds them, the main thread takes them when it empties the run folder for the load.
class ReceivedFiles {
public:
    void add(const QString &name)
    {
        const std::scoped_lock lock(mutex_);
        if (!names_.contains(name))
            names_ << name;
    }
    QStringList take()
    {
        const std::scoped_lock lock(mutex_);
        return std::exchange(names_, {});
    }

private:
    std::mutex mutex_;
    QStringList names_;
};

// What the link's blocks changed in the images since the main thread last took it. One notice
// stands for every change until the take, so a burst of blocks is one message, and a change that
// comes after the take is told again.
class ImageChanges {
public:
    // True when nothing was waiting: the caller then tells the main thread.
    bool addWords(const registers::ChangedCells &cells) { return add(&cells, nullptr); }
    bool addBits(const registers::ChangedCells &cells) { return add(nullptr, &cells); }
    registers::ImageChanged take()
    {
        const std::scoped_lock lock(mutex_);
        return std::exchange(waiting_, {});
    }

private:
    bool add(const registers::ChangedCells *words, const registers::ChangedCells *bits)
    {
        const std::scoped_lock lock(mutex_);
        const bool told = !waiting_.empty();
        if (words != nullptr)
            waiting_.words.add(*words);
        if (bits != nullptr)
            waiting_.bits.add(*bits);
        return !told && !waiting_.empty();
    }

    std::mutex mutex_;
    registers::ImageChanged waiting_;
};

// Each value is written whole by one thread and read by the other; none needs a lock. The tick
// counters are set by the receiver and counted down by the 500 ms tick.
struct LinkState {
    std::atomic<bool> fileTransferActive{false};
    std::atomic<int> linkActivityTicks{0};
    std::atomic<int> transferWatchdogTicks{0};
    // Address + count of the last word block received.
    std::atomic<int32_t> lastBlockEnd{0};

    // The file being received: bytes so far and its size. One progress notice is posted at a
    // time; the main thread clears the flag before it reads.
    std::atomic<uint64_t> progressReceived{0};
    std::atomic<uint64_t> progressSize{0};
    std::atomic<bool> progressPosted{false};

    ReceivedFiles receivedFiles;
    ImageChanges imageChanges;
};

inline constexpr int kActivityTicks = 30;        // 15 s without a frame shows the link interrupted
inline constexpr int kWatchdogConnecting = 10;
inline constexpr int kWatchdogTransfer = 60;     // 30 s without a chunk closes the link

} // namespace link_client
