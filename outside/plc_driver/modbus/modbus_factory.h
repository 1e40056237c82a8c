// The backend factory of the real links: protocols 14 (RTU slave PLC), 24 (TCP slave PLC) and
// 15 (ASCII slave PLC) with the panel as master, protocol 13 with the panel as RTU slave; every
// other protocol goes to the factory given for the rest (the simulated PLC).
#pragma once

#include "outside/plc_driver/plc_backend.h"

#include <expected>
#include <string>

namespace outside::modbus {

inline constexpr int kRtuSlaveAsked = 13;    // "ModBus RTU Master": the PLC asks, the panel answers
inline constexpr int kRtuMaster = 14;        // "Modbus RTU Slave": the panel asks
inline constexpr int kAsciiMaster = 15;      // "Modbus ASCII Slave"
inline constexpr int kTcpMaster = 24;        // "Modbus Slave  (TCP/IP)"

struct TcpTarget {
    std::string host = "127.0.0.1";
    int port = 502;
};

// "host:port", port 1..65535; an empty text is the default 127.0.0.1:502.
std::expected<TcpTarget, std::string> parseTcpTarget(const std::string &text);

struct ModbusSetup {
    // Where link 1 or 2 reaches its Modbus TCP server, or why the setting is not usable.
    std::function<std::expected<TcpTarget, std::string>(int link)> tcpTarget;
    PlcBackendFactory others;
};

bool hasModbusBackend(int protocol);
PlcBackendFactory modbusPlcFactory(ModbusSetup setup);

} // namespace outside::modbus
