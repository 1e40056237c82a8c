// A text kept in a word area, two code-page bytes a word, low byte first: what the lookup table
// and the label printer read back from the registers.
#pragma once

#include "shell/registers/register_images.h"

#include <QString>

namespace registers {

// The text of at most length bytes (an odd length may give one more) from word start on; it ends
// at its first zero byte, which a word past the area gives.
QString readRegisterText(const WordImage &words, int area, int start, int length);

} // namespace registers
