/*
 * Plays the server's end of a link over a plain TCP socket, so that a test can drive a client step
 * by step. The constructor binds a port, accept() takes a client and starts it with a clean state,
 * and send() and readMore() do the socket work under the other calls. Bytes read pass through the
 * parser into a queue, from which frames are taken in order of arrival. No thread runs here:
 * frames are read only while a test is inside one of the waiting calls.
 */
#include "tests/support/link_test_server/test_link_server.h"

#include <array>
#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace link_testing {

namespace {

bool waitReadable(int fd, std::chrono::milliseconds timeout)
{
    pollfd waiting{fd, POLLIN, 0};
    int ready = 0;
    // A signal can interrupt poll, which says nothing about the socket, so the wait is started
    // again instead of counting as a timeout.
    do {
        ready = ::poll(&waiting, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

} // namespace

TestLinkServer::TestLinkServer(Listen when)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free one; getsockname below reads back which, in network
    // byte order.
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (when == Listen::Now)
        listen();
}

TestLinkServer::~TestLinkServer()
{
    closeClient();
    if (listener_ >= 0)
        ::close(listener_);
}

bool TestLinkServer::listen() { return ::listen(listener_, 16) == 0; }

bool TestLinkServer::accept(std::chrono::milliseconds timeout)
{
    closeClient();
    if (!waitReadable(listener_, timeout))
        return false;
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client_ < 0)
        return false;
    const int on = 1;
    ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    peerClosed_ = false;
    // The old parser may still hold half a frame from the previous client, which would garble this
    // one's first frame.
    parser_ = link_frames::FromClientParser{};
    frames_.clear();
    others_.clear();
    return true;
}

void TestLinkServer::closeClient()
{
    if (client_ >= 0)
        ::close(client_);
    // Marks that there is no client, so that a later accept() or the destructor does not close the
    // same descriptor number again.
    client_ = -1;
}

bool TestLinkServer::send(std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        // With MSG_NOSIGNAL a client that has gone shows up as an error here, not as a SIGPIPE
        // that ends the test process.
        const ssize_t sent = ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        // The kernel may take only part of the bytes; the loop goes on with the rest.
        bytes = bytes.subspan(static_cast<size_t>(sent));
    }
    return true;
}

// True means that bytes came, not that a frame is complete: one read may finish several frames or
// none, so callers loop.
bool TestLinkServer::readMore(std::chrono::milliseconds timeout)
{
    if (client_ < 0 || peerClosed_ || !waitReadable(client_, timeout))
        return false;
    std::array<uint8_t, 16384> buffer;
    const ssize_t got = ::recv(client_, buffer.data(), buffer.size(), 0);
    if (got <= 0) {
        peerClosed_ = true;
        return false;
    }
    for (auto &frame : parser_.feed(std::span(buffer).first(static_cast<size_t>(got))))
        frames_.push_back(std::move(frame));
    return true;
}

std::optional<link_frames::FromClient> TestLinkServer::nextFrame(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (frames_.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readMore(left))
            return std::nullopt;
    }
    auto frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
}

std::optional<uint16_t> TestLinkServer::nextChunkRequest(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Even with no time left, a frame already queued is handed out, because nextFrame() looks
        // at its queue before the clock.
        auto frame = nextFrame(std::max(left, std::chrono::milliseconds(0)));
        if (!frame)
            return std::nullopt;
        if (const auto *request = std::get_if<link_frames::MsgChunkRequest>(&*frame))
            return request->length;
        others_.push_back(std::move(*frame));
    }
}

bool TestLinkServer::clientClosed(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!peerClosed_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // Frames that arrive before the close stay queued for nextFrame().
        readMore(left);
    }
    return true;
}

bool TestLinkServer::announce(std::string_view line)
{
    Bytes frame{0x01, 0x00};
    frame.insert(frame.end(), line.begin(), line.end());
    frame.push_back('\r');
    frame.push_back('\n');
    return send(std::span<const uint8_t>(frame));
}

std::optional<std::vector<uint16_t>> TestLinkServer::serveFile(std::string_view name, std::span<const uint8_t> bytes,
                                                               std::chrono::milliseconds timeout)
{
    if (!send(link_frames::encode(link_frames::MsgFileTransfer{bytes.size(), std::string(name)})))
        return std::nullopt;
    return serveFrom(bytes, 0, timeout);
}

// The timeout holds for each request, not for the whole file. With 10 bytes, from 4 and requests
// of 4 and 2, served goes 4, 8, 10 and the result is {4, 2}. A request reaching past the end gives
// nullopt.
std::optional<std::vector<uint16_t>> TestLinkServer::serveFrom(std::span<const uint8_t> bytes, size_t from,
                                                               std::chrono::milliseconds timeout)
{
    std::vector<uint16_t> requests;
    size_t served = from;
    // An empty file still gets its one request, of 0.
    while (served < bytes.size() || (bytes.empty() && requests.empty())) {
        const auto length = nextChunkRequest(timeout);
        if (!length || served + *length > bytes.size())
            return std::nullopt;
        requests.push_back(*length);
        if (!send(bytes.subspan(served, *length)))
            return std::nullopt;
        served += *length;
    }
    return requests;
}

Bytes patternedBytes(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    // The i / 251 term keeps the pattern from repeating every 256 bytes: with seed 0, byte 0 is 0
    // but byte 256 is 1.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 131 + i / 251 + seed) & 0xFF);
    return bytes;
}

} // namespace link_testing
