// Little-endian access to record bytes: the system's bounded reader, and a writer into a fixed record.
#pragma once

#include "shell/helpers/byte_reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace records {

using ByteReader = shell::ByteReader;

inline void putU16(std::span<uint8_t> out, size_t at, uint16_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline void putU32(std::span<uint8_t> out, size_t at, uint32_t value)
{
    putU16(out, at, static_cast<uint16_t>(value));
    putU16(out, at + 2, static_cast<uint16_t>(value >> 16));
}

} // namespace records
