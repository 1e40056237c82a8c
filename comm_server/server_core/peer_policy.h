// Which peers may connect: a peer can read the project and write PLC registers, so only the
// loopback addresses and the addresses a setting lists.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QStringList>

namespace merlo {

class PeerPolicy {
public:
    // Loopback only.
    PeerPolicy() = default;
    // From the AllowedPeers setting; entries that are no address or subnet are kept aside.
    static PeerPolicy fromSetting(const QString &text);

    bool accepts(const QHostAddress &peer) const;
    // No address but the loopback ones is let in.
    bool loopbackOnly() const { return subnets_.isEmpty(); }
    QStringList unreadableEntries() const { return unreadable_; }

private:
    QList<QPair<QHostAddress, int>> subnets_;
    QStringList unreadable_;
};

// The peer's address as the client table shows it: an IPv4 address reached over a dual-stack
// socket in its plain dotted form.
QString peerAddressText(const QHostAddress &peer);

} // namespace merlo
