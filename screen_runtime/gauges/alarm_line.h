// The alarm line (kind 43): the text of the active alarms, its scroll position, and the box, text
// and rim it is drawn with.
#pragma once

#include "screen_model/font_steps.h"
#include "screen_runtime/gauges/paint_steps.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace screen_model {
struct ElementTable;
}

namespace gauges {

// An active alarm with its text in the project code page.
struct AlarmLineItem {
    int number = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::string text;
};

// The items in the order they were raised, newest first when asked; each with its prefix (1: the
// time raised, 2: the number and a point), its text and two spaces.
std::string AlarmLineText(const std::vector<AlarmLineItem> &items, int prefix, bool newestFirst);

// The next x of a text of n bytes of c pixels each on a line W wide, stepping right or left; a
// text that has left the line starts again from beyond the edge it enters by.
int AlarmLineStep(int x, int step, int width, int charWidth, int bytes, bool toRight);

// One step of the alarm line in slot s: moves Param4 while an alarm is active and plans the box,
// the text and the rim. With no active alarm only the box is drawn and the position kept.
StepPlan PlanAlarmLine(screen_model::ElementTable &e, size_t s, int width, int height,
                       const screen_model::FontSteps &fonts, const std::string &text, bool alarmActive);

} // namespace gauges
