#include "comm_server/server_core/client_channel.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace merlo {

namespace {

// Past this much sent from its front the backlog is cut, so that it does not keep what went.
constexpr qsizetype kBacklogCompactBytes = 64 * 1024;

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace

std::unique_ptr<ClientChannel> ClientChannel::adopt(int descriptor, QObject *context, std::function<void()> readable,
                                                    std::function<void()> drained, std::function<void()> failed)
{
    std::unique_ptr<ClientChannel> channel(new ClientChannel(descriptor));
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != 0)
        return nullptr;
    // Frames are small and an operator waits for each: none waits for the one before to be
    // acknowledged.
    const int on = 1;
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr *>(&peer), &length) == 0) {
        channel->peerAddress_ = QHostAddress(reinterpret_cast<const sockaddr *>(&peer));
        if (peer.ss_family == AF_INET)
            channel->peerPort_ = ntohs(reinterpret_cast<const sockaddr_in &>(peer).sin_port);
        else if (peer.ss_family == AF_INET6)
            channel->peerPort_ = ntohs(reinterpret_cast<const sockaddr_in6 &>(peer).sin6_port);
    }
    channel->context_ = context;
    channel->drained_ = std::move(drained);
    channel->failed_ = std::move(failed);
    channel->readNotifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Read, context);
    QObject::connect(channel->readNotifier_, &QSocketNotifier::activated, context, std::move(readable));
    channel->writeNotifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Write, context);
    channel->writeNotifier_->setEnabled(false);
    ClientChannel *self = channel.get();
    QObject::connect(channel->writeNotifier_, &QSocketNotifier::activated, context, [self] { self->sendBacklog(); });
    return channel;
}

ClientChannel::~ClientChannel()
{
    close();
    counted(-bytesToWrite());
    // A notifier may be the one whose signal is running now: it goes once that has returned.
    for (QSocketNotifier *notifier : {readNotifier_.data(), writeNotifier_.data()}) {
        if (notifier) {
            QObject::disconnect(notifier, nullptr, nullptr, nullptr);
            notifier->deleteLater();
        }
    }
    ::close(fd_);
}

void ClientChannel::close()
{
    open_ = false;
    // Watched no more before the descriptor closes: a closed descriptor polls as ready for ever.
    if (readNotifier_)
        readNotifier_->setEnabled(false);
    if (writeNotifier_)
        writeNotifier_->setEnabled(false);
}

ClientChannel::ReadResult ClientChannel::read(std::span<char> into)
{
    if (!isOpen())
        return {Read::Closed, 0};
    for (;;) {
        const ssize_t got = ::recv(fd_, into.data(), into.size(), 0);
        if (got > 0)
            return {Read::Got, static_cast<std::size_t>(got)};
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && wouldBlock(errno))
            return {Read::Nothing, 0};
        return {Read::Closed, 0};
    }
}

ClientChannel::ReadResult ClientChannel::readWithin(std::span<char> into, std::chrono::nanoseconds time)
{
    const auto until = std::chrono::steady_clock::now() + time;
    for (;;) {
        const ReadResult got = read(into);
        if (got.outcome != Read::Nothing || std::chrono::steady_clock::now() >= until)
            return got;
    }
}

void ClientChannel::watchReading(bool on)
{
    if (readNotifier_)
        readNotifier_->setEnabled(on && isOpen());
}

namespace {

enum class Sent : uint8_t { All, Blocked, Failed };

// Sends data from sent on until all of it went or the system takes no more for now.
Sent sendFrom(int fd, const char *data, qsizetype size, qsizetype &sent)
{
    while (sent < size) {
        const ssize_t put = ::send(fd, data + sent, static_cast<std::size_t>(size - sent), MSG_NOSIGNAL);
        if (put > 0) {
            sent += put;
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        return put < 0 && wouldBlock(errno) ? Sent::Blocked : Sent::Failed;
    }
    return Sent::All;
}

} // namespace

void ClientChannel::write(const QByteArray &bytes)
{
    if (!isOpen() || bytes.isEmpty())
        return;
    if (gathering_) {
        gathered_.push_back(bytes);
        gatheredBytes_ += bytes.size();
        counted(bytes.size());
        return;
    }
    qsizetype sent = 0;
    // Behind a backlog the bytes only queue, or they would overtake what waits.
    if (bytesToWrite() == 0 && sendFrom(fd_, bytes.constData(), bytes.size(), sent) == Sent::Failed) {
        fail();
        return;
    }
    if (sent == bytes.size())
        return;
    backlog_.append(bytes.constData() + sent, bytes.size() - sent);
    counted(bytes.size() - sent);
    if (writeNotifier_)
        writeNotifier_->setEnabled(true);
}

namespace {

// Sends the pieces in as few writev calls as the system allows; the bytes it took.
Sent sendPieces(int fd, const std::vector<QByteArray> &pieces, qint64 &took)
{
    constexpr std::size_t kPiecesAtOnce = 64;   // well inside IOV_MAX
    std::size_t next = 0;
    qsizetype into = 0;   // bytes of pieces[next] already sent
    while (next < pieces.size()) {
        std::array<iovec, kPiecesAtOnce> parts;
        std::size_t count = 0;
        for (std::size_t i = next; i < pieces.size() && count < kPiecesAtOnce; ++i, ++count) {
            const qsizetype skip = i == next ? into : 0;
            parts[count] = iovec{const_cast<char *>(pieces[i].constData() + skip), static_cast<std::size_t>(pieces[i].size() - skip)};
        }
        msghdr message{};
        message.msg_iov = parts.data();
        message.msg_iovlen = count;
        const ssize_t put = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 && wouldBlock(errno) ? Sent::Blocked : Sent::Failed;
        took += put;
        for (qsizetype left = put; left > 0 && next < pieces.size();) {
            const qsizetype rest = pieces[next].size() - into;
            if (left < rest) {
                into += left;
                break;
            }
            left -= rest;
            ++next;
            into = 0;
        }
    }
    return Sent::All;
}

} // namespace

void ClientChannel::send()
{
    gathering_ = false;
    if (gathered_.empty())
        return;
    const std::vector<QByteArray> pieces = std::exchange(gathered_, {});
    const qint64 bytes = std::exchange(gatheredBytes_, 0);
    if (!isOpen()) {
        counted(-bytes);
        return;
    }
    qint64 took = 0;
    // Behind a backlog the pieces only queue, or they would overtake what waits.
    const Sent outcome = backlog_.size() > backlogSent_ ? Sent::Blocked : sendPieces(fd_, pieces, took);
    counted(-took);
    if (outcome == Sent::Failed) {
        counted(took - bytes);
        fail();
        return;
    }
    if (took == bytes)
        return;
    // What the system did not take waits in the backlog, in order; it is counted already.
    for (const QByteArray &piece : pieces) {
        if (took >= piece.size()) {
            took -= piece.size();
            continue;
        }
        backlog_.append(piece.constData() + took, piece.size() - took);
        took = 0;
    }
    if (writeNotifier_)
        writeNotifier_->setEnabled(true);
}

void ClientChannel::sendBacklog()
{
    if (!isOpen())
        return;
    const qsizetype sentBefore = backlogSent_;
    const Sent outcome = sendFrom(fd_, backlog_.constData(), backlog_.size(), backlogSent_);
    counted(sentBefore - backlogSent_);
    switch (outcome) {
    case Sent::Failed:
        fail();
        return;
    case Sent::Blocked:
        if (backlogSent_ >= kBacklogCompactBytes) {
            backlog_.remove(0, backlogSent_);
            backlogSent_ = 0;
        }
        return;
    case Sent::All:
        break;
    }
    backlog_.clear();
    backlogSent_ = 0;
    if (writeNotifier_)
        writeNotifier_->setEnabled(false);
    if (drained_)
        drained_();
}

// The server hears of the failure on the next turn of its loop, so that no handling in flight
// loses its connection midway; until then the channel reads and writes nothing.
void ClientChannel::fail()
{
    if (failing_)
        return;
    failing_ = true;
    close();
    if (failed_ && context_)
        QMetaObject::invokeMethod(context_, failed_, Qt::QueuedConnection);
}

} // namespace merlo
