/*
 * Splits one local time into calendar and clock fields and stores them, with two reduced random
 * numbers, in the internal word area.
 */
#include "shell/periodic/clock_registers.h"

#include "shell/registers/system_registers.h"

namespace periodic {

void WriteClockRegisters(registers::WordImage &words, std::chrono::local_seconds now, uint16_t random1,
                         uint16_t random2)
{
    using namespace std::chrono;
    // Rounding down to midnight leaves a remainder from 0 to under 24 hours, which the split below
    // relies on.
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{now - day};
    // c_encoding counts from Sunday = 0.
    const unsigned weekday = std::chrono::weekday{day}.c_encoding() + 1;
    // The order here is the register order, since the loop adds the array index to the first
    // address; a Saturday, encoded as 6, is stored as 7.
    const uint16_t values[registers::kLocalTimeWords] = {
        static_cast<uint16_t>(time.hours().count()),   static_cast<uint16_t>(time.minutes().count()),
        static_cast<uint16_t>(time.seconds().count()), static_cast<uint16_t>(static_cast<int>(date.year())),
        static_cast<uint16_t>(unsigned(date.month())), static_cast<uint16_t>(unsigned(date.day())),
        static_cast<uint16_t>(weekday),
    };
    for (int i = 0; i < registers::kLocalTimeWords; ++i)
        words.write(registers::kInternalArea, registers::kLocalTime + i, values[i]);
    // The remainder keeps four digits at most: 65535 becomes 5535.
    words.write(registers::kInternalArea, registers::kRandomNumbers, static_cast<uint16_t>(random1 % 10000));
    words.write(registers::kInternalArea, registers::kRandomNumbers + 1, static_cast<uint16_t>(random2 % 10000));
}

} // namespace periodic
