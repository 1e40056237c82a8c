/*
 * Decodes the raw header bytes into the settings of both links, their reply time-outs and the
 * extended ID mode. applyHeader works on a copy of the previous header and returns it only after
 * the checks have passed, so a refused header leaves the caller's state alone. The decoders read
 * through ServerHeader::byte, which takes offsets as the header counts them, so the new bytes must
 * be in stored before any decoding.
 */
#include "comm_server/server_core/server_header.h"

#include <algorithm>
#include <optional>

namespace merlo {

namespace {

constexpr std::array<int, 16> kUnitTable{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 2000, 4000, 8000, 10000, 20000, 30000};

// Low byte first: the bytes 0x10 and 0x27 give 0x2710, which is 10000.
int word(const ServerHeader &h, int headerOffset)
{
    return h.byte(headerOffset) | (h.byte(headerOffset + 1) << 8);
}

// The values follow the member order of LinkControls, so reordering that struct would silently mix
// them up. Only the fixed address and length are clamped here; the list indexes stay raw for
// misfit to judge.
LinkControls link1From(const ServerHeader &h)
{
    return LinkControls{h.byte(12), h.byte(128), h.byte(6), h.byte(7), h.byte(9), h.byte(10), h.byte(11),
                        std::min(word(h, 64), kFixedAddressMax), std::min<int>(h.byte(66), kFixedLengthMax)};
}

// Link 2 packs two settings into byte 57, parity in the low four bits and data in the high four:
// 0x21 gives parity 1 and data 2.
LinkControls link2From(const ServerHeader &h)
{
    return LinkControls{h.byte(59), h.byte(130), h.byte(54), h.byte(55), h.byte(57) & 0x0F, h.byte(57) >> 4,
                        h.byte(58) & 0x0F, std::min(word(h, 68), kFixedAddressMax),
                        std::min<int>(h.byte(70), kFixedLengthMax)};
}

// Reports the first index that lies outside its list, or nothing when all fit. The station number
// needs no check, since one byte cannot leave 0..255.
std::optional<QString> misfit(const LinkControls &c, int link)
{
    const auto outside = [](int value, int items) { return value < 0 || value >= items; };
    const QString prefix = QStringLiteral("L%1_").arg(link);
    if (outside(c.protocol, kProtocolItems))
        return prefix + QStringLiteral("Protocol %1").arg(c.protocol);
    if (outside(c.com, kComItems))
        return prefix + QStringLiteral("COM %1").arg(c.com);
    if (outside(c.baud, kBaudItems))
        return prefix + QStringLiteral("Baud %1").arg(c.baud);
    if (outside(c.parity, 3))
        return prefix + QStringLiteral("Odd_Even %1").arg(c.parity);
    if (outside(c.data, 3))
        return prefix + QStringLiteral("Data %1").arg(c.data);
    if (outside(c.stop, 2))
        return prefix + QStringLiteral("Stop %1").arg(c.stop);
    return std::nullopt;
}

} // namespace

uint8_t ServerHeader::byte(int headerOffset) const
{
    // The first stored byte is header byte 2, so offset 12 is at index 10 and offset 131 at index
    // 129, the last.
    const int index = headerOffset - 2;
    return index >= 0 && index < kStoredHeaderBytes ? stored[static_cast<std::size_t>(index)] : 0;
}

std::expected<ServerHeader, QString> applyHeader(std::span<const uint8_t, kStoredHeaderBytes> bytes,
                                                 const ServerHeader &previous)
{
    ServerHeader h = previous;
    std::copy(bytes.begin(), bytes.end(), h.stored.begin());
    const LinkControls link1 = link1From(h);
    if (auto why = misfit(link1, 1))
        return std::unexpected(*why);
    const LinkControls link2 = link2From(h);
    if (h.link2Used()) {
        if (auto why = misfit(link2, 2))
            return std::unexpected(*why);
    }
    const bool extended = h.byte(71) == 1;
    // The unit index matters only in extended mode; when the mode is off, an unlisted one is
    // tolerated and the previous unit stays.
    if (extended && h.byte(73) >= kUnitTable.size())
        return std::unexpected(QStringLiteral("ExR_Unit %1").arg(h.byte(73)));

    h.links[0] = link1;
    // An unused link 2 may carry anything; its controls keep what they showed.
    if (h.link2Used() || !misfit(link2, 2))
        h.links[1] = link2;
    // One header unit is two 5 ms ticks: a byte of 10 becomes 20 ticks, which headerLogLines shows
    // as 100.
    h.timeoutTicks = {2 * h.byte(8), 2 * h.byte(56)};
    const bool unitListed = h.byte(73) < kUnitTable.size();
    h.extended = ExtendedIdMode{extended, h.byte(72), unitListed ? kUnitTable[h.byte(73)] : previous.extended.unit};
    return h;
}

QStringList headerLogLines(const ServerHeader &header)
{
    QStringList lines{QStringLiteral("Link1_Overtime:") + QString::number(5 * header.timeoutTicks[0]),
                      QStringLiteral("Link2_Overtime:") + QString::number(5 * header.timeoutTicks[1])};
    if (header.extended.on) {
        lines << QString() << QStringLiteral("IDMode:Extend")
              << QStringLiteral("      >ExSta_ID = ") + QString::number(header.extended.firstStation)
              << QStringLiteral("      >ExR_Unit = ") + QString::number(header.extended.unit);
    }
    return lines;
}

} // namespace merlo
