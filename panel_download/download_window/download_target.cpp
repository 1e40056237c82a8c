/*
 * Independent helpers that turn the caller's values into a port, a timeout verdict, a next step or
 * a file name; the only state they change is the caller's atomic countdown.
 */
#include "panel_download/download_window/download_target.h"

namespace morvane {

std::expected<uint16_t, PortError> downloadPort(LinkMode mode, const QString &forwardingPort,
                                                const QString &routerFirstPort)
{
    if (mode == LinkMode::Local)
        return kPanelPort;
    bool forwardingOk = false;
    bool firstOk = false;
    const qint64 forwarding = forwardingPort.toLongLong(&forwardingOk);
    const qint64 first = routerFirstPort.toLongLong(&firstOk);
    if (!forwardingOk || !firstOk || forwarding < 0 || first < 0)
        return std::unexpected(PortError::NotANumber);
    // Summed in 64 bits so the range check sees the true value: 60000 + 6000 gives 66000, which
    // the cast would wrap to 464.
    const qint64 port = forwarding + first;
    if (port > 65535)
        return std::unexpected(PortError::SumTooLarge);
    return static_cast<uint16_t>(port);
}

bool watchdogTick(std::atomic<int> &seconds)
{
    int now = seconds.load();
    // The reader may set the countdown at the same moment; its new value wins.
    while (now > 0) {
        // A failed exchange reloads now, so the loop retests the fresh value. Going from 1 to 0
        // still returns false; the next tick returns true.
        if (seconds.compare_exchange_weak(now, now - 1))
            return false;
    }
    return true;
}

AfterConnectFailure afterConnectFailure(int failuresSoFar, bool tcpLinkMade)
{
    if (failuresSoFar >= 3)
        return AfterConnectFailure::GiveUp;
    return tcpLinkMade ? AfterConnectFailure::Retry : AfterConnectFailure::RetryWithSearch;
}

QString fileNameOf(const QString &path)
{
    // A missing separator gives -1, so a bare name is returned whole.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

} // namespace morvane
