// Which device stands behind the Windows names "COM1" .. "COM8".
#pragma once

#include <QString>

namespace platform {

// Ports are counted from 0 for COM1, as the programs' port lists are.
inline constexpr int kSerialPortCount = 8;

// <root>/dosdevices/com1 .. com8: a symbolic link to the device (for example /dev/ttyUSB0), the
// convention of running Windows programs on Linux. Empty for an index out of 0..7.
QString serialPortLink(int portIndex);

// The device the link names, resolved; empty when the index is out of range or no link is there.
QString serialPortDevice(int portIndex);

} // namespace platform
