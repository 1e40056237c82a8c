// One client's connection: what the server does with each frame the client sends, and the
// project download it answers with. No sockets here: bytes in, bytes out through a callback.
#pragma once

#include "comm_server/server_core/client_table.h"
#include "comm_server/server_core/project_download.h"
#include "shell/link_frames/frame_parser.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace merlo {

class RetainedSaver;
struct ServerContext;

class ClientSession {
public:
    struct Peer {
        ConnectionId id = 0;
        QString ip;
        quint16 port = 0;
    };
    using Send = std::function<void(const QByteArray &)>;
    using Log = std::function<void(const QString &)>;

    ClientSession(ServerContext &context, Peer peer, Send send, Log log);

    void received(std::span<const uint8_t> bytes);
    // Where a start code's save of the retained registers goes; without one it is saved here.
    void setRetainedSaver(RetainedSaver *saver) { saver_ = saver; }
    // While its own download runs, a frame between two chunks would land inside a file.
    bool downloading() const { return download_.active(); }
    // The chunk requests of its own downloads it has sent so far.
    qint64 chunkRequests() const { return chunkRequests_; }
    // Its downloads that ended with the transfer's end.
    qint64 downloadsFinished() const { return downloadsFinished_; }
    // The messages this client's frames posted to the main window that it has not handled yet.
    int windowMessagesWaiting() const { return windowMessagesWaiting_->load(); }
    // The messages its frames posted to the main window so far, and those merged into the one
    // before them instead.
    qint64 windowPosts() const { return windowPosts_; }
    qint64 mergedPosts() const { return mergedPosts_; }

private:
    void handle(const link_frames::MsgScreenReport &frame);
    void handle(const link_frames::MsgSendMessageID &frame);
    void handle(const link_frames::MsgTimePulse &frame);
    void handle(const link_frames::MsgRegisterBlock &frame);
    void handle(const link_frames::MsgBitBlock &frame);
    void handle(const link_frames::MsgMemoText &frame);
    void handle(const link_frames::MsgExtendSettings &frame);
    void handle(const link_frames::MsgReadScheme &frame);
    void handle(const link_frames::MsgProjectHeader &frame);
    void handle(const link_frames::MsgStartTransfer &frame);
    void handle(const link_frames::MsgChunkRequest &frame);
    void handle(const link_frames::DroppedFrame &frame);

    void notRegistered();
    void log(const QString &line) const { log_(line); }
    void dropped(const QString &what) const;
    void post(int message, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
    std::shared_future<void> saveRetained();
    void replyToDownload(const QByteArray &bytes);

    ServerContext &context_;
    Peer peer_;
    Send send_;
    Log log_;
    link_frames::FromClientParser parser_;
    ProjectDownload download_;
    RetainedSaver *saver_ = nullptr;
    qint64 unregisteredFrames_ = 0;
    qint64 chunkRequests_ = 0;
    qint64 downloadsFinished_ = 0;
    struct Posted {
        int message = 0;
        std::intptr_t wParam = 0;
        std::intptr_t lParam = 0;
        std::uint64_t sequence = 0;   // of all clients' posts
    };
    std::optional<Posted> lastPost_;
    qint64 windowPosts_ = 0;
    qint64 mergedPosts_ = 0;
    // Shared with the messages on their way: one may outlive the session.
    std::shared_ptr<std::atomic<int>> windowMessagesWaiting_ = std::make_shared<std::atomic<int>>(0);
};

} // namespace merlo
