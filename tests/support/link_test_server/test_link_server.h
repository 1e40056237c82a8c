// A link server on 127.0.0.1 for tests and benchmarks: it accepts one client at a time, reads
// the client's frames with the server's parser and serves files chunk by chunk as asked. Every
// wait is bounded.
#pragma once

#include "shell/link_frames/frame_builder.h"
#include "shell/link_frames/frame_parser.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace link_testing {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

class TestLinkServer {
public:
    enum class Listen : uint8_t { Now, Later };

    // Bound to a free port at once; with Listen::Later a connect is refused until listen().
    explicit TestLinkServer(Listen when = Listen::Now);
    ~TestLinkServer();
    TestLinkServer(const TestLinkServer &) = delete;
    TestLinkServer &operator=(const TestLinkServer &) = delete;

    uint16_t port() const { return port_; }
    bool listen();

    // Takes the next client; the one before it, if any, is closed.
    bool accept(std::chrono::milliseconds timeout = 5s);
    bool send(std::span<const uint8_t> bytes);
    template <class Error>
    bool send(const std::expected<Bytes, Error> &frame)
    {
        return frame && send(std::span<const uint8_t>(*frame));
    }
    void closeClient();

    // The client's next frame.
    std::optional<link_frames::FromClient> nextFrame(std::chrono::milliseconds timeout = 5s);
    // The next frame when it is a chunk request; any other frame is kept in others().
    std::optional<uint16_t> nextChunkRequest(std::chrono::milliseconds timeout = 5s);
    // True once the client has closed its end (no frame arrives within the time is false).
    bool clientClosed(std::chrono::milliseconds timeout = 5s);

    // Code 1 and the announcement line exactly as given, CR LF added.
    bool announce(std::string_view line);
    // Announces the file and answers every request with exactly the bytes asked for until the
    // file is complete. The requested lengths, or empty when the client stopped asking.
    std::optional<std::vector<uint16_t>> serveFile(std::string_view name, std::span<const uint8_t> bytes,
                                                   std::chrono::milliseconds timeout = 5s);
    // Answers requests for the rest of a file from offset from on.
    std::optional<std::vector<uint16_t>> serveFrom(std::span<const uint8_t> bytes, size_t from,
                                                   std::chrono::milliseconds timeout = 5s);

    // Frames that came while chunk requests were awaited.
    std::vector<link_frames::FromClient> &others() { return others_; }

private:
    bool readMore(std::chrono::milliseconds timeout);

    int listener_ = -1;
    int client_ = -1;
    uint16_t port_ = 0;
    bool peerClosed_ = false;
    link_frames::FromClientParser parser_;
    std::deque<link_frames::FromClient> frames_;
    std::vector<link_frames::FromClient> others_;
};

// Bytes that tell where in a file they came from.
Bytes patternedBytes(size_t size, uint8_t seed = 0);

} // namespace link_testing
