#include "comm_server/serial_port/received_text.h"

#include <algorithm>

namespace merlo {

void ReceivedText::append(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return;
    if (length_ + bytes.size() > kCapacity - 1)
        length_ = 0;
    // A read buffer larger than the text buffer may bring more than fits: the newest bytes stay.
    if (bytes.size() > kCapacity)
        bytes = bytes.last(kCapacity);
    std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(length_));
    length_ += bytes.size();
}

} // namespace merlo
