// A little-endian byte writer for building project images in tests.
#pragma once

#include <cassert>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace project_builder {

// Each call appends to data and returns the object, so that fields chain in the order they take in
// the image.
class Bytes {
public:
    Bytes &u8(uint32_t v) { return put(v, 1); }
    Bytes &u16(uint32_t v) { return put(v, 2); }
    Bytes &u24(uint32_t v) { return put(v, 3); }
    Bytes &u32(uint32_t v) { return put(v, 4); }
    // The one big-endian field: 0x1234 is appended as 12 34, where u16 gives 34 12.
    Bytes &be16(uint32_t v)
    {
        data.push_back(static_cast<uint8_t>(v >> 8));
        data.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // One length byte, then the text as it stands.
    Bytes &counted(std::string_view text)
    {
        assert(text.size() <= 255);
        u8(static_cast<uint32_t>(text.size()));
        return chars(text);
    }
    Bytes &chars(std::string_view text)
    {
        data.insert(data.end(), text.begin(), text.end());
        return *this;
    }
    Bytes &raw(std::span<const uint8_t> bytes)
    {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }

    std::vector<uint8_t> data;

private:
    // Appends the low n bytes of v, lowest first, and drops higher ones: u24(0x012345) gives 45 23
    // 01, and u8(0x1FF) gives FF.
    Bytes &put(uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
};

} // namespace project_builder
