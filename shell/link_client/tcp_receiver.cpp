#include "shell/link_client/tcp_receiver.h"

#include "platform/code_page.h"
#include "platform/spin_gate.h"
#include "platform/window_messages.h"
#include "shell/link_client/image_blocks.h"
#include "shell/link_frames/frame_builder.h"

#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <array>
#include <variant>

namespace link_client {

namespace {

Q_LOGGING_CATEGORY(linkLog, "orvex.link.receiver", QtWarningMsg)

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

QString blockHead(const link_frames::DroppedFrame &drop)
{
    if (!drop.block)
        return QString();
    return QStringLiteral(" (%1, %2, %3)").arg(drop.block->area).arg(drop.block->address).arg(drop.block->count);
}

} // namespace

// With several requests in flight the next chunk is already on its way: the receiver never asks
// again then.
TTCPthread::TTCPthread(ReceiverSetup setup)
    : setup_(std::move(setup)), replyWait_(setup_.chunksInFlight <= 1 ? QThread::idealThreadCount() : 0)
{
    setup_.chunksInFlight = std::max(1, setup_.chunksInFlight);
}

TTCPthread::~TTCPthread() { Terminate(); }

void TTCPthread::AttachClient(std::shared_ptr<LinkSocket> client) { client_ = std::move(client); }

void TTCPthread::Resume()
{
    if (client_ && !thread_.joinable())
        thread_ = std::thread([this] { Execute(); });
}

void TTCPthread::Terminate()
{
    if (client_)
        client_->shutdown();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void TTCPthread::Execute()
{
    std::array<uint8_t, 64 * 1024> buffer;
    for (;;) {
        setup_.receiverIdle->store(true);
        // A chunk asked for comes a round trip later: asking the socket again until then costs
        // less than sleeping and being woken for it, as long as the server has a processor to
        // answer on; the gate closes when the waits run out.
        const bool replyDue = requestedUpTo_ > fileReceived_ && writer_.isOpen() && replyWait_.open();
        bool answered = false;
        const auto got = replyDue ? client_->readExpected(buffer, kChunkReplyWait, &answered) : client_->read(buffer);
        if (replyDue)
            replyWait_.ended(answered);
        if (!got)
            break;
        setup_.receiverIdle->store(false);
        auto items = parser_.feed(std::span(buffer).first(*got));
        for (auto &item : items)
            handle(item);
        sendRequests();
    }
    // The connection is over: a file still open ends here, with what had arrived, and its writer
    // thread with it.
    writer_.abandon();
    setup_.state->fileTransferActive = false;
    setup_.receiverIdle->store(true);
    post(WM_LINKCLOSED, setup_.serial);
}

void TTCPthread::handle(link_frames::FromServer &item)
{
    using namespace link_frames;
    setup_.state->linkActivityTicks = kActivityTicks;
    std::visit(Overloaded{
                   [this](const MsgRegisterBlock &block) { ReceiveRegisterBlock(block); },
                   [this](const MsgBitBlock &block) { ReceiveBitBlock(block); },
                   [this](const MsgFileTransfer &file) { ReceiveFile(file); },
                   [this](const FileData &data) { ReceiveFileData(data); },
                   [this](const FileComplete &) { fileComplete(); },
                   [this](const MsgTransferDone &) {
                       downloadBytes_ = 0;
                       post(WM_TRANSFERDONE);
                   },
                   [this](const MsgSwitchScreen &screen) { post(WM_SWITCHSCREEN, screen.screen); },
                   [this](const MsgPortOpenFailed &port) { post(WM_PORTFAILED, port.port); },
                   [this](const MsgWriteGivenUp &given) {
                       post(WM_WRITEGIVENUP,
                            packWriteGivenUp(given.kind, given.area, given.address, given.count, given.outcome));
                   },
                   [this](const DroppedFrame &drop) { dropped(drop); },
                   [this](const RefusedFile &refusal) { refused(refusal); },
               },
               item);
}

void TTCPthread::ReceiveFile(const link_frames::MsgFileTransfer &file)
{
    fileName_ = platform::decodeSettingsText(QByteArray::fromStdString(file.name));
    // Each file is bounded on its own; so is a download, or a server announcing file after file
    // could fill the disk.
    if (file.size > setup_.maxDownloadBytes - std::min(downloadBytes_, setup_.maxDownloadBytes)) {
        endTransfer(text(QStringLiteral("传输文件[ ") + fileName_ + QStringLiteral(" ]超出一次下载的总量限制，传输结束！"),
                         QStringLiteral("Transfer file[ ") + fileName_
                             + QStringLiteral(" ]refused (one download may bring at most %1 bytes), transfer ended!")
                                   .arg(setup_.maxDownloadBytes)));
        return;
    }
    downloadBytes_ += file.size;
    setup_.state->receivedFiles.add(fileName_);
    fileSize_ = file.size;
    fileReceived_ = 0;
    requestedUpTo_ = 0;
    progressToldForFile_ = false;
    if (!writer_.open(setup_.runFolder + QLatin1Char('/') + fileName_)) {
        const QString reason = writer_.reason();
        endTransfer(text(QStringLiteral("文件[ ") + fileName_ + QStringLiteral(" ]无法创建：") + reason + QStringLiteral("，传输结束！"),
                         QStringLiteral("File[ ") + fileName_ + QStringLiteral(" ]could not be created: ") + reason
                             + QStringLiteral(", transfer ended!")));
        return;
    }
    setup_.state->fileTransferActive = true;
    setup_.state->progressSize = fileSize_;
    requestChunk(0);
    requestChunks(0);
}

void TTCPthread::ReceiveFileData(const link_frames::FileData &data)
{
    if (!writer_.isOpen())
        return;
    // The next chunks are asked for before this one is handed to the writer: the requests go out
    // together once the read's frames are handled, while the writer thread stores them. A write
    // that failed ends the link all the same, and what the server sends meanwhile goes nowhere.
    const uint64_t arrived = fileReceived_ + data.bytes.size();
    // The last requests of a file went out chunks ago: each chunk that comes shows the transfer alive.
    setup_.state->transferWatchdogTicks = kWatchdogTransfer;
    requestChunks(arrived);
    if (!writer_.append(data.bytes)) {
        writeFailed();
        return;
    }
    fileReceived_ = arrived;
    setup_.state->progressReceived = fileReceived_;
    showProgress();
}

// A notice per chunk would wake the main window thousands of times a second, each wake-up taken
// from the chunk loop on a busy machine; nobody reads a status text that changes faster than
// this. A file's first and last chunks are always told, so the status names the file's size as
// soon as it comes and ends on the whole of it; while a notice is still on its way it shows the
// newest position when it is read.
void TTCPthread::showProgress()
{
    const auto now = std::chrono::steady_clock::now();
    const bool due =
        !progressToldForFile_ || fileReceived_ >= fileSize_ || now - lastProgressNotice_ >= kProgressNoticeEvery;
    if (!due || setup_.state->progressPosted.exchange(true))
        return;
    progressToldForFile_ = true;
    lastProgressNotice_ = now;
    post(WM_LINKPROGRESS);
}

void TTCPthread::writeFailed()
{
    // A short file has no system reason: the server sent less than it announced.
    const QString reason = writer_.reason();
    const QString zh = reason.isEmpty() ? QStringLiteral("收到的字节少于宣布的大小") : reason;
    const QString en = reason.isEmpty() ? QStringLiteral("fewer bytes arrived than announced") : reason;
    endTransfer(text(QStringLiteral("文件[ ") + fileName_ + QStringLiteral(" ]写入失败：") + zh + QStringLiteral("，传输结束！"),
                     QStringLiteral("File[ ") + fileName_ + QStringLiteral(" ]could not be written: ") + en
                         + QStringLiteral(", transfer ended!")));
}

void TTCPthread::fileComplete()
{
    if (!writer_.isOpen())
        return;
    // The file is whole on the disk before anything says so: the done message comes after this.
    if (!writer_.finish(fileSize_)) {
        writeFailed();
        return;
    }
    setup_.state->fileTransferActive = false;
}

// Tops the requests up to the chunks kept in flight, counted from what has arrived; none past the
// file's end, where the server goes on with the next file.
void TTCPthread::requestChunks(uint64_t arrived)
{
    const uint64_t window = uint64_t{link_frames::kMaxChunkLength} * static_cast<uint64_t>(setup_.chunksInFlight);
    while (requestedUpTo_ < fileSize_ && requestedUpTo_ - std::min(requestedUpTo_, arrived) < window
           && (arrived >= requestedUpTo_ || setup_.chunksInFlight > 1))
        requestChunk(requestedUpTo_);
}

// At most 2048 bytes, and one request of 0 for an empty file.
void TTCPthread::requestChunk(uint64_t from)
{
    setup_.state->linkActivityTicks = kActivityTicks;
    setup_.state->transferWatchdogTicks = kWatchdogTransfer;
    const uint16_t length = link_frames::nextChunkLength(fileSize_, from);
    requestedUpTo_ = from + length;
    const link_frames::Bytes request = link_frames::encode(link_frames::MsgChunkRequest{length});
    requests_.insert(requests_.end(), request.begin(), request.end());
}

// One write for all the requests a read's chunks made room for: each send costs the server a
// wake-up, and on a loaded machine each wake-up a wait for a processor.
void TTCPthread::sendRequests()
{
    if (requests_.empty())
        return;
    client_->write(requests_);
    requests_.clear();
}

// The screen draws what a block changed as soon as it is told, not on its next pass.
void TTCPthread::ReceiveRegisterBlock(const link_frames::MsgRegisterBlock &block)
{
    const auto changed = copyRegisterBlock(*setup_.words, block);
    if (!changed) {
        dropped({0, 0, link_frames::code::RegisterBlock, link_frames::DropReason::AddressOutside,
                 link_frames::BlockHead{block.area, static_cast<uint16_t>(block.values.size()), block.address}});
        return;
    }
    setup_.state->lastBlockEnd = int32_t{block.address} + static_cast<int32_t>(block.values.size());
    if (setup_.state->imageChanges.addWords(*changed))
        post(WM_IMAGESCHANGED);
}

void TTCPthread::ReceiveBitBlock(const link_frames::MsgBitBlock &block)
{
    const auto changed = copyBitBlock(*setup_.bits, block);
    if (!changed) {
        dropped({0, 0, link_frames::code::BitBlock, link_frames::DropReason::AddressOutside,
                 link_frames::BlockHead{block.area, static_cast<uint16_t>(block.values.size()), block.firstIndex}});
        return;
    }
    if (setup_.state->imageChanges.addBits(*changed))
        post(WM_IMAGESCHANGED);
}

// Bad checks and unknown code words are line noise and stay quiet; a block that does not fit the
// images says the server and this project disagree, which the operator should learn once.
void TTCPthread::dropped(const link_frames::DroppedFrame &drop)
{
    const QString reason = QString::fromUtf8(link_frames::describe(drop.reason));
    qCDebug(linkLog).noquote() << "frame" << drop.code << "dropped at" << drop.offset << ":" << reason << blockHead(drop);
    if (drop.reason == link_frames::DropReason::BadCheck || drop.reason == link_frames::DropReason::UnknownCode)
        return;
    if (!reported_.insert({drop.code, drop.reason}).second)
        return;
    setup_.recentEvent(text(QStringLiteral("接收的数据块超出寄存器范围，已丢弃！") + blockHead(drop),
                            QStringLiteral("Received block dropped: ") + reason + blockHead(drop)));
}

void TTCPthread::refused(const link_frames::RefusedFile &refusal)
{
    const QString line = platform::decodeSettingsText(QByteArray::fromStdString(refusal.line));
    endTransfer(text(QStringLiteral("传输文件[ ") + line + QStringLiteral(" ]的名称或大小无效，传输结束！"),
                     QStringLiteral("Transfer file[ ") + line + QStringLiteral(" ]refused (")
                         + QString::fromUtf8(link_frames::describe(refusal.reason)) + QStringLiteral("), transfer ended!")));
}

// The download cannot go on: the server would wait for a request that never comes. The link
// closes now and the next 500 ms tick gives the Connect button back.
void TTCPthread::endTransfer(const QString &event)
{
    writer_.abandon();
    setup_.state->fileTransferActive = false;
    setup_.state->transferWatchdogTicks = 0;
    setup_.recentEvent(event);
    client_->shutdown();
}

void TTCPthread::post(int message, std::intptr_t wParam) const
{
    platform::postWindowMessage(setup_.window, message, wParam);
}

QString TTCPthread::text(const QString &chinese, const QString &english) const
{
    return setup_.chineseUI ? chinese : english;
}

} // namespace link_client
