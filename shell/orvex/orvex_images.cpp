/*
 * Hands out the two register images, each built on its first use.
 */
#include "shell/orvex/orvex_images.h"

namespace orvex {

registers::WordImage &wordImage()
{
    static registers::WordImage image;
    return image;
}

registers::BitImage &bitImage()
{
    static registers::BitImage image(registers::kBitsPerArea);
    return image;
}

} // namespace orvex
