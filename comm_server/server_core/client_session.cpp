#include "comm_server/server_core/client_session.h"

#include "comm_server/server_core/link_writes.h"
#include "comm_server/server_core/retained_registers.h"
#include "comm_server/server_core/retained_saver.h"
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_core/server_messages.h"
#include "platform/window_messages.h"

#include <QDateTime>

#include <type_traits>

namespace merlo {

namespace {

// Message ids with an action of their own; every other id is only logged.
int messageForId(uint16_t id)
{
    switch (id) {
    case 0xFFFA: return WM_METERSOPEN;
    case 0xFFFB: return WM_METERSCLOSE;
    case 0xFFFC: return WM_METERSCLEAR;
    case 0xFFFD: return WM_RELOADDAT;
    default: return 0;
    }
}

std::vector<ReadSchemeEntry> schemeEntries(const std::vector<link_frames::SchemeEntry> &entries)
{
    std::vector<ReadSchemeEntry> out;
    out.reserve(entries.size());
    for (const auto &e : entries)
        out.push_back(ReadSchemeEntry{static_cast<uint8_t>(e.kind & 0xFF), static_cast<uint8_t>(e.area & 0xFF), e.first, e.count});
    return out;
}

} // namespace

ClientSession::ClientSession(ServerContext &context, Peer peer, Send send, Log log)
    : context_(context), peer_(std::move(peer)), send_(std::move(send)), log_(std::move(log))
{
    download_.setSharedFiles(&context_.sharedFiles);
}

// What a connection may send before its start code registers it: the start code, and the frames
// that only write to the link log. Schemes, station lists, writes and messages change what the
// server polls and does for its clients, and only a client may change that.
template <class Frame>
constexpr bool heardUnregistered()
{
    return std::is_same_v<Frame, link_frames::MsgStartTransfer> || std::is_same_v<Frame, link_frames::MsgChunkRequest>
        || std::is_same_v<Frame, link_frames::MsgScreenReport> || std::is_same_v<Frame, link_frames::MsgTimePulse>
        || std::is_same_v<Frame, link_frames::DroppedFrame>;
}

void ClientSession::received(std::span<const uint8_t> bytes)
{
    for (const link_frames::FromClient &frame : parser_.feed(bytes)) {
        std::visit(
            [this](const auto &f) {
                using Frame = std::decay_t<decltype(f)>;
                if constexpr (!heardUnregistered<Frame>()) {
                    if (!context_.clients.contains(peer_.id)) {
                        notRegistered();
                        return;
                    }
                }
                handle(f);
            },
            frame);
    }
}

void ClientSession::notRegistered()
{
    // Said once per connection: a peer that sends nothing else would otherwise fill the log.
    if (unregisteredFrames_++ == 0)
        dropped(QStringLiteral("not registered by a start code, its frames are not taken"));
}

void ClientSession::dropped(const QString &what) const
{
    log(QStringLiteral("Drop from ") + peer_.ip + QStringLiteral(": ") + what);
}

// A message the same as the one this client posted last, while that one still waits and no client
// has posted since, would only do again what the window is about to do: it is merged into it. The
// window handles a client's messages in order, so one of them waiting means the last one does.
void ClientSession::post(int message, std::intptr_t wParam, std::intptr_t lParam)
{
    // With no window (a server run on its own) nothing waits, and nothing counts to its share.
    if (!context_.mainWindow)
        return;
    const std::uint64_t latest = context_.windowPosts.load();
    if (lastPost_ && lastPost_->message == message && lastPost_->wParam == wParam && lastPost_->lParam == lParam
        && lastPost_->sequence == latest && windowMessagesWaiting() > 0) {
        ++mergedPosts_;
        return;
    }
    // The reload reads both files whole: one waiting does what any number would.
    if (message == WM_RELOADDAT && context_.reloadPending.exchange(true)) {
        ++mergedPosts_;
        return;
    }
    lastPost_ = Posted{message, wParam, lParam, ++context_.windowPosts};
    ++windowPosts_;
    platform::postCountedWindowMessage(context_.mainWindow, {windowMessagesWaiting_, context_.windowMessagesWaiting}, message,
                                       wParam, lParam);
}

void ClientSession::handle(const link_frames::MsgScreenReport &frame)
{
    log(QString());
    log(QStringLiteral("Page:") + QString::number(frame.screen));
}

void ClientSession::handle(const link_frames::MsgSendMessageID &frame)
{
    if (const int message = messageForId(frame.messageId))
        post(message);
    log(QString());
    log(QStringLiteral("Page:") + QString::number(frame.screen) + QStringLiteral(" Information ID:")
        + QString::number(frame.messageId));
}

void ClientSession::handle(const link_frames::MsgTimePulse &frame)
{
    log(QString());
    log(QStringLiteral("时间脉冲:") + QString::number(frame.screenItem >> 8) + QStringLiteral("页 第")
        + QString::number(frame.screenItem & 255) + QStringLiteral("个=") + QString::number(frame.value1)
        + QStringLiteral(":") + QString::number(frame.value2));
}

void ClientSession::handle(const link_frames::MsgRegisterBlock &frame)
{
    std::vector<WriteEntry> lost;
    if (senderWRegister(context_, frame.area, frame.address, frame.values, &lost, peer_.id) == WordWrite::NoWriteCode)
        dropped(QStringLiteral("word area %1 has no PLC write code").arg(frame.area));
    for (const WriteEntry &entry : lost)
        log(droppedWriteLine(entry));
    if (context_.meterSettings)
        context_.meterSettings->writeMeterSetting(frame.area, frame.address, frame.values, true);
}

void ClientSession::handle(const link_frames::MsgBitBlock &frame)
{
    if (frame.values.empty()) {
        dropped(QStringLiteral("bit block without a bit"));
        return;
    }
    // The value travels with the message, so a later frame cannot change it; the writer too, so
    // that a full write queue is shared fairly. Area and count keep to their bytes, as the window
    // reads them, so that a block of 256 bits or more cannot pass for another writer.
    post(WM_BITWRITE, (frame.area & 0xFF) + 256 * static_cast<std::intptr_t>(frame.values.size() & 0xFF)
                          + (static_cast<std::intptr_t>(peer_.id) << 16),
         frame.firstIndex + 65536 * static_cast<std::intptr_t>(frame.values.front()));
}

void ClientSession::handle(const link_frames::MsgMemoText &frame)
{
    log(QString());
    log(QStringLiteral("MemoID:") + QString::number(frame.memo) + QStringLiteral("Length:")
        + QString::number(frame.text.size()) + QStringLiteral(" ={"));
    QString text = QString::fromUtf8(frame.text.data(), static_cast<qsizetype>(frame.text.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    log(text);
    log(QStringLiteral("}"));
}

void ClientSession::handle(const link_frames::MsgExtendSettings &frame)
{
    auto list = stationListFrom(frame.bytes);
    if (!list) {
        dropped(QStringLiteral("extension settings, ") + list.error());
        return;
    }
    context_.stations.replace(*list);
}

void ClientSession::handle(const link_frames::MsgReadScheme &frame)
{
    ReadSchemes schemes{schemeEntries(frame.link1), schemeEntries(frame.link2)};
    // The entries that fit are still polled; what does not fit is cut to the images.
    for (const QString &change : clipSchemes(schemes))
        dropped(QStringLiteral("read scheme, ") + change);
    context_.readSchemes.replace(std::move(schemes));
    post(WM_SCHEME1);
    if (context_.header.with([](const ServerHeader &h) { return h.link2Used(); }))
        post(WM_SCHEME2);
}

void ClientSession::handle(const link_frames::MsgProjectHeader &frame)
{
    // The header is the sole registered client's: a second client's, or an unregistered
    // peer's, would reopen the links under the first.
    if (!context_.clients.isSoleClient(peer_.id))
        return;
    std::array<uint8_t, kStoredHeaderBytes> bytes{};
    std::copy(frame.header.begin(), frame.header.end(), bytes.begin());
    bytes[126] = static_cast<uint8_t>(frame.link1Port & 0xFF);
    bytes[127] = static_cast<uint8_t>(frame.link1Port >> 8);
    bytes[128] = static_cast<uint8_t>(frame.link2Port & 0xFF);
    bytes[129] = static_cast<uint8_t>(frame.link2Port >> 8);
    const auto applied = context_.header.with([&](ServerHeader &h) {
        auto next = applyHeader(bytes, h);
        if (next)
            h = *next;
        return next;
    });
    if (!applied) {
        dropped(QStringLiteral("project header, ") + applied.error());
        return;
    }
    post(WM_LINK1OPEN);
    if (applied->link2Used())
        post(WM_LINK2OPEN);
    for (const QString &line : headerLogLines(*applied))
        log(line);
}

void ClientSession::handle(const link_frames::MsgStartTransfer &)
{
    // Its own download is running: starting it again would only pile up replies it has not read.
    if (download_.active()) {
        dropped(QStringLiteral("start code while its download runs"));
        return;
    }
    // A further client's download first keeps what the clients so far wrote.
    std::shared_future<void> saved;
    if (context_.clients.size() > 0)
        saved = saveRetained();
    const QStringList files = context_.offeredFiles.files();
    if (context_.clients.add(peer_.id, peer_.ip, peer_.port, QDateTime::currentDateTime()))
        post(WM_NEWCLIENT, static_cast<std::intptr_t>(peer_.id));
    context_.clients.beginPause(peer_.id);
    replyToDownload(download_.start(files, std::move(saved)));
}

// The pause ends before the transfer's end goes out: once the client holds the whole project,
// the next broadcast reaches it.
void ClientSession::replyToDownload(const QByteArray &bytes)
{
    if (download_.takeFinished()) {
        context_.clients.endPause(peer_.id);
        ++downloadsFinished_;
    }
    send_(bytes);
}

std::shared_future<void> ClientSession::saveRetained()
{
    if (saver_)
        return saver_->save(retainedFileImages(context_), log_);
    for (const QString &line : saveBothRegisterDat(context_))
        log(line);
    return {};
}

void ClientSession::handle(const link_frames::MsgChunkRequest &frame)
{
    if (download_.active())
        ++chunkRequests_;
    replyToDownload(download_.chunk(frame.length));
}

void ClientSession::handle(const link_frames::DroppedFrame &frame)
{
    // A failed check and unknown code words are dropped silently, as the link has always done.
    if (frame.reason == link_frames::DropReason::BadCheck || frame.reason == link_frames::DropReason::UnknownCode)
        return;
    QString what = QString::fromLatin1(link_frames::describe(frame.reason).data(),
                                       static_cast<qsizetype>(link_frames::describe(frame.reason).size()));
    what += QStringLiteral(", code %1 at byte %2").arg(frame.code).arg(frame.offset);
    if (frame.block)
        what += QStringLiteral(", area %1 count %2 address %3").arg(frame.block->area).arg(frame.block->count).arg(frame.block->address);
    dropped(what);
}

} // namespace merlo
