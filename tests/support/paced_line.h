// A serial line between two pseudo-terminals that passes bytes no faster than a real line of the
// given baud rate would (ten bit times a byte, each direction on its own), so that a Modbus
// exchange over it costs what it costs on the wire. The far ends are /dev/pts devices that a
// master and a device open like serial ports. Used by the Modbus tests and benchmarks alike.
#pragma once

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class PacedLine {
public:
    using Clock = std::chrono::steady_clock;

    explicit PacedLine(int baud) : byteTime_(std::chrono::nanoseconds(10'000'000'000LL / baud))
    {
        for (End &end : ends_) {
            end.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (end.master < 0 || ::grantpt(end.master) != 0 || ::unlockpt(end.master) != 0)
                return;
            const char *name = ::ptsname(end.master);
            if (!name)
                return;
            end.device = name;
            // Raw from the start, so nothing the line discipline adds or eats reaches the relay.
            termios raw{};
            ::tcgetattr(end.master, &raw);
            ::cfmakeraw(&raw);
            ::tcsetattr(end.master, TCSANOW, &raw);
            ::fcntl(end.master, F_SETFL, ::fcntl(end.master, F_GETFL) | O_NONBLOCK);
        }
        ok_ = true;
        relay_ = std::thread([this] { run(); });
    }
    ~PacedLine()
    {
        stop_ = true;
        if (relay_.joinable())
            relay_.join();
        for (End &end : ends_) {
            if (end.master >= 0)
                ::close(end.master);
        }
    }
    PacedLine(const PacedLine &) = delete;
    PacedLine &operator=(const PacedLine &) = delete;

    bool ok() const { return ok_; }
    // The master's end and the device's end.
    const std::string &masterDevice() const { return ends_[0].device; }
    const std::string &deviceDevice() const { return ends_[1].device; }

private:
    struct Chunk {
        Clock::time_point due;
        std::vector<char> bytes;
    };
    struct End {
        int master = -1;
        std::string device;
        std::deque<Chunk> towardOther;
        Clock::time_point lineFree{};
    };

    // A pseudo-terminal with nobody on its far end reports a hang-up; the relay waits in small
    // steps then, rather than spinning on it.
    void run()
    {
        std::array<char, 512> buffer{};
        while (!stop_) {
            const Clock::time_point now = Clock::now();
            Clock::time_point next = now + std::chrono::milliseconds(2);
            for (std::size_t i = 0; i < ends_.size(); ++i) {
                End &from = ends_[i];
                End &to = ends_[1 - i];
                while (!from.towardOther.empty() && from.towardOther.front().due <= now) {
                    const auto &bytes = from.towardOther.front().bytes;
                    [[maybe_unused]] const auto put = ::write(to.master, bytes.data(), bytes.size());
                    from.towardOther.pop_front();
                }
                if (!from.towardOther.empty() && from.towardOther.front().due < next)
                    next = from.towardOther.front().due;
            }
            std::array<pollfd, 2> fds{pollfd{ends_[0].master, POLLIN, 0}, pollfd{ends_[1].master, POLLIN, 0}};
            const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(next - Clock::now());
            const timespec span{0, std::max<long>(wait.count(), 0)};
            if (::ppoll(fds.data(), fds.size(), &span, nullptr) <= 0)
                continue;
            bool hungUp = false;
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (fds[i].revents & POLLHUP)
                    hungUp = true;
                if (!(fds[i].revents & POLLIN))
                    continue;
                const auto got = ::read(ends_[i].master, buffer.data(), buffer.size());
                if (got <= 0)
                    continue;
                End &from = ends_[i];
                const Clock::time_point start = std::max(Clock::now(), from.lineFree);
                from.lineFree = start + byteTime_ * got;
                from.towardOther.push_back(Chunk{from.lineFree, std::vector<char>(buffer.data(), buffer.data() + got)});
            }
            if (hungUp)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    std::chrono::nanoseconds byteTime_;
    std::array<End, 2> ends_;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::thread relay_;
};

} // namespace test_support
