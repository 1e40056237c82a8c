#include "bench/comm_server/hostile_crowd.h"

#include "bench/support/blocking_socket.h"
#include "shell/link_frames/frame_builder.h"
#include "shell/link_frames/frame_parser.h"
#include "tests/support/process_readings.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>

namespace crowd_bench {

namespace lf = link_frames;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// A flood goes out this much at a time, so that one member never holds the crowd's thread.
constexpr std::size_t kSendAtOnce = 16 * 1024;
// What a flooding kind repeats: whole frames, so that the stream stays frames however it is cut.
constexpr std::size_t kFloodBytes = 64 * 1024;
// Connections that come and go do so once in this time each, about 1350 connects a second for the
// crowd. Each gentle close holds its port in TIME_WAIT for a minute, and at this pace a run of
// the benchmark stays well inside the loopback's ephemeral ports.
constexpr auto kCycleEvery = 20ms;
constexpr auto kTrickleEvery = 5ms;
constexpr auto kPollWait = 2ms;
constexpr auto kSampleEvery = 20ms;
// However the caller ends, the crowd's thread gives up after this.
constexpr auto kLongestRun = 60s;
// A member that must not read has the least the system grants, so that what it leaves unread
// stays in the server and not in the kernel.
constexpr int kTinyReceiveBuffer = 4096;
constexpr std::chrono::milliseconds kRegisterWait = 10s;

enum class Joins : uint8_t { AsStranger, AsClient, AsGreedy };
enum class Acts : uint8_t {
    Floods,             // sends its bytes at the crowd's pace, or as fast as the server takes them
    FloodsAndReads,     // the same, and reads whatever comes, as a client that keeps up
    Trickles,           // one byte of a frame now and then
    SaysNothing,        // holds its connection and does nothing
    ReadsNothing,       // a client that never reads what is sent to it
    ClosesAgain,        // connects and closes, over and over
    ResetsAgain,        // connects and resets, over and over
    LeavesMidDownload,  // starts a download, takes a piece of it and goes
};

using Bytes = lf::Bytes;

template <class Error>
Bytes built(const std::expected<Bytes, Error> &frame)
{
    return frame ? *frame : Bytes{};
}

Bytes repeated(std::initializer_list<Bytes> frames)
{
    Bytes bytes;
    while (bytes.size() < kFloodBytes) {
        for (const Bytes &frame : frames)
            bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

// One write to each register of word area 0 in turn, so that no two writes in a row are alike.
Bytes everyRegister()
{
    Bytes bytes;
    for (uint16_t address = 0; bytes.size() < kFloodBytes; ++address) {
        const Bytes frame = built(lf::encode(lf::MsgRegisterBlock{0, address, {address}}));
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

// A header that would open link 1 on a PLC, had a client sent it.
Bytes linkOpeningHeader()
{
    lf::MsgProjectHeader header;
    header.header[12 - 2] = 1;   // protocol row 1
    return lf::encode(header);
}

} // namespace

struct HostileCrowd::Kind {
    const char *name;
    Joins joins;
    Acts acts;
    Bytes bytes;
};

namespace {

const std::vector<HostileCrowd::Kind> &kinds()
{
    using K = HostileCrowd::Kind;
    static const std::vector<K> table = {
        K{"stranger flooding screen reports", Joins::AsStranger, Acts::Floods, repeated({lf::encode(lf::MsgScreenReport{5})})},
        K{"stranger flooding message ids", Joins::AsStranger, Acts::Floods, repeated({lf::encode(lf::MsgSendMessageID{3, 0xFFFA})})},
        K{"stranger flooding time pulses", Joins::AsStranger, Acts::Floods, repeated({lf::encode(lf::MsgTimePulse{3 * 256 + 4, 10, 20})})},
        K{"stranger flooding memo texts", Joins::AsStranger, Acts::Floods, repeated({built(lf::encode(lf::MsgMemoText{2, std::string(900, 'm')}))})},
        K{"stranger flooding bit writes", Joins::AsStranger, Acts::Floods, repeated({built(lf::encode(lf::MsgBitBlock{0, 7, {1}}))})},
        K{"stranger flooding register writes", Joins::AsStranger, Acts::Floods, repeated({built(lf::encode(lf::MsgRegisterBlock{0, 100, {1234}}))})},
        K{"stranger flooding read schemes", Joins::AsStranger, Acts::Floods, repeated({built(lf::encode(lf::MsgReadScheme{{{0, 0, 100, 5}}, {}}))})},
        K{"stranger flooding station lists", Joins::AsStranger, Acts::Floods, repeated({lf::encode(lf::MsgExtendSettings{})})},
        K{"stranger flooding project headers", Joins::AsStranger, Acts::Floods, repeated({linkOpeningHeader()})},
        K{"stranger flooding chunk requests", Joins::AsStranger, Acts::Floods, repeated({lf::encode(lf::MsgChunkRequest{2048})})},
        K{"stranger flooding garbage", Joins::AsStranger, Acts::Floods, Bytes(kFloodBytes, 0xA5)},
        K{"stranger trickling a register write", Joins::AsStranger, Acts::Trickles, built(lf::encode(lf::MsgRegisterBlock{0, 100, {1, 2, 3}}))},
        K{"stranger saying nothing", Joins::AsStranger, Acts::SaysNothing, {}},
        K{"connects and closes", Joins::AsStranger, Acts::ClosesAgain, {}},
        K{"connects and resets", Joins::AsStranger, Acts::ResetsAgain, {}},
        K{"leaves in the middle of its download", Joins::AsStranger, Acts::LeavesMidDownload, {}},
        K{"asks for 8 MiB and reads nothing", Joins::AsGreedy, Acts::ReadsNothing, {}},
        K{"client reading nothing", Joins::AsClient, Acts::ReadsNothing, {}},
        K{"client writing registers", Joins::AsClient, Acts::FloodsAndReads, repeated({built(lf::encode(lf::MsgRegisterBlock{0, 200, {7, 8}}))})},
        K{"client writing bits", Joins::AsClient, Acts::FloodsAndReads, repeated({built(lf::encode(lf::MsgBitBlock{0, 9, {1}}))})},
        K{"client flooding memo texts and screen reports", Joins::AsClient, Acts::FloodsAndReads,
          repeated({built(lf::encode(lf::MsgMemoText{4, std::string(300, 'q')})), lf::encode(lf::MsgScreenReport{8})})},
        K{"client sending start codes", Joins::AsClient, Acts::FloodsAndReads, repeated({lf::encode(lf::MsgStartTransfer{})})},
        K{"client writing every register", Joins::AsClient, Acts::FloodsAndReads, everyRegister()},
        K{"client sending message ids", Joins::AsClient, Acts::FloodsAndReads,
          repeated({lf::encode(lf::MsgSendMessageID{3, 0xFFFD}), lf::encode(lf::MsgSendMessageID{3, 0xFFFC}),
                    lf::encode(lf::MsgSendMessageID{3, 12})})},
    };
    return table;
}

enum class Close : uint8_t { Gently, WithReset };

// A connect that does not wait for the server; -1 when even that failed (no listener).
int connectAside(uint16_t port, Close close = Close::Gently)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (close == Close::WithReset) {
        const linger abort{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendBytes(int fd, const Bytes &bytes)
{
    return bench_support::writeAll(fd, reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

} // namespace

bool downloadWhole(int fd, std::chrono::milliseconds wait)
{
    if (!sendBytes(fd, lf::encode(lf::MsgStartTransfer{})))
        return false;
    lf::FromServerParser parser;
    std::array<uint8_t, 64 * 1024> buffer;
    const auto deadline = Clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd waiting{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
            return false;
        const auto got = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (got <= 0)
            return false;
        for (const lf::FromServer &frame : parser.feed(std::span(buffer).first(static_cast<std::size_t>(got)))) {
            if (std::holds_alternative<lf::MsgTransferDone>(frame))
                return true;
            if (std::holds_alternative<lf::RefusedFile>(frame))
                return false;
            if (const auto *file = std::get_if<lf::MsgFileTransfer>(&frame)) {
                // The server answers a request past the file's end with what is left, so the
                // largest requests fetch a file in the fewest; an empty file still takes one.
                const uint64_t requests = std::max<uint64_t>(1, (file->size + 0xFFFE) / 0xFFFF);
                const auto request = lf::encode(lf::MsgChunkRequest{static_cast<uint16_t>(file->size == 0 ? 0 : 0xFFFF)});
                Bytes all;
                for (uint64_t i = 0; i < requests; ++i)
                    all.insert(all.end(), request.begin(), request.end());
                if (!sendBytes(fd, all))
                    return false;
            }
        }
    }
}

HostileCrowd::HostileCrowd(uint16_t port, int each, uint64_t floodBytesPerSecond)
    : port_(port), floodBytesPerSecond_(floodBytesPerSecond)
{
    for (const Kind &kind : kinds()) {
        for (int i = 0; i < each; ++i)
            members_.push_back(Member{&kind});
    }
}

HostileCrowd::~HostileCrowd()
{
    stop();
    for (Member &member : members_) {
        if (member.fd >= 0)
            ::close(member.fd);
    }
}

std::string HostileCrowd::join()
{
    for (Member &member : members_) {
        const Kind &kind = *member.kind;
        // A client that will read nothing still downloads the project at the usual speed first.
        const bool tiny = kind.acts == Acts::ReadsNothing && kind.joins != Joins::AsClient;
        member.fd = bench_support::connectTo(port_, tiny ? kTinyReceiveBuffer : 0);
        if (member.fd < 0)
            return std::string("no connection for a member ") + kind.name;
        if (kind.joins == Joins::AsClient && !downloadWhole(member.fd, kRegisterWait))
            return std::string("no download for a member ") + kind.name;
        if (kind.acts == Acts::ReadsNothing && !tiny)
            ::setsockopt(member.fd, SOL_SOCKET, SO_RCVBUF, &kTinyReceiveBuffer, sizeof kTinyReceiveBuffer);
        if (kind.joins == Joins::AsGreedy) {
            Bytes requests = lf::encode(lf::MsgStartTransfer{});
            const auto chunk = lf::encode(lf::MsgChunkRequest{0xFFFF});
            for (int i = 0; i < 128; ++i)
                requests.insert(requests.end(), chunk.begin(), chunk.end());
            if (!sendBytes(member.fd, requests))
                return std::string("no requests from a member ") + kind.name;
        }
        // From here on the crowd's thread never waits on a socket.
        ::fcntl(member.fd, F_SETFL, ::fcntl(member.fd, F_GETFL) | O_NONBLOCK);
        if (kind.acts == Acts::LeavesMidDownload)
            member.phase = 1;
    }
    return {};
}

void HostileCrowd::start()
{
    if (thread_.joinable())
        return;
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void HostileCrowd::stop()
{
    running_ = false;
    if (thread_.joinable())
        thread_.join();
}

void HostileCrowd::run()
{
    std::vector<pollfd> watched;
    std::vector<Member *> watchedMember;
    const auto giveUp = Clock::now() + kLongestRun;
    auto sampled = Clock::time_point{};
    while (running_ && Clock::now() < giveUp) {
        watched.clear();
        watchedMember.clear();
        for (Member &member : members_) {
            if (member.fd < 0)
                continue;
            short events = 0;
            if (member.kind->acts == Acts::Floods || member.kind->acts == Acts::FloodsAndReads)
                events |= POLLOUT;
            if (member.kind->acts == Acts::FloodsAndReads)
                events |= POLLIN;
            watched.push_back(pollfd{member.fd, events, 0});
            watchedMember.push_back(&member);
        }
        ::poll(watched.data(), watched.size(), static_cast<int>(kPollWait.count()));
        const auto now = Clock::now();
        for (std::size_t i = 0; i < watched.size(); ++i)
            step(*watchedMember[i], watched[i].revents, now);
        for (Member &member : members_) {
            if (member.fd < 0)
                step(member, 0, now);
        }
        if (now - sampled >= kSampleEvery) {
            sampled = now;
            peakResidentKiB_ = std::max(peakResidentKiB_.load(), testing_support::residentKiB());
        }
    }
}

void HostileCrowd::step(Member &member, short events, Clock::time_point now)
{
    const Acts acts = member.kind->acts;
    if (acts == Acts::ClosesAgain || acts == Acts::ResetsAgain || acts == Acts::LeavesMidDownload) {
        cycle(member, now);
        return;
    }
    if (member.fd < 0) {
        // Only a stranger comes back: a client would have to download the project again.
        if (member.kind->joins == Joins::AsStranger && now >= member.due) {
            member.due = now + kCycleEvery;
            reconnect(member);
        }
        return;
    }
    if ((events & (POLLERR | POLLHUP)) != 0) {
        lost(member);
        return;
    }
    if ((events & POLLIN) != 0)
        drain(member);
    if (member.fd >= 0 && (events & POLLOUT) != 0)
        flood(member, now);
    if (member.fd >= 0 && acts == Acts::Trickles && now >= member.due) {
        member.due = now + kTrickleEvery;
        const Bytes &bytes = member.kind->bytes;
        const auto sent = ::send(member.fd, bytes.data() + member.at, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent == 1) {
            member.at = (member.at + 1) % bytes.size();
            ++bytesSent_;
        } else if (sent < 0 && !wouldBlock() && errno != ENOTCONN) {
            lost(member);
        }
    }
}

void HostileCrowd::flood(Member &member, Clock::time_point now)
{
    const Bytes &bytes = member.kind->bytes;
    std::size_t n = std::min(kSendAtOnce, bytes.size() - member.at);
    if (floodBytesPerSecond_ > 0) {
        // What the pace allows since the last send, never more than one send's worth saved up.
        const double allowed = static_cast<double>(floodBytesPerSecond_) * std::chrono::duration<double>(now - member.due).count();
        if (allowed < 1)
            return;
        n = std::min(n, static_cast<std::size_t>(allowed));
    }
    const auto sent = ::send(member.fd, bytes.data() + member.at, n, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent > 0) {
        member.at = (member.at + static_cast<std::size_t>(sent)) % bytes.size();
        bytesSent_ += static_cast<uint64_t>(sent);
        if (floodBytesPerSecond_ > 0) {
            const auto spent = std::chrono::duration<double>(static_cast<double>(sent) / static_cast<double>(floodBytesPerSecond_));
            const auto earliest = now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                            static_cast<double>(kSendAtOnce) / static_cast<double>(floodBytesPerSecond_)));
            member.due = std::max(member.due, earliest) + std::chrono::duration_cast<Clock::duration>(spent);
        }
    } else if (sent < 0 && !wouldBlock()) {
        lost(member);
    }
}

void HostileCrowd::drain(Member &member)
{
    static thread_local std::array<char, 64 * 1024> scratch;
    for (int i = 0; i < 4; ++i) {
        const auto got = ::recv(member.fd, scratch.data(), scratch.size(), MSG_DONTWAIT);
        if (got == 0 || (got < 0 && !wouldBlock())) {
            lost(member);
            return;
        }
        if (got < static_cast<ssize_t>(scratch.size()))
            return;
    }
}

// The members that come and go: one move per period, whatever the server did meanwhile.
void HostileCrowd::cycle(Member &member, Clock::time_point now)
{
    if (now < member.due)
        return;
    member.due = now + kCycleEvery;
    const Acts acts = member.kind->acts;
    if (acts != Acts::LeavesMidDownload) {
        if (member.fd >= 0)
            ::close(member.fd);
        member.fd = -1;
        reconnect(member);
        return;
    }
    switch (member.phase) {
    case 0:
        reconnect(member);
        member.phase = member.fd >= 0 ? 1 : 0;
        break;
    case 1: {
        Bytes start = lf::encode(lf::MsgStartTransfer{});
        const auto chunk = lf::encode(lf::MsgChunkRequest{2048});
        start.insert(start.end(), chunk.begin(), chunk.end());
        const auto sent = ::send(member.fd, start.data(), start.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0)
            bytesSent_ += static_cast<uint64_t>(sent);
        member.phase = 2;
        break;
    }
    default: {
        std::array<char, 4096> piece;
        static_cast<void>(::recv(member.fd, piece.data(), piece.size(), MSG_DONTWAIT));
        ::close(member.fd);
        member.fd = -1;
        member.phase = 0;
        break;
    }
    }
}

void HostileCrowd::reconnect(Member &member)
{
    member.fd = connectAside(port_, member.kind->acts == Acts::ResetsAgain ? Close::WithReset : Close::Gently);
    member.at = 0;
    if (member.fd >= 0)
        ++reconnects_;
}

void HostileCrowd::lost(Member &member)
{
    ::close(member.fd);
    member.fd = -1;
    ++closedByServer_;
}

} // namespace crowd_bench
