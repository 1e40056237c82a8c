// RECIPE.bin over any bytes: the load, and the file written back from what it left.
#include "shell/recipes/recipe_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static registers::WordImage words;
    if (recipes::LoadRecipeFile(std::span(data, size), words) && recipes::RecipeFileBytes(words).size() != recipes::kRecipeFileBytes)
        __builtin_trap();
    return 0;
}
