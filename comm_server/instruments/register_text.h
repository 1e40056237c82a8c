// Text registers of word area 1: two characters a word, the first in the low byte; a field of n
// characters spans (n + 1) div 2 words.
#pragma once

#include "shell/registers/register_images.h"

#include <string>
#include <string_view>

namespace merlo {

inline constexpr int kMeterArea = 1;

// Stores at most n characters, zeroing the whole field first; a field past the area stores
// nothing.
void PutRegisterText(registers::WordImage &words, std::string_view text, int address, int n);
// Reads up to the first zero byte, at most n characters rounded up to whole words.
std::string GetRegisterText(const registers::WordImage &words, int address, int n);

} // namespace merlo
