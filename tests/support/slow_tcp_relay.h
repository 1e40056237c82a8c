// A loopback TCP port that passes every byte on to another port, and back, each after the same
// delay, as a network between a panel and its server would. Its own thread relays, so what the
// test's thread is busy with never adds to the delay. A connection ends both ways when either end
// closes; each new one opens its own connection to the target.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <thread>
#include <vector>

namespace test_support {

class SlowTcpRelay {
public:
    using Clock = std::chrono::steady_clock;

    SlowTcpRelay(uint16_t target, std::chrono::milliseconds delay) : target_(target), delay_(delay)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(0);
        socklen_t size = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        relay_ = std::thread([this] { run(); });
    }
    ~SlowTcpRelay()
    {
        stop_ = true;
        if (relay_.joinable())
            relay_.join();
        for (Pair &pair : pairs_)
            closePair(pair);
        if (listener_ >= 0)
            ::close(listener_);
    }
    SlowTcpRelay(const SlowTcpRelay &) = delete;
    SlowTcpRelay &operator=(const SlowTcpRelay &) = delete;

    // The port to connect to instead of the target; 0 when it could not be opened.
    uint16_t port() const { return port_; }

private:
    struct Chunk {
        Clock::time_point due;
        std::vector<char> bytes;
    };
    struct Pair {
        std::array<int, 2> ends{-1, -1};               // the one that connected, the target
        std::array<std::deque<Chunk>, 2> toward{};      // bytes on their way to ends[i]
    };

    static sockaddr_in loopback(uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    static void closePair(Pair &pair)
    {
        for (int &end : pair.ends) {
            if (end >= 0)
                ::close(end);
            end = -1;
        }
    }
    static bool writeAll(int fd, const std::vector<char> &bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const auto put = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (put <= 0)
                return false;
            done += static_cast<std::size_t>(put);
        }
        return true;
    }
    void accept()
    {
        const int came = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (came < 0)
            return;
        const int onward = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = loopback(target_);
        if (onward < 0 || ::connect(onward, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            ::close(came);
            if (onward >= 0)
                ::close(onward);
            return;
        }
        for (const int fd : {came, onward}) {
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
        pairs_.push_back(Pair{.ends = {came, onward}});
    }
    void run()
    {
        std::array<char, 4096> buffer{};
        while (!stop_) {
            Clock::time_point now = Clock::now();
            Clock::time_point next = now + std::chrono::milliseconds(2);
            for (Pair &pair : pairs_) {
                for (std::size_t to = 0; to < 2; ++to) {
                    auto &queue = pair.toward[to];
                    while (pair.ends[to] >= 0 && !queue.empty() && queue.front().due <= now) {
                        if (!writeAll(pair.ends[to], queue.front().bytes))
                            closePair(pair);
                        else
                            queue.pop_front();
                    }
                    if (!queue.empty() && queue.front().due < next)
                        next = queue.front().due;
                }
            }
            std::erase_if(pairs_, [](const Pair &pair) { return pair.ends[0] < 0; });
            std::vector<pollfd> fds{pollfd{listener_, POLLIN, 0}};
            for (const Pair &pair : pairs_)
                for (const int end : pair.ends)
                    fds.push_back(pollfd{end, POLLIN, 0});
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
            if (::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(wait, 0))) <= 0)
                continue;
            if (fds[0].revents & POLLIN)
                accept();
            now = Clock::now();
            for (std::size_t p = 0; p < pairs_.size() && 1 + 2 * p < fds.size(); ++p) {
                Pair &pair = pairs_[p];
                for (std::size_t from = 0; from < 2; ++from) {
                    if (!(fds[1 + 2 * p + from].revents & (POLLIN | POLLHUP | POLLERR)) || pair.ends[from] < 0)
                        continue;
                    const auto got = ::recv(pair.ends[from], buffer.data(), buffer.size(), 0);
                    if (got <= 0) {
                        closePair(pair);
                        break;
                    }
                    pair.toward[1 - from].push_back(Chunk{now + delay_, std::vector<char>(buffer.data(), buffer.data() + got)});
                }
            }
        }
    }

    uint16_t target_;
    std::chrono::milliseconds delay_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::vector<Pair> pairs_;   // the relay thread's alone while it runs
    std::atomic<bool> stop_{false};
    std::thread relay_;
};

} // namespace test_support
