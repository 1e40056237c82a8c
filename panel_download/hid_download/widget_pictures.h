// The 36 widget pictures a panel in mode ON gets with every project: K0.bmp to K35.bmp, 16-bit
// bitmaps of rocker switches, selector knobs and lamps in their two states.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hid_download {

inline constexpr int kWidgetPictureCount = 36;

// "K" + index + ".bmp"
std::string widgetPictureName(int index);
// A Windows bitmap of 16 bits per pixel (5-6-5); empty for an index outside 0..35.
std::vector<uint8_t> widgetPicture(int index);
// The size in pixels of picture index.
struct PictureSize {
    int width = 0;
    int height = 0;
};
PictureSize widgetPictureSize(int index);

} // namespace hid_download
