// The alarm line's text and scroll steps, and what it draws with and without active alarms.
#include "screen_runtime/gauges/alarm_line.h"

#include "screen_model/element_table.h"
#include "screen_runtime/drawing/system_colors.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace gauges;

// Checks the alarm line from its text to its drawing: the active alarms become one string, a step
// moves its position, and the plan turns both into drawing steps. Each alarm ends in two spaces,
// which keep neighbours apart. The position lives in the element's Param4, so a plan carries on
// from where the one before it stopped.
TEST(AlarmLine, TextOfTheActiveAlarms)
{
    const std::vector<AlarmLineItem> items{{3, 8, 5, 9, "three"}, {7, 14, 30, 0, "seven"}};
    // The flag reverses the list. Mode 2 puts the number and a full stop before the text, mode 1
    // the time padded to two digits.
    EXPECT_EQ(AlarmLineText(items, 2, true), "7.seven  3.three  ");
    EXPECT_EQ(AlarmLineText(items, 2, false), "3.three  7.seven  ");
    EXPECT_EQ(AlarmLineText(items, 1, false), "08:05:09three  14:30:00seven  ");
    EXPECT_EQ(AlarmLineText(items, 0, false), "three  seven  ");
    EXPECT_EQ(AlarmLineText({}, 1, false), "");
}

TEST(AlarmLine, ScrollStepsStartAgainFromTheEdgeTheTextEnters)
{
    // 20 bytes of 8 pixels, step 8, on a line 200 wide.
    int x = 0;
    for (int k = 1; k <= 20; ++k) {
        x = AlarmLineStep(x, 8, 200, 8, 20, false);
        ASSERT_EQ(x, -8 * k);
    }
    // At -160, which is 20 * 8, the text has just left the line; -168 would lie past that.
    EXPECT_EQ(AlarmLineStep(x, 8, 200, 8, 20, false), 200) << "past -160 it starts again at the right edge";
    EXPECT_EQ(AlarmLineStep(300, 8, 200, 8, 20, false), 200) << "a position beyond the right edge restarts too";
    EXPECT_EQ(AlarmLineStep(192, 8, 200, 8, 20, true), 200);
    EXPECT_EQ(AlarmLineStep(200, 8, 200, 8, 20, true), -160) << "moving right it enters from beyond the left edge";
}

TEST(AlarmLine, DrawsTheTextOnlyWhileAnAlarmIsActive)
{
    auto table = std::make_unique<screen_model::ElementTable>();
    screen_model::ElementTable &e = *table;
    e.Param2[0] = 8;
    e.Param3[0] = 2;
    e.Param4[0] = 40;
    e.Style[0] = 2;
    e.BackColor[0] = 0x112233;
    const screen_model::FontSteps fonts = screen_model::FontStepsFor(3);

    const StepPlan idle = PlanAlarmLine(e, 0, 200, 30, fonts, "", false);
    EXPECT_EQ(e.Param4[0], 40) << "no alarm: the position is kept";
    ASSERT_FALSE(idle.steps.empty());
    EXPECT_EQ(std::get<Box>(idle.steps[0]).pen, drawing::kBlack) << "a framed line has a black outline";
    EXPECT_EQ(idle.steps.size(), 1u + 12) << "the box and the sunken rim, no text";

    const StepPlan moving = PlanAlarmLine(e, 0, 200, 30, fonts, "7.seven  ", true);
    // The plan writes the new position back into the table: 40 less the 8 in Param2.
    EXPECT_EQ(e.Param4[0], 32);
    // std::get throws on another kind of step, so this also checks that the text follows the box
    // directly.
    const Label text = std::get<Label>(moving.steps[1]);
    EXPECT_EQ(text.at, (Point{32, (30 - fonts.CharHeights[2]) / 2}));
    EXPECT_EQ(text.text, "7.seven  ");

    e.Style[0] = 0;
    const StepPlan plain = PlanAlarmLine(e, 0, 200, 30, fonts, "", false);
    EXPECT_EQ(std::get<Box>(plain.steps[0]).pen, 0x112233u) << "without a frame the outline is the background";
    EXPECT_EQ(plain.steps.size(), 1u);
}

} // namespace
