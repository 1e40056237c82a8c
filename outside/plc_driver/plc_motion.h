// Registers of the simulated PLC that move on their own, so that a demo has values that change:
// a counter, a ramp and a sine, all worked out from the PLC's clock at the time of a read.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace outside {

enum class MotionShape {
    Count,   // up by one a second, wrapping at 65536
    Ramp,    // 0 to 999 in 20 s, then from 0 again
    Sine,    // 500 +- 500 around a 30 s period
};

struct RegisterMotion {
    int area = 0;      // word area within the link, as SimulatedPlc::setWords takes it
    int address = 0;
    MotionShape shape = MotionShape::Count;
    bool operator==(const RegisterMotion &) const = default;
};

// What a register of that shape holds this long after the PLC began moving it.
uint16_t motionValue(MotionShape shape, std::chrono::milliseconds elapsed);

// Entries "[area:]address=shape" separated by commas or blanks, shape one of count, ramp, sine,
// area 0 unless given: "10=count, 11=ramp 2:5=sine". The first bad entry fails the whole text.
std::expected<std::vector<RegisterMotion>, std::string> parseMotions(std::string_view text);

} // namespace outside
