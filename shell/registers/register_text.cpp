/*
 * Copies the text's words out of the image, then decodes their bytes through the code page.
 */
#include "shell/registers/register_text.h"

#include "platform/code_page.h"
#include "shell/helpers/helpers.h"

#include <vector>

namespace registers {

QString readRegisterText(const WordImage &words, int area, int start, int length)
{
    // Rounded up: a length of 5 reads three words.
    std::vector<uint16_t> copy(static_cast<size_t>(length + 1) / 2);
    for (size_t k = 0; k < copy.size(); ++k)
        copy[k] = words.read(area, start + static_cast<int>(k));
    return platform::fromCodePage(shell::WordsToString(copy, 0, static_cast<uint8_t>(length)));
}

} // namespace registers
