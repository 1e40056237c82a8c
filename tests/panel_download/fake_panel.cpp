/*
 * Plays the server end of one TCP connection on the loopback interface, so a test decides byte by
 * byte what the client sees. The constructor leaves a listening socket and its port; accept then
 * takes a client, and send, read, readLine and clientClosed work on that client, so a successful
 * accept comes first. Both descriptors are -1 while closed. Waiting goes through poll with a
 * timeout, and failures come back as false or nothing, not as exceptions.
 */
#include "tests/panel_download/fake_panel.h"

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace panel_testing {

// Low byte first: the word 0x1234 becomes 0x34, 0x12.
Bytes words(std::initializer_list<uint16_t> list)
{
    Bytes out;
    for (uint16_t w : list) {
        out.push_back(static_cast<uint8_t>(w & 0xFF));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}

FakePanel::FakePanel()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back into the same
    // address. If any step fails, port_ stays 0.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
}

FakePanel::~FakePanel()
{
    closeClient();
    stopListening();
}

void FakePanel::stopListening()
{
    if (listener_ >= 0)
        ::close(listener_);
    // The -1 makes a second call harmless, such as the destructor's after a test has stopped
    // listening itself.
    listener_ = -1;
}

void FakePanel::closeClient()
{
    if (client_ >= 0)
        ::close(client_);
    client_ = -1;
}

bool FakePanel::waitReadable(int fd, std::chrono::milliseconds timeout)
{
    pollfd waiting{fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&waiting, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    // A hangup or socket error counts as readable too; the recv that follows then tells closing
    // apart from data.
    return ready > 0;
}

bool FakePanel::accept(std::chrono::milliseconds timeout)
{
    // The former client is dropped before the wait, so it is gone even when no new one arrives.
    closeClient();
    if (listener_ < 0 || !waitReadable(listener_, timeout))
        return false;
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
}

bool FakePanel::send(std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed client into a failure instead of a SIGPIPE that
        // would end the test program. A call may take fewer bytes than offered, hence the loop.
        const ssize_t sent = ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes = bytes.subspan(static_cast<size_t>(sent));
    }
    return true;
}

bool FakePanel::sendWords(std::initializer_list<uint16_t> list)
{
    const Bytes bytes = words(list);
    return send(bytes);
}

std::optional<Bytes> FakePanel::read(size_t count, std::chrono::milliseconds timeout)
{
    Bytes out(count);
    size_t have = 0;
    // One deadline covers the whole count, so a client that trickles bytes cannot stretch the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (have < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitReadable(client_, left))
            return std::nullopt;
        const ssize_t got = ::recv(client_, out.data() + have, count - have, 0);
        if (got <= 0)
            return std::nullopt;
        have += static_cast<size_t>(got);
    }
    return out;
}

std::optional<std::string> FakePanel::readLine(std::chrono::milliseconds timeout)
{
    std::string line;
    while (line.size() < 300) {
        // The timeout applies to each byte, not to the line as a whole.
        const auto byte = read(1, timeout);
        if (!byte)
            return std::nullopt;
        line.push_back(static_cast<char>((*byte)[0]));
        if (line.back() == '\n')
            return line;
    }
    return std::nullopt;
}

bool FakePanel::clientClosed(std::chrono::milliseconds timeout)
{
    uint8_t byte = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitReadable(client_, left))
            return false;
        // Bytes that still arrive are read and dropped. 0 is an orderly close, and a negative
        // result, such as a reset, counts as closed too.
        if (::recv(client_, &byte, 1, 0) <= 0)
            return true;
    }
}

} // namespace panel_testing
