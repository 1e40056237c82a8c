// Facts about GUI.bin that the project loader, the screen decoder and the test project builder share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace project {

// Bytes 0..127 of GUI.bin are the project header; screen records follow.
inline constexpr size_t kHeaderSize = 128;

// GUI.bin plus the built-in screen records must fit into the project image.
inline constexpr size_t kProjectImageCapacity = 5u * 1024u * 1024u;

// GUI.bin stores the first byte of its first screen marker less this value (modulo 256); the
// loader adds it back once per load, so an image that skipped the loader shows no first screen.
inline constexpr uint8_t kMarkerOffset = 0x5A;

// The byte at which the marker offset is applied: the first byte after the header.
inline constexpr size_t kMarkerOffsetByte = kHeaderSize;

// Header bytes the screen decoder depends on.
inline constexpr size_t kFontTableStartByte = 36;
inline constexpr size_t kExtraLanguageCountByte = 102;

// Screens above this number are the built-in ones the loader appends behind GUI.bin.
inline constexpr int kLastProjectScreen = 240;

} // namespace project
