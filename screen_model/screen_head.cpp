/*
 * Finds screen records by their marker and reads the fields in front of their elements.
 * ScreenIndex scans the image once and keeps one offset per screen number, which find returns. The
 * index holds no reference to the image, so IsScreenRecordAt confirms an offset against the image
 * in use. ReadScreenHead does not look at the marker itself and relies on that check; the
 * elementsOffset it returns is where element decoding goes on.
 */
#include "screen_model/screen_head.h"

#include "screen_model/field_reader.h"
#include "screen_model/project_constants.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace screen_model {

namespace {

constexpr uint8_t kMarker[] = {0xEE, 0xEE, 0x11, 0x11, 0xEE, 0xEE};
constexpr size_t kMarkerLength = sizeof kMarker;
constexpr size_t kCountBytes = 50;

} // namespace

ScreenIndex::ScreenIndex(std::span<const uint8_t> image)
{
    // Marker and screen number must lie inside the image.
    const size_t needed = kMarkerLength + 1;
    // The smallest image with room for a record has 135 bytes: lastStart is then 128 and one
    // position is tried. A shorter one could make the subtraction below wrap.
    if (image.size() < project::kHeaderSize + needed)
        return;
    const uint8_t *const begin = image.data();
    const size_t lastStart = image.size() - needed;
    size_t p = project::kHeaderSize;
    while (p <= lastStart) {
        const void *hit = std::memchr(begin + p, kMarker[0], lastStart - p + 1);
        if (hit == nullptr)
            return;
        p = static_cast<size_t>(static_cast<const uint8_t *>(hit) - begin);
        if (std::memcmp(begin + p, kMarker, kMarkerLength) == 0) {
            size_t &first = offsets_[begin[p + kMarkerLength]];
            if (first == 0)
                first = p;
        }
        // Steps one byte, not a marker's length, because a marker may start inside a failed match:
        // EE EE EE 11 11 EE EE matches only from its second byte.
        ++p;
    }
}

std::optional<size_t> ScreenIndex::find(int screen) const
{
    if (screen < 0 || screen > 255)
        return std::nullopt;
    const size_t offset = offsets_[static_cast<size_t>(screen)];
    if (offset == 0)
        return std::nullopt;
    return offset;
}

bool IsScreenRecordAt(std::span<const uint8_t> image, size_t offset, int screen)
{
    // The order matters: offset < size keeps the subtraction from wrapping, and more than
    // kMarkerLength bytes left means the number byte can be read too.
    return offset >= project::kHeaderSize && offset < image.size() && image.size() - offset > kMarkerLength
        && std::memcmp(image.data() + offset, kMarker, kMarkerLength) == 0 && image[offset + kMarkerLength] == screen;
}

std::expected<ScreenHead, DecodeError> ReadScreenHead(std::span<const uint8_t> image, size_t recordOffset)
{
    ScreenHead head;
    head.recordOffset = recordOffset;
    // Skips marker and screen number: a record at 128 is read from 135.
    FieldReader in(image, recordOffset + kMarkerLength + 1);
    uint32_t count = 0;
    for (size_t i = 0; i < kCountBytes; ++i)
        count += in.ReadField(1);
    // The count bytes are summed in 8 bits: 256 reads as no element at all.
    head.elementCount = static_cast<int>(count & 0xFFu);
    head.background = in.ReadField(3);
    head.title = in.ReadCounted();
    // With any other flag value the six pop-up fields are absent and the keys follow directly.
    if (in.ReadField(1) == 1) {
        PopUpFields popUp;
        popUp.positionMode = static_cast<uint8_t>(in.ReadField(1));
        popUp.width = static_cast<uint16_t>(in.ReadField(2));
        popUp.height = static_cast<uint16_t>(in.ReadField(2));
        popUp.left = static_cast<uint16_t>(in.ReadField(2));
        popUp.top = static_cast<uint16_t>(in.ReadField(2));
        popUp.titleStyle = static_cast<uint8_t>(in.ReadField(1));
        head.popUp = popUp;
    }
    for (auto &key : head.keys)
        key = static_cast<uint8_t>(in.ReadField(1));
    // One check covers all reads above, so a head with missing fields is never returned.
    if (in.failed()) {
        return std::unexpected(DecodeError{DecodeFault::ScreenHeadCutShort, recordOffset,
                                           "the image ends inside the head of the screen record at byte "
                                               + std::to_string(recordOffset),
                                           "工程映像在第 " + std::to_string(recordOffset) + " 字节处的画面记录头中结束"});
    }
    head.elementsOffset = in.DecodeCursor();
    return head;
}

} // namespace screen_model
