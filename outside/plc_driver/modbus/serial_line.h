// The serial line of a PLC link: the device behind COMn, why it cannot be opened, and its settings.
#pragma once

#include "outside/plc_driver/plc_backend.h"

#include <expected>
#include <optional>
#include <string>

namespace outside::modbus {

struct LineSettings {
    int baud = 9600;
    char parity = 'N';   // 'N', 'O', 'E'
    int dataBits = 8;
    int stopBits = 1;
};

// The rate for a baud code (position in 110, 300, ... 921600).
int baudRate(int baudCode);
LineSettings lineSettings(const LinkSettings &settings);
// "115200 8N1".
std::string lineText(const LineSettings &line);

// The device of COM1..COM8 (port 0..7), or why there is none: no link in the machine root, a link
// to a missing device, or a device the user may not open (with the group that owns it).
std::expected<std::string, std::string> serialDevice(int port);
std::optional<std::string> deviceProblem(const std::string &device);

// Opened for reading and writing, raw, with the line's settings; the descriptor or why not.
std::expected<int, std::string> openRawSerial(const std::string &device, const LineSettings &line);

} // namespace outside::modbus
