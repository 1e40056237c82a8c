// The server's values under the registry key it shares with Orvex.
#pragma once

#include <QString>

#include <array>

namespace merlo {

inline constexpr int kAuxPortCount = 6;

// Item indexes of the AUX1 .. AUX6 port and baud lists.
struct AuxPorts {
    std::array<int, kAuxPortCount> com{2, 3, 4, 5, 6, 7};   // COM3 .. COM8
    std::array<int, kAuxPortCount> baud{3, 3, 3, 3, 3, 3};  // "9600"
};

inline constexpr int kAuxComItems = 8;    // "COM1" .. "COM8"
inline constexpr int kAuxBaudItems = 8;   // "1200" .. "115200"

struct StartSettings {
    AuxPorts aux;
    QString applicationPath;   // with its trailing separator, as Orvex writes it; may be empty
};

// Reads A1_COM, A1_Baud, ... A6_Baud, ApplicationPath in that order; the first value that cannot
// be read ends the reading and what was read stays. A missing key is created and nothing read.
// An index outside its list leaves that list's default.
StartSettings readStartSettings();

// Writes the AUX indexes back, only when the key exists.
bool writeAuxPorts(const AuxPorts &aux);

// The further peer addresses a setting allows besides the loopback addresses: the string value
// AllowedPeers, addresses or subnets ("192.168.1.20, 10.0.0.0/8") separated by commas,
// semicolons or blanks. Empty when the key or the value is missing.
QString allowedPeersSetting();

// Where link 1 or 2 reaches its Modbus TCP server (protocol 24): the string value Link1ModbusTcp
// or Link2ModbusTcp, "host:port". Empty when the key or the value is missing (127.0.0.1:502).
QString modbusTcpSetting(int link);

} // namespace merlo
