// Orvex's register images, one each for the whole process: the receiver thread copies blocks into
// them, the screens, macros and function keys read and write single registers.
#pragma once

#include "shell/registers/register_images.h"

namespace orvex {

registers::WordImage &wordImage();
registers::BitImage &bitImage();

} // namespace orvex
