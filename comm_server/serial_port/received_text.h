// The text a serial port has collected since its reader last took it: a fixed buffer of 1024
// bytes, where a chunk that would pass 1023 replaces what was collected.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace merlo {

class ReceivedText {
public:
    static constexpr std::size_t kCapacity = 1024;

    void append(std::span<const uint8_t> bytes);
    std::string_view text() const { return {buffer_.data(), length_}; }
    // ReceivedLength.
    std::size_t length() const { return length_; }
    void clear() { length_ = 0; }

private:
    std::array<char, kCapacity> buffer_{};
    std::size_t length_ = 0;
};

} // namespace merlo
