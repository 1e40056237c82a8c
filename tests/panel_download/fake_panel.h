// A panel's runtime on 127.0.0.1 for the tests: it accepts Morvane's connection and lets the test
// play the panel's side byte by byte. Every wait is bounded.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace panel_testing {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

class FakePanel {
public:
    FakePanel();   // listening on a free port at once
    ~FakePanel();
    FakePanel(const FakePanel &) = delete;
    FakePanel &operator=(const FakePanel &) = delete;

    uint16_t port() const { return port_; }
    bool accept(std::chrono::milliseconds timeout = 5s);
    bool send(std::span<const uint8_t> bytes);
    bool sendWords(std::initializer_list<uint16_t> words);
    // Exactly count bytes, or nothing when they do not come in time or the client closed.
    std::optional<Bytes> read(size_t count, std::chrono::milliseconds timeout = 5s);
    // One line up to and including its LF (at most 300 bytes).
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = 5s);
    // True once the client has closed its end.
    bool clientClosed(std::chrono::milliseconds timeout = 5s);
    void closeClient();
    // Stops listening: a connect is refused from now on.
    void stopListening();

private:
    bool waitReadable(int fd, std::chrono::milliseconds timeout);

    int listener_ = -1;
    int client_ = -1;
    uint16_t port_ = 0;
};

Bytes words(std::initializer_list<uint16_t> list);

} // namespace panel_testing
