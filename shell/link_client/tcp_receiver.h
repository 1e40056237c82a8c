// The receiver thread of Orvex's link: reads what the link server sends, copies blocks into the
// images, writes the project files into the run folder and asks for them chunk by chunk. Whatever
// concerns a window it posts to the main window.
#pragma once

#include "platform/spin_gate.h"
#include "shell/link_client/file_writer.h"
#include "shell/link_client/link_socket.h"
#include "shell/link_client/link_state.h"
#include "shell/link_frames/file_announcement.h"
#include "shell/link_frames/frame_parser.h"
#include "shell/registers/register_images.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <thread>
#include <vector>

class QObject;

namespace link_client {

// The project archive at its largest and the two retained-register files.
inline constexpr uint64_t kMaxDownloadBytes = link_frames::kMaxAnnouncedFileSize + (uint64_t{4} << 20);

struct ReceiverSetup {
    LinkState *state = nullptr;
    registers::WordImage *words = nullptr;
    registers::BitImage *bits = nullptr;
    // False while a frame is being handled; the close handler waits for it.
    std::atomic<bool> *receiverIdle = nullptr;
    // Receives the posted window messages; outlives the thread.
    QObject *window = nullptr;
    // The connection's serial number, sent back with WM_LINKCLOSED.
    int serial = 0;
    QString runFolder;   // no trailing separator
    bool chineseUI = false;
    // Safe from any thread.
    std::function<void(const QString &)> recentEvent;
    uint64_t maxDownloadBytes = kMaxDownloadBytes;
    // Chunk requests kept in flight during a download: a link server answers each in the order
    // asked, so the next chunks are on their way while one is written.
    int chunksInFlight = 1;
};

class TTCPthread {
public:
    // The progress shown while a file arrives is told to the main window at most this often.
    static constexpr std::chrono::milliseconds kProgressNoticeEvery{50};
    // How long the receiver asks again for a chunk it requested before it sleeps until it comes,
    // with one request in flight; with several the next chunk is already on its way and asking
    // again would only take a processor a busy machine needs.
    static constexpr std::chrono::microseconds kChunkReplyWait{100};
    // What a download keeps in flight, in panel and in client mode alike: with one, each 2 KiB
    // chunk cost two process switches.
    static constexpr int kChunksInFlight = 8;

    explicit TTCPthread(ReceiverSetup setup);
    // Ends the connection and waits for the thread.
    ~TTCPthread();
    TTCPthread(const TTCPthread &) = delete;
    TTCPthread &operator=(const TTCPthread &) = delete;

    void AttachClient(std::shared_ptr<LinkSocket> client);
    // Starts the loop; call once, after AttachClient.
    void Resume();
    // Ends the connection, which ends the loop, and waits for it.
    void Terminate();

private:
    void Execute();
    void handle(link_frames::FromServer &item);
    void ReceiveFile(const link_frames::MsgFileTransfer &file);
    void ReceiveFileData(const link_frames::FileData &data);
    void fileComplete();
    void showProgress();
    void writeFailed();
    void ReceiveRegisterBlock(const link_frames::MsgRegisterBlock &block);
    void ReceiveBitBlock(const link_frames::MsgBitBlock &block);
    void dropped(const link_frames::DroppedFrame &drop);
    void refused(const link_frames::RefusedFile &refusal);
    void requestChunks(uint64_t arrived);
    void requestChunk(uint64_t from);
    void sendRequests();
    void endTransfer(const QString &event);
    void post(int message, std::intptr_t wParam = 0) const;
    QString text(const QString &chinese, const QString &english) const;

    ReceiverSetup setup_;
    std::shared_ptr<LinkSocket> client_;
    link_frames::FromServerParser parser_;
    std::thread thread_;

    FileWriter writer_;
    QString fileName_;
    uint64_t fileSize_ = 0;
    uint64_t fileReceived_ = 0;
    uint64_t requestedUpTo_ = 0;
    // The chunk requests the frames of one read added, sent together once they are handled.
    std::vector<uint8_t> requests_;
    platform::SpinGate replyWait_;
    std::chrono::steady_clock::time_point lastProgressNotice_{};
    bool progressToldForFile_ = false;
    // Bytes announced since the connection opened or the last project was complete.
    uint64_t downloadBytes_ = 0;
    // Reasons already reported on this connection: a server that keeps broadcasting a bad block
    // fills the recent events only once.
    std::set<std::pair<uint16_t, link_frames::DropReason>> reported_;
};

} // namespace link_client
