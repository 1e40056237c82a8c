// RECIPE.bin over any bytes. A whole file (182,272 bytes) is longer than the fuzzer's inputs, so
// the first byte chooses what the rest is: the start of a whole file, the remainder zero, which
// must load and come back byte for byte; or a file that ends where the input ends, which must be
// refused without changing what the two areas hold.
#include "shell/recipes/recipe_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static registers::WordImage words;
    // What the two areas must hold: nothing until a whole file is loaded, then that file. Held
    // across inputs, so that a refusal is checked against every earlier load, at one read each.
    static std::vector<uint8_t> held(recipes::kRecipeFileBytes, 0);
    if (size == 0)
        return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        std::fill(std::copy_n(rest.begin(), std::min(rest.size(), held.size()), held.begin()), held.end(), 0);
        if (!recipes::LoadRecipeFile(held, words) || recipes::RecipeFileBytes(words) != held)
            __builtin_trap();
    } else if (rest.size() < recipes::kRecipeFileBytes) {
        if (recipes::LoadRecipeFile(rest, words) || recipes::RecipeFileBytes(words) != held)
            __builtin_trap();
    }
    return 0;
}
