// Test texts put together from parts in an order a fixed seed gives: labels, addresses and lot
// numbers whose runs of digits, capitals and lower case fall anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qrtest {

// A text of exactly length bytes; seed moves on, so calls in turn give different texts.
inline std::string textFromParts(std::span<const char *const> parts, size_t length, uint32_t &seed)
{
    std::string text;
    while (text.size() < length) {
        seed = seed * 1103515245u + 12345u;
        text += parts[(seed >> 16) % parts.size()];
    }
    text.resize(length);
    return text;
}

} // namespace qrtest
