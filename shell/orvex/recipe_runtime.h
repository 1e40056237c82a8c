// Orvex's recipes: the settings the last load read, the transfers of the 100 ms tick, and the
// store over Orvex's word image that the recipe tables read.
#pragma once

#include "shell/recipes/recipe_settings.h"
#include "shell/recipes/recipe_store.h"
#include "shell/recipes/recipe_transfer.h"

#include <QString>

namespace orvex {

struct RecipeRuntime {
    recipes::RecipeSettings RecipeSettings;   // zero until a load reads Extend.bin: recipes off
    recipes::RecipeTransfers transfers;
};

// The recipes of the load in place (project_load.h).
RecipeRuntime &recipeRuntime();

// Every load starts with recipes off and no transfer pending: a project without Extend.bin must
// not send the last project's recipe values to the last project's address on its own PLC. The
// load's recipes start so; the requests wait in the word image, which outlives the load, and are
// taken back here.
void ResetRecipes();

// The recipe store over the word image, with the settings of the loaded project.
recipes::RecipeStore recipeStore();

// RECIPE.bin beside the program.
QString recipeFilePath();

} // namespace orvex
