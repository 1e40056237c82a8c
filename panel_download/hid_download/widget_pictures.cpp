/*
 * Generates widget pictures as complete 16-bit BMP files in memory. An index is split into kind,
 * variant and state; the kind fixes the size, and a function of position gives each pixel its
 * colour. The headers and rows are then put together byte by byte, so the result does not depend
 * on the machine's byte order or on struct padding.
 */
#include "panel_download/hid_download/widget_pictures.h"

namespace hid_download {

namespace {

enum class Kind { Rocker, Knob, Lamp };

struct Picture {
    Kind kind;
    int variant;      // which of the nine, four or five
    bool secondState;
};

// K0..K8 rockers, K9..K12 knobs, K13..K17 lamps; K18..K35 the same in their second state.
Picture describe(int index)
{
    // Index 22 becomes 4, rocker variant 4 in its second state; index 30 becomes 12, knob variant
    // 3. The range is not checked here, so callers must have done it.
    const bool second = index >= 18;
    const int i = second ? index - 18 : index;
    if (i < 9)
        return {Kind::Rocker, i, second};
    if (i < 13)
        return {Kind::Knob, i - 9, second};
    return {Kind::Lamp, i - 13, second};
}

// Keeps the top 5, 6 and 5 bits of the channels: (192, 192, 192) becomes 24, 48, 24, packed as
// 0xC618. Values are not clamped and must stay within 0 to 255; the reddest rocker, variant 8,
// reaches 60 + 160 = 220.
uint16_t rgb565(int r, int g, int b) { return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }

uint16_t pixel(const Picture &p, int x, int y, int w, int h)
{
    const uint16_t face = rgb565(192, 192, 192);
    const uint16_t on = p.secondState ? rgb565(40, 200, 40) : rgb565(200, 40, 40);
    const int tint = 20 * p.variant;
    // Twice the distance from the centre, which avoids halves. The circle tests therefore compare
    // with a diameter: a knob 72 wide uses 64, a radius of 32 pixels.
    const int dx = 2 * x - w, dy = 2 * y - h;
    switch (p.kind) {
    case Kind::Rocker:
        // The rocker's lever sits left in the first state and right in the second.
        return (p.secondState ? x >= w / 2 : x < w / 2) && y > 4 && y < h - 4 ? rgb565(60 + tint, 60, 60) : face;
    case Kind::Knob: {
        const bool inside = dx * dx + dy * dy < (w - 8) * (w - 8);
        // y counts downwards, so the pointer runs from the centre to the bottom in the first state
        // and to the right in the second.
        const bool pointer = p.secondState ? (y > h / 2 - 3 && y < h / 2 + 3 && x > w / 2) : (x > w / 2 - 3 && x < w / 2 + 3 && y > h / 2);
        return inside ? (pointer ? rgb565(255, 255, 255) : rgb565(40 + tint, 40, 90)) : face;
    }
    case Kind::Lamp:
        return dx * dx + dy * dy < (h - 10) * (h - 10) ? static_cast<uint16_t>(on + tint) : face;
    }
    return face;
}

// The cast keeps the low byte, which goes first, as the BMP format requires.
void put16(std::vector<uint8_t> &out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t> &out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

std::string widgetPictureName(int index) { return "K" + std::to_string(index) + ".bmp"; }

PictureSize widgetPictureSize(int index)
{
    if (index < 0 || index >= kWidgetPictureCount)
        return {};
    switch (describe(index).kind) {
    case Kind::Rocker: return {62, 38};
    case Kind::Knob: return {72, 72};
    case Kind::Lamp: return {62, 58};
    }
    return {};
}

std::vector<uint8_t> widgetPicture(int index)
{
    const PictureSize size = widgetPictureSize(index);
    // The size lookup has done the range check; a width of 0 marks an index without a picture.
    if (size.width == 0)
        return {};
    const Picture picture = describe(index);
    // BMP rows take a multiple of four bytes. Widths of 62 and 72 give 124 and 144 and need no
    // padding; 63 would give 126, rounded up to 128.
    const uint32_t rowBytes = (static_cast<uint32_t>(size.width) * 2 + 3) & ~3u;
    // File header, info header and the three colour masks, 66 bytes in all. The fields written
    // below must add up to this, or readers would look for the pixels in the wrong place.
    const uint32_t pixelOffset = 14 + 40 + 12;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(size.height);
    std::vector<uint8_t> out;
    out.reserve(pixelOffset + imageBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, pixelOffset + imageBytes);
    put32(out, 0);
    put32(out, pixelOffset);
    put32(out, 40);                                    // BITMAPINFOHEADER
    put32(out, static_cast<uint32_t>(size.width));
    put32(out, static_cast<uint32_t>(size.height));    // positive: rows bottom-up
    put16(out, 1);                                     // planes
    put16(out, 16);                                    // bits per pixel
    put32(out, 3);                                     // BI_BITFIELDS
    put32(out, imageBytes);
    put32(out, 2835);                                  // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0xF800);                                // red, green and blue masks of 5-6-5
    put32(out, 0x07E0);
    put32(out, 0x001F);
    // pixel() counts y from the top, so the last row is written first; counting upwards would turn
    // the picture upside down.
    for (int row = size.height - 1; row >= 0; --row) {
        for (int x = 0; x < size.width; ++x)
            put16(out, pixel(picture, x, row, size.width, size.height));
        for (uint32_t pad = static_cast<uint32_t>(size.width) * 2; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

} // namespace hid_download
