/*
 * Appends to a fixed buffer, dropping what does not fit, and reads pieces of it by 1-based
 * position.
 */
#include "screen_model/packed_text.h"

#include <algorithm>

namespace screen_model {

PackedText &PackedText::text(std::string_view characters)
{
    // length_ never exceeds kCapacity, so this cannot wrap; at 125, three more fit.
    const size_t n = std::min(characters.size(), kCapacity - length_);
    std::copy_n(characters.data(), n, chars_ + length_);
    length_ += n;
    return *this;
}

std::string_view PackedText::slice(size_t from, size_t count) const
{
    const std::string_view all = view();
    if (from < 1 || from > all.size())
        return {};
    return all.substr(from - 1, count);
}

} // namespace screen_model
