// A pseudo-terminal standing in for a panel's hidraw node: the test holds the panel's end, the
// program the node's. Closing the panel's end makes the node fail, as an unplugged panel's does.
#pragma once

#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace panel_testing {

class PanelEnd {
public:
    PanelEnd()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        node_ = QString::fromLocal8Bit(::ptsname(master_));
        // Raw, so that the line discipline passes every byte as it is: no echo, no CR mapping.
        termios raw{};
        ::tcgetattr(master_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(master_, TCSANOW, &raw);
    }
    ~PanelEnd() { close(); }
    void close()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }
    bool ok() const { return master_ >= 0 && !node_.isEmpty(); }
    QString node() const { return node_; }
    bool send(const std::vector<uint8_t> &bytes) const { return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()); }
    // What has arrived so far, without waiting: for a test whose own loop must keep running.
    std::vector<uint8_t> available() const
    {
        std::vector<uint8_t> got;
        pollfd p{master_, POLLIN, 0};
        uint8_t chunk[256];
        ssize_t n = 0;
        while (::poll(&p, 1, 0) > 0 && (n = ::read(master_, chunk, sizeof chunk)) > 0)
            got.insert(got.end(), chunk, chunk + n);
        return got;
    }
    // What arrived within the time, up to count bytes.
    std::vector<uint8_t> receive(size_t count, std::chrono::milliseconds within = std::chrono::seconds(10)) const
    {
        std::vector<uint8_t> got;
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            uint8_t chunk[4096];
            const ssize_t n = ::read(master_, chunk, std::min(sizeof chunk, count - got.size()));
            if (n > 0)
                got.insert(got.end(), chunk, chunk + n);
        }
        return got;
    }

private:
    int master_ = -1;
    QString node_;
};

} // namespace panel_testing
