/*
 * Passes a text on unchanged as a file name, or refuses it whole.
 */
#include "screen_model/picture_names.h"

namespace screen_model {

std::optional<std::string> BarePictureName(std::string_view text)
{
    if (text.empty() || text == "." || text == "..")
        return std::nullopt;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would otherwise count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F)
            return std::nullopt;
    }
    return std::string(text);
}

} // namespace screen_model
