/*
 * Works out the value of a self-moving register from elapsed time alone and parses the text that
 * lists such registers. parseMotions cuts the text at commas and blanks and hands each piece to
 * parseEntry, which yields one RegisterMotion or an error quoting the piece. Nothing is stored
 * between calls, so the same shape and elapsed time give the same value.
 */
#include "outside/plc_driver/plc_motion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

namespace outside {

namespace {

constexpr int kAreaCount = 8;
constexpr int kAddressCount = 65536;
constexpr int64_t kRampMillis = 20000;
constexpr int64_t kRampSteps = 1000;
constexpr double kSinePeriodMillis = 30000.0;

// The whole text must be digits for a value in 0..limit-1. from_chars stops at the first foreign
// character, hence the check of end: "12x" fails, and so does empty text. It also accepts a minus
// sign, hence value < 0.
std::optional<int> number(std::string_view text, int limit)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value >= limit)
        return std::nullopt;
    return value;
}

std::optional<MotionShape> shapeNamed(std::string_view name)
{
    if (name == "count")
        return MotionShape::Count;
    if (name == "ramp")
        return MotionShape::Ramp;
    if (name == "sine")
        return MotionShape::Sine;
    return std::nullopt;
}

std::expected<RegisterMotion, std::string> parseEntry(std::string_view entry)
{
    const auto bad = [&](const char *why) { return std::unexpected("\"" + std::string(entry) + "\": " + why); };
    const auto equals = entry.find('=');
    if (equals == std::string_view::npos)
        return bad("no \"=shape\"");
    const auto shape = shapeNamed(entry.substr(equals + 1));
    if (!shape)
        return bad("the shape is not count, ramp or sine");
    std::string_view place = entry.substr(0, equals);
    // Without a colon the area stays 0; "2:5=sine" gives area 2, address 5, while ":5=sine" fails
    // on its empty area.
    std::optional<int> area = 0;
    if (const auto colon = place.find(':'); colon != std::string_view::npos) {
        area = number(place.substr(0, colon), kAreaCount);
        place = place.substr(colon + 1);
    }
    if (!area)
        return bad("the area is not 0..7");
    const auto address = number(place, kAddressCount);
    if (!address)
        return bad("the address is not 0..65535");
    return RegisterMotion{*area, *address, *shape};
}

bool isSeparator(char c) { return c == ',' || c == ' ' || c == '\t'; }

} // namespace

uint16_t motionValue(MotionShape shape, std::chrono::milliseconds elapsed)
{
    // A clock reading before the start counts as zero, which keeps the remainders below from going
    // negative.
    const int64_t ms = std::max<int64_t>(elapsed.count(), 0);
    switch (shape) {
    case MotionShape::Count:
        return static_cast<uint16_t>(ms / 1000);
    case MotionShape::Ramp:
        // Multiplying before dividing keeps the steps: 19999 ms gives 19999 * 1000 / 20000 = 999,
        // and 20000 ms gives 0.
        return static_cast<uint16_t>(ms % kRampMillis * kRampSteps / kRampMillis);
    case MotionShape::Sine: {
        // Reducing to one period first keeps sin's argument within 0..2 pi however long the PLC
        // runs. At 7500 ms the phase is 0.25 and the value 1000; at 22500 ms it is 0.
        const double phase = std::fmod(static_cast<double>(ms), kSinePeriodMillis) / kSinePeriodMillis;
        return static_cast<uint16_t>(std::lround(500.0 + 500.0 * std::sin(2.0 * std::numbers::pi * phase)));
    }
    }
    return 0;
}

std::expected<std::vector<RegisterMotion>, std::string> parseMotions(std::string_view text)
{
    std::vector<RegisterMotion> motions;
    std::size_t at = 0;
    while (at < text.size()) {
        if (isSeparator(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        auto motion = parseEntry(text.substr(at, end - at));
        if (!motion)
            return std::unexpected(motion.error());
        motions.push_back(*motion);
        at = end;
    }
    return motions;
}

} // namespace outside
