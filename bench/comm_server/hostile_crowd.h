// A crowd of hostile connections to a link server on loopback, driven from one thread of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace crowd_bench {

// A whole project download on a blocking socket, from the start code on: every file asked for in
// as few requests as the server takes, its bytes read and thrown away, until the transfer's end.
// False when the server closed, refused the file or fell silent for the wait.
bool downloadWhole(int fd, std::chrono::milliseconds wait);

// Every member does one kind of harm (the table in hostile_crowd.cpp), and every step of the
// crowd's thread is one non-blocking send, read, connect or close, so that the crowd never waits
// on the server it loads and stops at once when told.
class HostileCrowd {
public:
    // `each` connections of every kind; the flooding ones send at most so many bytes a second
    // each, or with 0 as fast as the server takes them.
    HostileCrowd(uint16_t port, int each, uint64_t floodBytesPerSecond);
    ~HostileCrowd();
    HostileCrowd(const HostileCrowd &) = delete;
    HostileCrowd &operator=(const HostileCrowd &) = delete;

    // Connects every member and registers those that act as clients, before the thread runs; a
    // text saying what failed, or empty.
    std::string join();
    void start();
    // Ends the thread; the sockets stay open until the crowd goes.
    void stop();

    std::size_t size() const { return members_.size(); }
    // What the crowd has sent so far, for a caller that waits until the flood is flowing.
    uint64_t bytesSent() const { return bytesSent_.load(); }
    // Connections the server closed on the crowd, and connections made again after a close.
    int closedByServer() const { return closedByServer_.load(); }
    int reconnects() const { return reconnects_.load(); }
    // The largest resident size of this process seen by the crowd's thread, sampled as it goes.
    long peakResidentKiB() const { return peakResidentKiB_.load(); }

    struct Kind;
    struct Member {
        const Kind *kind = nullptr;
        int fd = -1;
        std::size_t at = 0;   // where in its kind's bytes the next send goes on
        int phase = 0;
        // When the next move of a member that comes and goes or trickles is due; for a paced
        // flood, when what it sent so far would have been due at its pace.
        std::chrono::steady_clock::time_point due{};
    };

private:
    void run();
    void step(Member &member, short events, std::chrono::steady_clock::time_point now);
    void flood(Member &member, std::chrono::steady_clock::time_point now);
    void drain(Member &member);
    void cycle(Member &member, std::chrono::steady_clock::time_point now);
    void reconnect(Member &member);
    void lost(Member &member);

    uint16_t port_;
    uint64_t floodBytesPerSecond_;
    std::vector<Member> members_;
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> bytesSent_{0};
    std::atomic<int> closedByServer_{0};
    std::atomic<int> reconnects_{0};
    std::atomic<long> peakResidentKiB_{0};
    std::thread thread_;
};

} // namespace crowd_bench
