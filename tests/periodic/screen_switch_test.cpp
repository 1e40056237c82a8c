// The PLC's screen switch register, the remote shutdown and the clock registers.
#include "tests/periodic/periodic_fixture.h"

#include "shell/periodic/clock_registers.h"
#include "shell/periodic/remote_shutdown.h"
#include "shell/periodic/screen_switch.h"
#include "shell/registers/system_registers.h"

namespace periodic_test {
namespace {

using periodic::ScreenNumbers;

// The numbers in after are the current screen, then the previous one. The link is up unless a row
// says otherwise.
struct SwitchCase {
    const char *name;
    bool enabled;
    uint16_t reg;
    uint16_t request;
    bool refresh;
    ScreenNumbers after;
    bool linkUp = true;
};

void PrintTo(const SwitchCase &c, std::ostream *os) { *os << c.name; }

class SwitchCases : public PeriodicTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchCases, RegisterDecides)
{
    const SwitchCase &c = GetParam();
    header.screenSwitchEnable = c.enabled;
    header.screenSwitchRegister = c.reg;
    link.up = c.linkUp;
    words->write(0, c.reg, c.request);
    // Each row starts with screen 7 shown and screen 3 before it, so {5, 7} means that 5 was taken
    // and 7 became the previous screen.
    ScreenNumbers screens{7, 3};
    EXPECT_EQ(periodic::PlcScreenSwitch(header, *words, screens, link), c.refresh);
    EXPECT_EQ(screens.CurrentScreen, c.after.CurrentScreen);
    EXPECT_EQ(screens.PreviousScreen, c.after.PreviousScreen);
    // A taken request is cleared in the image with or without a link. Only the frame that carries
    // the 0 to the other side depends on the link.
    if (c.refresh) {
        EXPECT_EQ(words->read(0, c.reg), 0) << "the request is taken";
        const bool sent = !link.frames.empty();
        EXPECT_EQ(sent, c.linkUp);
        if (sent) {
            EXPECT_EQ(std::get<link_frames::MsgRegisterBlock>(link.frames[0]), (link_frames::MsgRegisterBlock{0, c.reg, {0}}));
        }
    } else {
        // A request that is not taken stays in its register, and nothing is sent.
        EXPECT_EQ(words->read(0, c.reg), c.request);
        EXPECT_TRUE(link.frames.empty());
    }
}

// 0x0105 has the low byte 5 and so asks for screen 5. Request 250 refreshes while 7 stays current,
// which also makes 7 the previous screen; asking for 7 by its own number does nothing.
const SwitchCase kSwitchCases[] = {
    {"requestShowsTheScreen", true, 40, 5, true, {5, 7}},
    {"onlyTheLowByteCounts", true, 40, 0x0105, true, {5, 7}},
    {"request250RedrawsTheSameScreen", true, 40, 250, true, {7, 7}},
    {"requestWithoutLinkStillSwitches", true, 40, 5, true, {5, 7}, false},
    {"zeroAsksForNothing", true, 40, 0, false, {7, 3}},
    {"theShownScreenAsksForNothing", true, 40, 7, false, {7, 3}},
    {"switchOffIgnoresTheRegister", false, 40, 5, false, {7, 3}},
};

INSTANTIATE_TEST_SUITE_P(Requests, SwitchCases, ::testing::ValuesIn(kSwitchCases),
                         [](const auto &test) { return std::string(test.param.name); });

// Register 65200 fits the header's 16-bit field but lies beyond the word image, so the range has
// to be checked before the read.
TEST_F(PeriodicTest, SwitchRegisterPastTheImageIsNotRead)
{
    header.screenSwitchEnable = true;
    header.screenSwitchRegister = 65200;
    ScreenNumbers screens{7, 3};
    EXPECT_FALSE(periodic::PlcScreenSwitch(header, *words, screens, link));
    EXPECT_TRUE(link.frames.empty());
}

TEST_F(PeriodicTest, RemoteShutdownOnItsValueOnly)
{
    // The register starts at 0, which differs from the configured 5.
    EXPECT_FALSE(periodic::RemoteShutdownDue(true, 5, *words));
    words->write(1, registers::kRemoteShutdown, 5);
    // With the feature off the value is not consumed: the next call still finds the 5, acts on it
    // and clears it to 0, which is why the call after that is false.
    EXPECT_FALSE(periodic::RemoteShutdownDue(false, 5, *words)) << "off";
    EXPECT_TRUE(periodic::RemoteShutdownDue(true, 5, *words));
    EXPECT_EQ(words->read(1, registers::kRemoteShutdown), 0);
    EXPECT_FALSE(periodic::RemoteShutdownDue(true, 5, *words)) << "once";
}

TEST_F(PeriodicTest, RemoteShutdownValueBelowOneNeverMatchesTheStartValue)
{
    // $8255 is 0 at start; a value of 0 from Orvex.ini would close Orvex at its first tick.
    EXPECT_FALSE(periodic::RemoteShutdownDue(true, 0, *words));
    EXPECT_FALSE(periodic::RemoteShutdownDue(true, -4, *words));
    words->write(1, registers::kRemoteShutdown, 1);
    // A configured 0 is answered by a register value of 1, so a setting below one is raised and
    // does not switch the shutdown off.
    EXPECT_TRUE(periodic::RemoteShutdownDue(true, 0, *words));
}

// local_seconds carries no time zone, so the zone and summer time of the machine running the tests
// cannot move the expected values.
std::chrono::local_seconds at(int y, unsigned mo, unsigned d, int h, int mi, int s)
{
    using namespace std::chrono;
    return local_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

// The seven registers are hour, minute, second, year, month, day and weekday, in that order, with
// the weekday counted from Sunday as 1.
struct ClockCase {
    const char *name;
    std::chrono::local_seconds time;
    std::array<uint16_t, 7> registers;
};

void PrintTo(const ClockCase &c, std::ostream *os) { *os << c.name; }

class ClockCases : public PeriodicTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockCases, LocalTimeRegisters)
{
    // The last two arguments are the raw random numbers. They are stored modulo 10000, so 12345
    // becomes 2345 and 9999 passes unchanged.
    periodic::WriteClockRegisters(*words, GetParam().time, 12345, 9999);
    std::array<uint16_t, 7> got{};
    for (int i = 0; i < 7; ++i)
        got[static_cast<size_t>(i)] = words->read(1, registers::kLocalTime + i);
    EXPECT_EQ(got, GetParam().registers);
    EXPECT_EQ(words->read(1, registers::kRandomNumbers), 2345) << "random numbers stay below 10000";
    EXPECT_EQ(words->read(1, registers::kRandomNumbers + 1), 9999);
}

// The first two rows lie two seconds apart across midnight, so date and weekday must change
// together. Saturday closes the week at 7, and 29 February 2028 is a Tuesday, day 3.
const ClockCase kClockCases[] = {
    {"sundayIsDay1", at(2024, 3, 10, 23, 59, 58), {23, 59, 58, 2024, 3, 10, 1}},
    {"mondayIsDay2", at(2024, 3, 11, 0, 0, 0), {0, 0, 0, 2024, 3, 11, 2}},
    {"saturdayIsDay7", at(2000, 1, 1, 12, 30, 5), {12, 30, 5, 2000, 1, 1, 7}},
    {"leapDay", at(2028, 2, 29, 6, 7, 8), {6, 7, 8, 2028, 2, 29, 3}},
};

INSTANTIATE_TEST_SUITE_P(Days, ClockCases, ::testing::ValuesIn(kClockCases),
                         [](const auto &test) { return std::string(test.param.name); });

} // namespace
} // namespace periodic_test
