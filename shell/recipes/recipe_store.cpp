/*
 * Moves recipes between their stored areas and the current-recipe registers of the internal area.
 * The recipe number register selects the recipe: followSelection copies stored to current,
 * saveCurrent copies current to stored, and previous and next only change the number, so the
 * values follow at the next followSelection.
 */
#include "shell/recipes/recipe_store.h"

#include "shell/registers/system_registers.h"

#include <algorithm>

namespace recipes {

using registers::kInternalArea;

bool RecipeStore::exists(int recipe) const
{
    // Widened to 64 bits because two registers per value and a large recipe number can overflow an
    // int. With n = 100, recipe 599 ends at 60000 and fits; 600 does not.
    return recipe >= 0 && static_cast<int64_t>(registersPerRecipe()) * (recipe + 1) <= kRecipeDataWords;
}

uint16_t RecipeStore::current() const
{
    return words_.read(kInternalArea, registers::kRecipeNumber);
}

// Word by word through the checked accessors: a long recipe runs past the end of word area 1
// from $6001, and what lies beyond is neither read nor written.
void RecipeStore::copyWords(int fromArea, int from, int toArea, int to, int count)
{
    // A start past the area makes this negative, and the loop then copies nothing.
    const int fit = std::min({count, registers::kWordsPerArea - from, registers::kWordsPerArea - to});
    for (int i = 0; i < fit; ++i)
        words_.write(toArea, to + i, words_.read(fromArea, from + i));
}

bool RecipeStore::followSelection(uint16_t &loadedRecipe)
{
    const uint16_t selected = current();
    if (selected == loadedRecipe)
        return false;
    // Taken over before the room check, so a recipe without room is not tried again on every call.
    loadedRecipe = selected;
    const int n = registersPerRecipe();
    if (exists(selected))
        copyWords(RecipeDataArea, n * selected, kInternalArea, registers::kRecipeValues, n);
    // Independent of the values: a recipe without room still gets its name, while one from 1000 up
    // leaves the name registers as they were.
    if (selected < kNamedRecipes)
        copyWords(RecipeNameArea, kNameBlockWords * selected, kInternalArea, registers::kRecipeName, kNameBlockWords);
    return true;
}

bool RecipeStore::saveCurrent()
{
    const uint16_t recipe = current();
    if (!exists(recipe))
        return false;
    const int n = registersPerRecipe();
    copyWords(kInternalArea, registers::kRecipeValues, RecipeDataArea, n * recipe, n);
    if (recipe < kNamedRecipes) {
        // The clock registers hold hour, minute, second, year, month, day in the save time's order.
        copyWords(kInternalArea, registers::kLocalTime, kInternalArea, registers::kRecipeSaveTime, 6);
        copyWords(kInternalArea, registers::kRecipeName, RecipeNameArea, kNameBlockWords * recipe, kNameBlockWords);
    }
    return true;
}

void RecipeStore::previous()
{
    const uint16_t recipe = current();
    if (recipe != 0)
        words_.write(kInternalArea, registers::kRecipeNumber, static_cast<uint16_t>(recipe - 1));
}

void RecipeStore::next()
{
    const uint16_t recipe = current();
    // With a recipeCount of 10, recipe 9 stays selected.
    if (static_cast<int>(recipe) != settings_.recipeCount - 1)
        words_.write(kInternalArea, registers::kRecipeNumber, static_cast<uint16_t>(recipe + 1));
}

std::optional<RecipeRow> RecipeStore::row(int recipe) const
{
    if (recipe < 0 || recipe >= kNamedRecipes)
        return std::nullopt;
    RecipeRow out;
    const int base = kNameBlockWords * recipe;
    for (int i = 0; i < kNameWords; ++i)
        out.name[static_cast<size_t>(i)] = words_.read(RecipeNameArea, base + i);
    // Indexes the words after the name: for recipe 2 the block starts at 62 and the save time at
    // 87.
    const auto at = [&](int i) { return words_.read(RecipeNameArea, base + kNameWords + i); };
    out.saved = {at(0), at(1), at(2), at(3), at(4), at(5)};
    return out;
}

} // namespace recipes
