// RECIPE.bin: headerless little-endian words, words 0..59999 of word area 7 and then words
// 0..31135 of word area 15.
#pragma once

#include "shell/registers/register_images.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace recipes {

inline constexpr int kFileNameWords = 31136;
inline constexpr size_t kRecipeFileBytes = 2 * (60000 + kFileNameWords);   // 182,272

// The file's bytes from the two areas.
std::vector<uint8_t> RecipeFileBytes(const registers::WordImage &words);

// Fills the two areas from a file's bytes. A file shorter than the two areas is refused and the
// areas keep what they held; bytes past them are not read.
bool LoadRecipeFile(std::span<const uint8_t> bytes, registers::WordImage &words);

} // namespace recipes
