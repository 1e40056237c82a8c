// Where a TCP download goes, and the one-second watchdog that ends a stalled download.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <expected>

namespace morvane {

inline constexpr uint16_t kPanelPort = 6666;

enum class LinkMode : uint8_t { Local = 0, Remote = 1 };

enum class PortError : uint8_t {
    SumTooLarge,   // the router's first port plus the forwarding port passes 65535
    NotANumber,    // an empty field: the edits let only digits in
};

// Local: the panel's own port. Remote: the router's first forwarded port plus the forwarding port.
std::expected<uint16_t, PortError> downloadPort(LinkMode mode, const QString &forwardingPort,
                                                const QString &routerFirstPort);

// The countdown in seconds that every wait of a download sets; the window ticks it once a second
// while its Download button is disabled. True when the download has run out of time.
bool watchdogTick(std::atomic<int> &seconds);

// After a failed connection: from the third failure on the user is told to give up; before it
// the adapter search runs, as long as no connection was ever made.
enum class AfterConnectFailure : uint8_t { RetryWithSearch, Retry, GiveUp };
AfterConnectFailure afterConnectFailure(int failuresSoFar, bool tcpLinkMade);

// The file name at the end of a path with either separator.
QString fileNameOf(const QString &path);

} // namespace morvane
