// The local time and the two random numbers that the 1 s clock writes into word area 1.
#pragma once

#include "shell/registers/register_images.h"

#include <chrono>
#include <cstdint>

namespace periodic {

// $8237.. hour, minute, second, year, month, day, day of the week (1 Sunday .. 7 Saturday);
// $8250 and $8251 the random numbers, each 0..9999.
void WriteClockRegisters(registers::WordImage &words, std::chrono::local_seconds now, uint16_t random1,
                         uint16_t random2);

} // namespace periodic
