// The project header a client sends, as the server keeps it, and the link settings it gives.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <expected>
#include <span>

namespace merlo {

// Header bytes 2..127 followed by the link-1 and link-2 port index words: header bytes 2..131.
inline constexpr int kStoredHeaderBytes = 130;

// One link's settings, as the item indexes and values of its controls on the link page.
struct LinkControls {
    int protocol = 0;       // row of the PLC protocol list
    int com = 0;            // 0..7 for COM1..COM8
    int id = 100;           // station number 0..255
    int baud = 3;           // "1200" .. "921600", 3 is "9600"
    int parity = 0;         // "NONE", "ODD", "EVEN"
    int data = 0;           // "6 b", "7 b", "8 b"
    int stop = 0;           // "1 b", "2 b"
    int fixedAddress = 0;   // 0..64900
    int fixedLength = 0;    // 0..100
    bool operator==(const LinkControls &) const = default;
};

inline constexpr int kProtocolItems = 26;
inline constexpr int kComItems = 8;
inline constexpr int kBaudItems = 12;
inline constexpr int kFixedAddressMax = 64900;
inline constexpr int kFixedLengthMax = 100;

struct ExtendedIdMode {
    bool on = false;
    int firstStation = 0;   // ExSta_ID
    int unit = 100;         // ExR_Unit, registers per station
    bool operator==(const ExtendedIdMode &) const = default;
};

// Everything a header brings, kept for the main window and the pollers.
struct ServerHeader {
    std::array<uint8_t, kStoredHeaderBytes> stored{};   // all zero until a header came
    std::array<LinkControls, 2> links{LinkControls{}, LinkControls{.com = 1}};
    std::array<int, 2> timeoutTicks{0, 0};               // reply time-outs in 5 ms poll ticks
    ExtendedIdMode extended;

    // Header byte at its header offset 2..131; 0 elsewhere.
    uint8_t byte(int headerOffset) const;
    bool link2Used() const { return (byte(60) & 0x0F) != 0; }
    bool instrumentsInUse() const { return byte(4) == 12; }
};

// A header whose link settings name no item of their lists (link 2 only when it is used), or an
// extended ID mode with a unit past its table, does not fit and changes nothing. Values of the
// two number boxes are held to their ranges, as the boxes hold what is typed into them.
std::expected<ServerHeader, QString> applyHeader(std::span<const uint8_t, kStoredHeaderBytes> bytes,
                                                 const ServerHeader &previous);

// The link log lines of an applied header.
QStringList headerLogLines(const ServerHeader &header);

} // namespace merlo
