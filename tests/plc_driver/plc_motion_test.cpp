/*
 * Checks registers that change by themselves: the text that declares them, the value a shape has
 * after a given time, and what a read through the driver then returns. The first two are tested as
 * plain functions over tables. The last test puts a simulated PLC behind a driver, whose open
 * callback leads to that PLC, and requests and takes replies over a link. Its clock is a local
 * variable, so time passes only when the test adds to it.
 */
#include "outside/plc_driver/plc_motion.h"
#include "outside/plc_driver/simulated_plc.h"
#include "outside/plc_driver/tolvane.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace std::chrono_literals;
using outside::MotionShape;
using outside::RegisterMotion;

TEST(PlcMotion, ParsesEntriesAndRejectsTheFirstBadOne)
{
    struct Case {
        const char *name;
        const char *text;
        std::vector<RegisterMotion> motions;   // empty with ok false: refused
        bool ok;
    };
    const Case cases[] = {
        {"empty text moves nothing", "", {}, true},
        {"area 0 unless given", "10=count", {{0, 10, MotionShape::Count}}, true},
        {"commas and blanks between entries", " 10=count, 11=ramp\t2:5=sine ",
         {{0, 10, MotionShape::Count}, {0, 11, MotionShape::Ramp}, {2, 5, MotionShape::Sine}}, true},
        {"highest area and address", "7:65535=ramp", {{7, 65535, MotionShape::Ramp}}, true},
        {"unknown shape", "10=square", {}, false},
        {"no shape", "10", {}, false},
        {"address past the area", "65536=count", {}, false},
        {"area past 7", "8:1=count", {}, false},
        {"negative address", "-1=count", {}, false},
        {"address not a number", "D10=count", {}, false},
        {"one bad entry fails all", "10=count 11=cosine", {}, false},
    };
    for (const Case &c : cases) {
        const auto parsed = outside::parseMotions(c.text);
        // Stops the test on a mismatch, because the branches below read either the value or the
        // error, and only the one that matches is there.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.name;
        if (c.ok)
            EXPECT_EQ(*parsed, c.motions) << c.name;
        else
            EXPECT_NE(parsed.error().find('"'), std::string::npos) << c.name << ": the error names the entry";
    }
}

TEST(PlcMotion, ShapesFollowTheClock)
{
    struct Case {
        const char *name;
        MotionShape shape;
        std::chrono::milliseconds elapsed;
        uint16_t value;
    };
    // Count is whole seconds modulo 65536, so 65537 s gives 1. Ramp climbs 1000 steps in 20 s, 20
    // ms a step, so 19999 ms gives 999. Sine swings 500 around 500 with a period of 30 s, so its
    // peak comes at 7.5 s.
    const Case cases[] = {
        {"count starts at 0", MotionShape::Count, 0ms, 0},
        {"count steps once a second", MotionShape::Count, 2999ms, 2},
        {"count wraps at 65536", MotionShape::Count, 65537s, 1},
        {"ramp half way after 10 s", MotionShape::Ramp, 10s, 500},
        {"ramp tops out below 1000", MotionShape::Ramp, 19999ms, 999},
        {"ramp restarts after 20 s", MotionShape::Ramp, 20s, 0},
        {"sine starts at the middle", MotionShape::Sine, 0ms, 500},
        {"sine peak a quarter period on", MotionShape::Sine, 7500ms, 1000},
        {"sine trough three quarters on", MotionShape::Sine, 22500ms, 0},
        {"time before the start reads as the start", MotionShape::Count, -5s, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(outside::motionValue(c.shape, c.elapsed), c.value) << c.name;
}

// Reads through the driver, with the PLC's clock stepped by hand.
TEST(PlcMotion, ReadsAnswerTheMovingValueAndLeaveTheOthers)
{
    outside::SimulatedPlc plc;
    auto now = outside::SimulatedPlc::Clock::time_point{};
    plc.setClock([&] { return now; });
    plc.setReplyDelay(0ms);
    // Declared after the PLC, so the driver is destroyed first and its links never outlast the PLC
    // that the callback refers to.
    outside::PlcDriver driver([&](int, const outside::LinkSettings &s) { return plc.open(s); });
    driver.init(nullptr, nullptr);
    outside::DriverLink &link = driver.link(1);
    ASSERT_EQ(link.linkInitialize(14, 6, 0, 0, 3, 0), 1);
    link.setDeviceId(3);

    plc.setWords(3, 0, 10, {7, 8, 9});
    plc.setWords(3, 2, 11, {42});
    // Address 11 in area 0 holds the 8 of the words set above; the motion covers it without
    // overwriting it.
    plc.setMotions({{0, 11, MotionShape::Count}});
    // With no reply delay the answer can be taken right after the request. The array holds three
    // words, so count may not exceed 3; words not asked for stay 0.
    const auto read = [&](int address, int count, uint8_t code) {
        std::array<uint16_t, 3> got{};
        link.readWords(address, count, code);
        EXPECT_EQ(link.retakeWords(got.data(), count), 1);
        return got;
    };
    EXPECT_EQ(read(10, 3, 3), (std::array<uint16_t, 3>{7, 0, 9})) << "a moving register answers its motion";
    now += 3s;
    EXPECT_EQ(read(10, 3, 3), (std::array<uint16_t, 3>{7, 3, 9})) << "and moves with the PLC's clock";
    // Code 4 reads area 2, where address 11 holds 42 and has no motion.
    EXPECT_EQ(read(11, 1, 4)[0], 42) << "the same address in another area stays still";
    EXPECT_EQ(plc.words(3, 0, 11, 1)[0], 8) << "the memory under the motion is kept";
}

} // namespace
