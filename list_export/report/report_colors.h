// Platform colour values (0x00BBGGRR, as the request and the settings store them) and the named
// colours of the report designs.
#pragma once

#include <QColor>

#include <cstdint>

namespace folivo {

inline QColor platformColor(int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v >> 16 & 0xFF));
}

inline int32_t platformColorValue(const QColor &color)
{
    return static_cast<int32_t>(static_cast<uint32_t>(color.red()) | static_cast<uint32_t>(color.green()) << 8 |
                                static_cast<uint32_t>(color.blue()) << 16);
}

inline constexpr int32_t kNavy = 0x800000;
inline constexpr int32_t kOlive = 0x008080;
inline constexpr int32_t kBlue = 0xFF0000;
inline constexpr int32_t kWhite = 0xFFFFFF;
inline constexpr int32_t kBlack = 0;

} // namespace folivo
