/*
 * Decodes the recipe settings from Extend.bin and copies the frame bytes that carry them. The two
 * overlap: both start at offset 192.
 */
#include "shell/recipes/recipe_settings.h"

#include "shell/helpers/byte_reader.h"

#include <algorithm>

namespace recipes {

std::expected<ExtendSettings, ExtendError> ParseExtendSettings(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kExtendSize)
        return std::unexpected(ExtendError{bytes.size(), "Extend.bin holds " + std::to_string(bytes.size())
                                                             + " bytes, 508 needed"});
    shell::ByteReader reader(bytes);
    reader.bytes(kExtendSettingsOffset);
    ExtendSettings out;
    RecipeSettings &s = out.recipe;
    // The size check above makes every read below succeed.
    s.on = *reader.u8();
    // The reads follow the file's field order, so reordering them shifts every later field.
    s.mode = *reader.u8();
    s.wordsPerRecipe = *reader.u16();
    s.recipeCount = *reader.u16();
    s.width = *reader.u16();
    s.downloadAllowed = *reader.u8();
    s.uploadAllowed = *reader.u8();
    s.downloadAddress = *reader.u16();
    s.uploadAddress = *reader.u16();
    // Starts again at 192, not where the reader stopped, so the frame includes the settings just
    // decoded.
    const auto carried = bytes.subspan(kExtendSettingsOffset, out.frame.bytes.size());
    std::copy(carried.begin(), carried.end(), out.frame.bytes.begin());
    return out;
}

} // namespace recipes
