#include "shell/recipes/recipe_file.h"

#include "shell/helpers/byte_reader.h"
#include "shell/recipes/recipe_store.h"

namespace recipes {

namespace {

struct Section {
    int area;
    int words;
};

constexpr Section kSections[] = {{RecipeDataArea, kRecipeDataWords}, {RecipeNameArea, kFileNameWords}};

} // namespace

std::vector<uint8_t> RecipeFileBytes(const registers::WordImage &words)
{
    std::vector<uint8_t> out;
    out.reserve(kRecipeFileBytes);
    for (const Section &section : kSections) {
        std::vector<uint16_t> values(static_cast<size_t>(section.words));
        words.readBlock(section.area, 0, values);
        for (const uint16_t v : values) {
            out.push_back(static_cast<uint8_t>(v & 0xFF));
            out.push_back(static_cast<uint8_t>(v >> 8));
        }
    }
    return out;
}

bool LoadRecipeFile(std::span<const uint8_t> bytes, registers::WordImage &words)
{
    if (bytes.size() < kRecipeFileBytes)
        return false;
    shell::ByteReader reader(bytes);
    for (const Section &section : kSections) {
        std::vector<uint16_t> values;
        values.reserve(static_cast<size_t>(section.words));
        for (int i = 0; i < section.words; ++i)
            values.push_back(*reader.u16());
        words.writeBlock(section.area, 0, values);
    }
    return true;
}

} // namespace recipes
