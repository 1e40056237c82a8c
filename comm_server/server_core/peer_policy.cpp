#include "comm_server/server_core/peer_policy.h"

#include <QRegularExpression>

namespace merlo {

namespace {

QHostAddress plain(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

} // namespace

PeerPolicy PeerPolicy::fromSetting(const QString &text)
{
    PeerPolicy policy;
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    const QStringList entries = text.split(separators, Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        QPair<QHostAddress, int> subnet = entry.contains(QLatin1Char('/'))
            ? QHostAddress::parseSubnet(entry)
            : qMakePair(QHostAddress(entry), -1);
        if (subnet.first.isNull()) {
            policy.unreadable_.append(entry);
            continue;
        }
        if (subnet.second < 0)
            subnet.second = subnet.first.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128;
        policy.subnets_.append(subnet);
    }
    return policy;
}

bool PeerPolicy::accepts(const QHostAddress &peer) const
{
    const QHostAddress address = plain(peer);
    // Loopback passes before the list is looked at, so no setting can shut it out.
    if (address.isLoopback())
        return true;
    for (const auto &subnet : subnets_) {
        if (address.isInSubnet(subnet))
            return true;
    }
    return false;
}

QString peerAddressText(const QHostAddress &peer)
{
    return plain(peer).toString();
}

} // namespace merlo
