#include "screen_model/field_reader.h"

#include <cassert>

namespace screen_model {

FieldReader::FieldReader(std::span<const uint8_t> image, size_t cursor) : image_(image), cursor_(cursor)
{
    if (cursor_ > image_.size()) {
        cursor_ = image_.size();
        failed_ = true;
    }
}

bool FieldReader::take(size_t n)
{
    if (failed_ || n > image_.size() - cursor_) {
        failed_ = true;
        cursor_ = image_.size();
        return false;
    }
    return true;
}

uint32_t FieldReader::ReadField(int n)
{
    assert(n >= 1 && n <= 4);
    const auto count = static_cast<size_t>(n);
    if (!take(count))
        return 0;
    uint32_t value = 0;
    for (size_t i = count; i-- > 0;)
        value = (value << 8) | image_[cursor_ + i];
    cursor_ += count;
    return value;
}

uint16_t FieldReader::ReadBigEndian16()
{
    const uint32_t high = ReadField(1);
    const uint32_t low = ReadField(1);
    return static_cast<uint16_t>((high << 8) | low);
}

std::string_view FieldReader::ReadBytes(size_t n)
{
    if (!take(n))
        return {};
    const auto *start = reinterpret_cast<const char *>(image_.data() + cursor_);
    cursor_ += n;
    return {start, n};
}

std::string_view FieldReader::ReadCounted()
{
    return ReadBytes(ReadField(1));
}

void FieldReader::Skip(size_t n)
{
    if (take(n))
        cursor_ += n;
}

} // namespace screen_model
