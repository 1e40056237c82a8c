/*
 * Converts the two recipe areas of the word image to the flat byte form of the recipe file and
 * back. Both directions walk the same section table, so they agree on order and length.
 */
#include "shell/recipes/recipe_file.h"

#include "shell/recipes/recipe_store.h"

namespace recipes {

namespace {

struct Section {
    int area;
    int words;
};

// The order here is the file's layout. The words must add up to kRecipeFileBytes, which spells out
// 60000 itself, because the loops below index the bytes without a further check.
constexpr Section kSections[] = {{RecipeDataArea, kRecipeDataWords}, {RecipeNameArea, kFileNameWords}};

} // namespace

std::vector<uint8_t> RecipeFileBytes(const registers::WordImage &words)
{
    std::vector<uint8_t> out(kRecipeFileBytes);
    size_t at = 0;
    for (const Section &section : kSections) {
        std::vector<uint16_t> values(static_cast<size_t>(section.words));
        words.readBlock(section.area, 0, values);
        for (const uint16_t v : values) {
            out[at++] = static_cast<uint8_t>(v & 0xFF);
            out[at++] = static_cast<uint8_t>(v >> 8);
        }
    }
    return out;
}

bool LoadRecipeFile(std::span<const uint8_t> bytes, registers::WordImage &words)
{
    // The length is the file's one check: past it every word is read as it stands.
    if (bytes.size() < kRecipeFileBytes)
        return false;
    size_t at = 0;
    for (const Section &section : kSections) {
        std::vector<uint16_t> values(static_cast<size_t>(section.words));
        for (uint16_t &v : values) {
            // Low byte first: bytes 0x34 0x12 give 0x1234.
            v = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
            at += 2;
        }
        words.writeBlock(section.area, 0, values);
    }
    return true;
}

} // namespace recipes
