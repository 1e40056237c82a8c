// The baud codes that the instrument ports and the PLC-driver library share: a code is the
// ordinal of the rate in this list.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace merlo {

enum class TComPortBaudRate : uint8_t {
    br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200, br38400,
    br56000, br57600, br115200, br187500, br230400, br460800, br921600,
};

inline constexpr std::array<int32_t, 17> kBaudRates{
    110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400,
    56000, 57600, 115200, 187500, 230400, 460800, 921600,
};

inline constexpr int32_t baudRateOf(TComPortBaudRate code)
{
    return kBaudRates[static_cast<std::size_t>(code)];
}

// The code for an ordinal read from outside; nothing past the list.
inline constexpr std::optional<TComPortBaudRate> baudCodeOf(int ordinal)
{
    if (ordinal < 0 || ordinal >= static_cast<int>(kBaudRates.size()))
        return std::nullopt;
    return static_cast<TComPortBaudRate>(ordinal);
}

} // namespace merlo
