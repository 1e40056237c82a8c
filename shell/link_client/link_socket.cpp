/*
 * Opens a TCP connection to a host and port and moves bytes over it. connectTo resolves the name,
 * tries its addresses in turn and wraps the first connected descriptor in a shared LinkSocket. The
 * descriptor is non-blocking only while connecting; read and write then rely on blocking calls.
 * The open flag goes from true to false once and never back, and the loops of read, readExpected
 * and write test it before each system call.
 */
#include "shell/link_client/link_socket.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace link_client {

namespace {

// Frees the resolver's list on every return path; first stays null when the lookup failed.
struct AddressList {
    addrinfo *first = nullptr;
    ~AddressList()
    {
        if (first)
            ::freeaddrinfo(first);
    }
};

// A descriptor that closes itself unless it is handed on.
class OwnedFd {
public:
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OwnedFd(const OwnedFd &) = delete;
    OwnedFd &operator=(const OwnedFd &) = delete;
    int get() const { return fd_; }
    // Leaves -1 behind, so the destructor closes nothing and the caller owns the descriptor.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

ConnectFailure failure(int error)
{
    const ConnectError kind = error == ECONNREFUSED ? ConnectError::Refused
                              : error == ETIMEDOUT  ? ConnectError::TimedOut
                                                    : ConnectError::Other;
    return {kind, std::strerror(error)};
}

// Changes O_NONBLOCK alone and keeps the other status flags.
bool setBlocking(int fd, bool blocking)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    return ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

// A connect bounded by the time-out: non-blocking, then a wait for the outcome.
std::expected<int, ConnectFailure> connectOne(const addrinfo &address, std::chrono::milliseconds timeout)
{
    OwnedFd fd(::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol));
    if (fd.get() < 0 || !setBlocking(fd.get(), false))
        return std::unexpected(failure(errno));
    if (::connect(fd.get(), address.ai_addr, address.ai_addrlen) != 0) {
        // EINPROGRESS means the handshake is still running; any other error is final for this
        // address.
        if (errno != EINPROGRESS)
            return std::unexpected(failure(errno));
        pollfd waiting{fd.get(), POLLOUT, 0};
        int ready = 0;
        do {
            ready = ::poll(&waiting, 1, static_cast<int>(timeout.count()));
        } while (ready < 0 && errno == EINTR);
        if (ready == 0)
            return std::unexpected(failure(ETIMEDOUT));
        // poll also reports a failed connect as ready, so SO_ERROR has to tell success (0) from,
        // say, ECONNREFUSED.
        int error = 0;
        socklen_t length = sizeof error;
        if (ready < 0 || ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return std::unexpected(failure(errno));
        if (error != 0)
            return std::unexpected(failure(error));
    }
    // read() must sleep in recv; on a non-blocking descriptor EAGAIN would count as the end of the
    // connection.
    if (!setBlocking(fd.get(), true))
        return std::unexpected(failure(errno));
    // Chunk requests are 4 bytes that the server must see at once, not after a delayed ACK.
    const int on = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd.release();
}

} // namespace

std::expected<std::shared_ptr<LinkSocket>, ConnectFailure>
LinkSocket::connectTo(const std::string &host, uint16_t port, std::chrono::milliseconds timeout)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    AddressList addresses;
    const std::string service = std::to_string(port);
    if (const int error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses.first); error != 0)
        return std::unexpected(ConnectFailure{ConnectError::Resolve, ::gai_strerror(error)});
    ConnectFailure last{ConnectError::Resolve, "no address"};
    // Each address gets the full timeout: two silent ones at 5000 ms take about 10 s. If all fail,
    // the caller sees the last one's error.
    for (const addrinfo *address = addresses.first; address; address = address->ai_next) {
        auto fd = connectOne(*address, timeout);
        if (fd)
            return std::shared_ptr<LinkSocket>(new LinkSocket(*fd));
        last = fd.error();
    }
    return std::unexpected(last);
}

LinkSocket::~LinkSocket() { ::close(fd_); }

std::optional<size_t> LinkSocket::read(std::span<uint8_t> into)
{
    while (isOpen()) {
        const ssize_t got = ::recv(fd_, into.data(), into.size(), 0);
        if (got > 0)
            return static_cast<size_t>(got);
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    // Reached on end of stream, on an error or after shutdown().
    open_.store(false, std::memory_order_release);
    return std::nullopt;
}

std::optional<size_t> LinkSocket::readExpected(std::span<uint8_t> into, std::chrono::nanoseconds time, bool *answered)
{
    if (answered)
        *answered = false;
    const auto until = std::chrono::steady_clock::now() + time;
    while (isOpen() && std::chrono::steady_clock::now() < until) {
        const ssize_t got = ::recv(fd_, into.data(), into.size(), MSG_DONTWAIT);
        if (got > 0) {
            if (answered)
                *answered = true;
            return static_cast<size_t>(got);
        }
        // End of stream and real errors leave the loop too, and read() below then marks the
        // connection closed.
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            break;
    }
    // Time is up without bytes: sleep in recv as usual, with answered left false.
    return read(into);
}

bool LinkSocket::write(std::span<const uint8_t> bytes)
{
    // Held until the whole frame is out, since send may take only part of it.
    const std::scoped_lock lock(writeMutex_);
    while (!bytes.empty() && isOpen()) {
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0) {
            // shutdown() takes no lock, so it can be called here with writeMutex_ held.
            shutdown();
            return false;
        }
        bytes = bytes.subspan(static_cast<size_t>(sent));
    }
    return bytes.empty();
}

void LinkSocket::shutdown()
{
    // Cleared first, so a thread woken by the call below finds isOpen() false.
    open_.store(false, std::memory_order_release);
    ::shutdown(fd_, SHUT_RDWR);
}

} // namespace link_client
