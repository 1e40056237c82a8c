// The recipe store: recipe values in word area 7, names and save times in word area 15, and the
// current recipe in $6000 onward. Every register goes through the image's checked accessors.
#pragma once

#include "shell/recipes/recipe_settings.h"
#include "shell/registers/register_images.h"

#include <array>
#include <cstdint>
#include <optional>

namespace recipes {

inline constexpr int RecipeDataArea = 7;
inline constexpr int RecipeNameArea = 15;
inline constexpr int kRecipeDataWords = 60000;
inline constexpr int kNameBlockWords = 31;      // 25 words of name, then the save time
inline constexpr int kNameWords = 25;
inline constexpr int kNamedRecipes = 1000;       // only recipes 0..999 have a name block
inline constexpr uint16_t kForceReload = 65535;  // LoadedRecipe after RECIPE.bin is read

// Save time as stored: hour, minute, second, year, month, day.
struct SaveTime {
    uint16_t hour = 0, minute = 0, second = 0, year = 0, month = 0, day = 0;
    bool operator==(const SaveTime &) const = default;
};

// What a recipe table shows of one recipe.
struct RecipeRow {
    std::array<uint16_t, kNameWords> name{};   // two characters per word, low byte first
    SaveTime saved;
};

class RecipeStore {
public:
    RecipeStore(registers::WordImage &words, const RecipeSettings &settings) : words_(words), settings_(settings) {}

    int registersPerRecipe() const { return settings_.registersPerRecipe(); }
    // Recipe r has room in word area 7: n x (r + 1) <= 60000.
    bool exists(int recipe) const;
    uint16_t current() const;

    // The first step of the recipe tick: when $6000 differs from loadedRecipe, it becomes
    // loadedRecipe and the recipe's values, name and save time become the current recipe's.
    // True when $6000 had changed.
    bool followSelection(uint16_t &loadedRecipe);
    // Stores the current recipe; for recipes below 1000 the clock becomes its save time first.
    // False when the recipe has no room, so nothing was stored.
    bool saveCurrent();
    void previous();
    void next();

    // A recipe's name block, for recipes 0..999; none for the others.
    std::optional<RecipeRow> row(int recipe) const;

private:
    void copyWords(int fromArea, int from, int toArea, int to, int count);

    registers::WordImage &words_;
    RecipeSettings settings_;
};

} // namespace recipes
