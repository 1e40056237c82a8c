// The platform colours that rims and buttons use beside the project's own, and colour scaling.
// Colours here are 0x00BBGGRR like the project's.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

namespace drawing {

// By the platform's colour index.
enum class SystemColor : int { ScrollBar = 0, ButtonFace = 15, ButtonShadow = 16, DarkShadow3D = 21 };

inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kWhite = 0xFFFFFF;

// The classic grey scheme; this machine has no colour scheme of its own to follow.
uint32_t SystemColorValue(SystemColor color);

// Red, green and blue each multiplied by factor, rounded and clamped to 0..255.
uint32_t ScaleColor(uint32_t color, double factor);

// The key that lamps, scales and ellipses start from: the inverse of the foreground, or with a
// black foreground the inverse of a white background, else white.
uint32_t KeyCandidate(uint32_t foreground, uint32_t background);
// The candidate as the transparent key of a keyed image, unless the element draws that colour:
// then the next colour up that it does not draw, so that no drawn pixel turns see-through.
uint32_t KeyColourApart(uint32_t candidate, std::span<const uint32_t> drawn);
uint32_t KeyColourApart(uint32_t candidate, std::initializer_list<uint32_t> drawn);

} // namespace drawing
