// Turning the text of a QR code into its data bytes, with the optional "~" escapes for binary bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qr {

struct PreparedCode {
    std::vector<uint8_t> bytes;
    bool binaryOperation = false;   // false when the escapes were asked for but malformed
    bool binary = false;            // an escaped byte is a control byte
};

// With binaryOperation, "~~" stands for "~" and "~" hex pairs "~" for bytes; any malformed escape
// makes the whole text count as written, with binaryOperation and binary false.
PreparedCode prepareCode(std::span<const uint8_t> code, bool binaryOperation);

constexpr bool isControlByte(uint8_t b)
{
    return b <= 0x08 || b == 0x0B || b == 0x0C || (b >= 0x0E && b <= 0x1F);
}

} // namespace qr
