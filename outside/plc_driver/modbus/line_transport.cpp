// The Modbus master's request and reply over RTU, ASCII and TCP: one exchange for every framing,
// which takes only the reply of its own request and passes everything else over.
#include "outside/plc_driver/modbus/modbus_transport.h"

#include "outside/plc_driver/modbus/line_presence.h"
#include "outside/plc_driver/modbus/modbus_replies.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <utility>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace outside::modbus {

namespace {

using Clock = std::chrono::steady_clock;

// Rounded up, so that a wait never ends before its deadline.
int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60000));
}

enum class Wait { Readable, TimedOut, Broken };

Wait waitReadable(int fd, Clock::time_point deadline)
{
    while (true) {
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, msLeft(deadline));
        if (n > 0)
            return (p.revents & POLLIN) ? Wait::Readable : Wait::Broken;
        if (n == 0)
            return Wait::TimedOut;
        if (errno != EINTR)
            return Wait::Broken;
    }
}

// The far end of the line is gone: nothing more will come, however long the wait.
bool hungUp(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool writeAll(int fd, std::span<const uint8_t> bytes, Clock::time_point deadline)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        const ssize_t written = n < 0 && errno == ENOTSOCK ? ::write(fd, bytes.data() + done, bytes.size() - done) : n;
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p{fd, POLLOUT, 0};
        if (msLeft(deadline) == 0 || ::poll(&p, 1, msLeft(deadline)) < 0)
            return false;
    }
    return true;
}

// A frame as it came off the line; tag is the TCP transaction number, 0 on serial lines.
struct LineFrame {
    uint16_t tag = 0;
    Frame frame;
};

// One framing on one descriptor: it sends a request and hands back whole frames, nothing more.
class FramedLine {
public:
    virtual ~FramedLine() = default;
    // Connected and able to send; a TCP line connects here.
    virtual bool ready(Clock::time_point deadline) = 0;
    // The tag the reply must carry, or nothing when the request did not go out.
    virtual std::optional<uint16_t> send(uint8_t station, std::span<const uint8_t> pdu, Clock::time_point deadline) = 0;
    // The next whole frame by the deadline; nothing at the deadline or when the line broke.
    virtual std::optional<LineFrame> receive(Clock::time_point deadline) = 0;
    // Drops what has arrived and not been taken.
    virtual void drain() = 0;
    // Whether a reply carries the number of its request, so that a late one is told apart.
    virtual bool tagsReplies() const { return false; }
    // See ModbusTransport::takeDeviceNews.
    virtual std::vector<DeviceNews> takeNews() { return {}; }
};

// Errors of a serial line whose device is no longer there.
bool deviceGone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF;
}

// A serial line: bytes are read in chunks into a buffer that a framing function takes frames from.
// A line whose device went away is closed and opened again after pauses while the link is open.
class SerialFraming : public FramedLine {
public:
    SerialFraming(int fd, SerialOpener opener) : fd_(fd), opener_(std::move(opener))
    {
        if (opener_.name.empty())
            opener_.name = "The serial line";
    }
    ~SerialFraming() override { closeLine(); }

    bool ready(Clock::time_point) override
    {
        // A device pulled while the line was idle shows as a hang-up before anything is sent.
        if (fd_ >= 0 && hungUp(fd_))
            lost();
        if (fd_ < 0)
            reopen();
        return fd_ >= 0;
    }

    std::optional<LineFrame> receive(Clock::time_point deadline) override
    {
        while (fd_ >= 0) {
            if (auto frame = takeFrame())
                return LineFrame{0, std::move(*frame)};
            const Wait wait = waitReadable(fd_, deadline);
            if (wait == Wait::TimedOut)
                return std::nullopt;
            std::array<uint8_t, 256> chunk{};
            const ssize_t n = wait == Wait::Readable ? ::read(fd_, chunk.data(), chunk.size()) : -1;
            if (n > 0) {
                feed(std::span<const uint8_t>(chunk.data(), static_cast<std::size_t>(n)));
                continue;
            }
            // A line whose device went away (a USB adapter pulled, the far end of a pty closed)
            // polls readable for ever and reads an error: without this the worker spun on it past
            // every deadline, and the poller's close, which waits for the worker, never returned.
            const int error = errno;
            if ((n < 0 && wait == Wait::Readable && deviceGone(error)) || hungUp(fd_)) {
                lost();
                return std::nullopt;
            }
            if (wait == Wait::Broken || Clock::now() >= deadline)
                return std::nullopt;
        }
        return std::nullopt;
    }

    void drain() override
    {
        if (fd_ < 0)
            return;
        tcflush(fd_, TCIFLUSH);
        std::array<uint8_t, 256> chunk{};
        // Bounded: a line that never stops sending is read for one buffer's worth at most.
        for (int i = 0; i < 16 && ::read(fd_, chunk.data(), chunk.size()) > 0; ++i) {
        }
        clear();
    }

    std::vector<DeviceNews> takeNews() override { return std::exchange(news_, {}); }

protected:
    virtual std::optional<Frame> takeFrame() = 0;
    virtual void feed(std::span<const uint8_t> bytes) = 0;
    virtual void clear() = 0;

    // The request's bytes, or false; a write that fails because the device is gone closes the line.
    bool sendBytes(std::span<const uint8_t> bytes, Clock::time_point deadline)
    {
        if (fd_ < 0)
            return false;
        if (writeAll(fd_, bytes, deadline))
            return true;
        if (deviceGone(errno) || hungUp(fd_))
            lost();
        return false;
    }

private:
    void closeLine()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    void lost()
    {
        closeLine();
        clear();
        if (presence_.wentAway(Clock::now()))
            news_.push_back(DeviceNews{false, opener_.name + ": device went away"});
    }

    void reopen()
    {
        const auto now = Clock::now();
        if (!presence_.dueToTry(now))
            return;
        const auto fd = opener_.open ? opener_.open() : std::expected<int, std::string>(std::unexpected(std::string()));
        if (!fd) {
            presence_.tryFailed(now);
            return;
        }
        fd_ = *fd;
        presence_.back();
        news_.push_back(DeviceNews{true, opener_.name + ": device is back"});
    }

    int fd_;
    SerialOpener opener_;
    LinePresence presence_;
    std::vector<DeviceNews> news_;
};

class RtuFraming : public SerialFraming {
public:
    using SerialFraming::SerialFraming;

    std::optional<uint16_t> send(uint8_t station, std::span<const uint8_t> pdu, Clock::time_point deadline) override
    {
        if (!sendBytes(rtuFrame(station, pdu), deadline))
            return std::nullopt;
        return uint16_t(0);
    }

private:
    std::optional<Frame> takeFrame() override { return takeRtuFrame(buffer_); }
    void feed(std::span<const uint8_t> bytes) override { buffer_.insert(buffer_.end(), bytes.begin(), bytes.end()); }
    void clear() override { buffer_.clear(); }
    std::vector<uint8_t> buffer_;
};

class AsciiFraming : public SerialFraming {
public:
    using SerialFraming::SerialFraming;

    std::optional<uint16_t> send(uint8_t station, std::span<const uint8_t> pdu, Clock::time_point deadline) override
    {
        const std::string frame = asciiFrame(station, pdu);
        const auto *bytes = reinterpret_cast<const uint8_t *>(frame.data());
        if (!sendBytes(std::span<const uint8_t>(bytes, frame.size()), deadline))
            return std::nullopt;
        return uint16_t(0);
    }

private:
    std::optional<Frame> takeFrame() override
    {
        while (!pending_.empty()) {
            std::size_t used = 0;
            auto result = parser_.feed(pending_, used);
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(used, 1)));
            if (result.frame)
                return std::move(result.frame);
        }
        return std::nullopt;
    }
    void feed(std::span<const uint8_t> bytes) override { pending_.insert(pending_.end(), bytes.begin(), bytes.end()); }
    void clear() override
    {
        pending_.clear();
        parser_.reset();
    }
    std::vector<uint8_t> pending_;
    AsciiParser parser_;
};

class TcpFraming : public FramedLine {
public:
    TcpFraming(std::string host, int port) : host_(std::move(host)), port_(port) {}
    ~TcpFraming() override { close(); }

    bool tagsReplies() const override { return true; }

    bool ready(Clock::time_point deadline) override { return fd_ >= 0 || connect(deadline); }

    std::optional<uint16_t> send(uint8_t station, std::span<const uint8_t> pdu, Clock::time_point deadline) override
    {
        const uint16_t transaction = ++transaction_;
        if (!writeAll(fd_, tcpFrame(transaction, station, pdu), deadline)) {
            close();
            return std::nullopt;
        }
        return transaction;
    }

    std::optional<LineFrame> receive(Clock::time_point deadline) override
    {
        while (fd_ >= 0) {
            TcpFrame frame;
            switch (takeTcpFrame(buffer_, frame)) {
            case TcpTake::Frame: return LineFrame{frame.transaction, std::move(frame.frame)};
            case TcpTake::Broken: close(); return std::nullopt;
            case TcpTake::NeedMore: break;
            }
            const Wait wait = waitReadable(fd_, deadline);
            if (wait == Wait::TimedOut)
                return std::nullopt;
            std::array<uint8_t, 512> chunk{};
            // A broken wait leaves errno as it was: it must not pass for a read to try again.
            const ssize_t n = wait == Wait::Readable ? ::recv(fd_, chunk.data(), chunk.size(), 0) : -1;
            if (wait == Wait::Broken || (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR)))) {
                // The server went away: the next request connects again.
                close();
                return std::nullopt;
            }
            if (n > 0)
                buffer_.insert(buffer_.end(), chunk.begin(), chunk.begin() + n);
        }
        return std::nullopt;
    }

    void drain() override
    {
        std::array<uint8_t, 512> chunk{};
        for (int i = 0; fd_ >= 0 && i < 16; ++i) {
            const ssize_t n = ::recv(fd_, chunk.data(), chunk.size(), MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                close();
            if (n <= 0)
                break;
        }
        buffer_.clear();
    }

private:
    bool connect(Clock::time_point deadline)
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        if (::getaddrinfo(host_.c_str(), std::to_string(port_).c_str(), &hints, &found) != 0 || !found)
            return false;
        for (addrinfo *a = found; a && fd_ < 0; a = a->ai_next) {
            const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0)
                continue;
            if (connected(fd, a, deadline)) {
                const int on = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                fd_ = fd;
            } else {
                ::close(fd);
            }
        }
        ::freeaddrinfo(found);
        buffer_.clear();
        return fd_ >= 0;
    }

    static bool connected(int fd, const addrinfo *a, Clock::time_point deadline)
    {
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            return true;
        if (errno != EINPROGRESS)
            return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, std::max(msLeft(deadline), 1)) <= 0)
            return false;
        int error = 0;
        socklen_t size = sizeof error;
        return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }

    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        buffer_.clear();
    }

    std::string host_;
    int port_;
    int fd_ = -1;
    uint16_t transaction_ = 0;
    std::vector<uint8_t> buffer_;
};

class LineTransport : public ModbusTransport {
public:
    explicit LineTransport(std::unique_ptr<FramedLine> line) : line_(std::move(line)) {}

    void setTimeout(std::chrono::milliseconds timeout) override { timeout_ = timeout; }

    std::optional<std::vector<uint16_t>> readRegisters(int station, uint8_t function, int address, int count) override
    {
        const auto request = readRequest(function, static_cast<uint16_t>(address), static_cast<uint16_t>(count));
        const auto reply = exchange(station, request, Await::Reply);
        if (!reply)
            return std::nullopt;
        auto values = parseRegistersReply(*reply, function, count);
        return values ? std::optional(std::move(*values)) : std::nullopt;
    }

    std::optional<std::vector<uint8_t>> readBits(int station, uint8_t function, int address, int count) override
    {
        const auto request = readRequest(function, static_cast<uint16_t>(address), static_cast<uint16_t>(count));
        const auto reply = exchange(station, request, Await::Reply);
        if (!reply)
            return std::nullopt;
        auto bits = parseBitsReply(*reply, function, count);
        return bits ? std::optional(std::move(*bits)) : std::nullopt;
    }

    bool writeRegisters(int station, int address, std::span<const uint16_t> values) override
    {
        return exchange(station, writeRegistersRequest(static_cast<uint16_t>(address), values), Await::Proof).has_value();
    }

    bool writeCoil(int station, int address, bool on) override
    {
        return exchange(station, writeCoilRequest(static_cast<uint16_t>(address), on), Await::Proof).has_value();
    }

    bool lastFailureAnswered() const override { return exception_ != 0; }
    int lastException() const override { return exception_; }
    bool lastRequestSent() const override { return sent_; }
    std::vector<DeviceNews> takeDeviceNews() override { return line_->takeNews(); }
    std::size_t foreignReplies() const override { return foreign_; }

private:
    // A read not answered in time is asked again on the next turn; a write is not: only its
    // reply tells that it was carried out, and one that comes late still does, so it is waited
    // for as long again.
    enum class Await { Reply, Proof };

    // The reply PDU of this request, or nothing by the time-out (or with an exception).
    std::optional<std::vector<uint8_t>> exchange(int station, const std::vector<uint8_t> &pdu, Await await)
    {
        exception_ = 0;
        sent_ = false;
        if (!line_->ready(Clock::now() + timeout_))
            return std::nullopt;
        // A write's reply echoes it, which no late read reply does; only reads are preceded.
        if (await == Await::Reply && late_.contains(station) && !probe(station, pdu))
            return std::nullopt;
        line_->drain();
        const auto deadline = Clock::now() + timeout_;
        const auto tag = line_->send(static_cast<uint8_t>(station), pdu, deadline);
        if (!tag)
            return std::nullopt;
        sent_ = true;
        const auto last = await == Await::Proof ? deadline + timeout_ : deadline;
        if (auto reply = awaitReply(station, pdu, *tag, last))
            return reply;
        if (await == Await::Reply)
            mayComeLate(station, pdu);
        return std::nullopt;
    }

    // The reply of the request by the deadline, or nothing (then with an exception, if one came).
    std::optional<std::vector<uint8_t>> awaitReply(int station, const std::vector<uint8_t> &pdu, uint16_t tag,
                                                   Clock::time_point deadline)
    {
        while (auto frame = line_->receive(deadline)) {
            const ReplyFit fit = frame->tag == tag && frame->frame.station == station ? replyFits(pdu, frame->frame.pdu)
                                                                                     : ReplyFit::Foreign;
            if (fit == ReplyFit::Answer) {
                late_.erase(station);
                return std::move(frame->frame.pdu);
            }
            if (fit == ReplyFit::Exception) {
                late_.erase(station);
                exception_ = std::max<int>(frame->frame.pdu[1], 1);
                return std::nullopt;
            }
            ++foreign_;
        }
        return std::nullopt;
    }

    // A read reply carries nothing of its request but its length. On a serial line the reply of a
    // read that did not come in time, should it still come, would pass for the answer to the
    // station's next read of that length; its length is noted so that the next read is first
    // preceded by a probe that no late reply can answer.
    void mayComeLate(int station, const std::vector<uint8_t> &pdu)
    {
        if (line_->tagsReplies())
            return;
        std::vector<uint8_t> &lengths = late_[station];
        if (lengths.size() == kLateLengths)
            lengths.erase(lengths.begin());
        lengths.push_back(pdu[0] == kReadHoldingRegisters ? replyLength(pdu) : 0);
    }

    static uint8_t replyLength(const std::vector<uint8_t> &pdu)
    {
        return static_cast<uint8_t>(std::min(((pdu[3] << 8) | pdu[4]) * 2, 255));
    }

    // A short read of holding registers at the request's address, of a count that none of the
    // late replies and not the request itself asks. The station answers in order, so once it
    // answers the probe no older reply can follow, and the request goes out. Waiting out the
    // late reply instead cost a time-out more for each read of a silent station, and a reply
    // later than that still passed for the next one. False when it went unanswered: the request
    // is not sent, and the station costs one time-out, not two.
    bool probe(int station, const std::vector<uint8_t> &request)
    {
        std::vector<uint8_t> &lengths = late_[station];
        const int asked = request[0] == kReadHoldingRegisters ? (request[3] << 8) | request[4] : 0;
        int count = 1;
        while (count == asked || std::ranges::find(lengths, static_cast<uint8_t>(count * 2)) != lengths.end())
            ++count;
        const int address = std::min((request[1] << 8) | request[2], 65536 - count);
        const auto pdu = readRequest(kReadHoldingRegisters, static_cast<uint16_t>(address), static_cast<uint16_t>(count));
        line_->drain();
        const auto deadline = Clock::now() + timeout_;
        const auto tag = line_->send(static_cast<uint8_t>(station), pdu, deadline);
        if (!tag)
            return false;
        if (awaitReply(station, pdu, *tag, deadline) || exception_ != 0) {
            exception_ = 0;
            return true;
        }
        mayComeLate(station, pdu);
        return false;
    }

    std::unique_ptr<FramedLine> line_;
    std::chrono::milliseconds timeout_{500};
    int exception_ = 0;
    bool sent_ = false;
    std::size_t foreign_ = 0;
    // Per station whose reads went unanswered, the reply lengths (in bytes) of the last few of
    // them that were reads of holding registers (0 for other reads).
    static constexpr std::size_t kLateLengths = 8;
    std::map<int, std::vector<uint8_t>> late_;
};

} // namespace

std::unique_ptr<ModbusTransport> rtuTransport(int fd, SerialOpener reopen)
{
    return std::make_unique<LineTransport>(std::make_unique<RtuFraming>(fd, std::move(reopen)));
}

std::unique_ptr<ModbusTransport> asciiTransport(int fd, SerialOpener reopen)
{
    return std::make_unique<LineTransport>(std::make_unique<AsciiFraming>(fd, std::move(reopen)));
}

std::unique_ptr<ModbusTransport> tcpTransport(std::string host, int port)
{
    return std::make_unique<LineTransport>(std::make_unique<TcpFraming>(std::move(host), port));
}

} // namespace outside::modbus
