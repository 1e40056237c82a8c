// The link's TCP connection: blocking reads for the receiver thread, whole-frame writes that two
// threads may make at once without their bytes interleaving.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace link_client {

enum class ConnectError : uint8_t {
    Resolve,   // the host name has no address
    Refused,   // nobody listens on the port (yet)
    TimedOut,
    Other,
};

struct ConnectFailure {
    ConnectError kind = ConnectError::Other;
    std::string text;
};

class LinkSocket {
public:
    // Connects to the first address of host that answers within timeout.
    static std::expected<std::shared_ptr<LinkSocket>, ConnectFailure>
    connectTo(const std::string &host, uint16_t port, std::chrono::milliseconds timeout);

    ~LinkSocket();
    LinkSocket(const LinkSocket &) = delete;
    LinkSocket &operator=(const LinkSocket &) = delete;

    // Blocks until bytes arrive. Empty once the peer closed, the connection failed or shutdown()
    // was called: the connection is then over for good.
    std::optional<size_t> read(std::span<uint8_t> into);
    // The same for bytes expected soon: for the first `time` it asks again instead of sleeping,
    // so that a reply a round trip away is taken without the thread being put to sleep and woken.
    // With answered, says whether the bytes came while it asked.
    std::optional<size_t> readExpected(std::span<uint8_t> into, std::chrono::nanoseconds time, bool *answered = nullptr);

    // Writes all the bytes before another write may start. False once the connection is over.
    bool write(std::span<const uint8_t> bytes);

    // Ends the connection in both directions and wakes a blocked read; safe from any thread and
    // more than once. The descriptor itself closes with the last owner.
    void shutdown();

    bool isOpen() const { return open_.load(std::memory_order_acquire); }

private:
    explicit LinkSocket(int fd) : fd_(fd) {}

    const int fd_;
    std::mutex writeMutex_;
    std::atomic<bool> open_{true};
};

} // namespace link_client
