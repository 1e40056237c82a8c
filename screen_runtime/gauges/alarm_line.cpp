/*
 * Turns active alarms into one line of text and scrolls it across its box, one step per call.
 * AlarmLineText builds such a string; PlanAlarmLine takes one, asks AlarmLineStep for its next
 * position and returns box, text and rim as paint steps. The position lives in the element's
 * Param4 between calls, so planning changes the element and each extra call moves the text
 * further.
 */
#include "screen_runtime/gauges/alarm_line.h"

#include "screen_model/element_table.h"
#include "screen_runtime/drawing/system_colors.h"

#include <cstdio>

namespace gauges {

namespace {

using drawing::SystemColor;
using drawing::SystemColorValue;

// Prefix 1 gives "07:05:09", prefix 2 gives "12.", and other values give nothing. No space
// follows, so number 12 with the text "Pump" starts as "12.Pump".
std::string prefixOf(const AlarmLineItem &item, int prefix)
{
    char text[32];
    if (prefix == 1)
        std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", item.hour, item.minute, item.second);
    else if (prefix == 2)
        std::snprintf(text, sizeof text, "%d.", item.number);
    else
        return {};
    return text;
}

} // namespace

std::string AlarmLineText(const std::vector<AlarmLineItem> &items, int prefix, bool newestFirst)
{
    std::string text;
    const auto append = [&](const AlarmLineItem &item) { text += prefixOf(item, prefix) + item.text + "  "; };
    if (newestFirst)
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            append(*it);
    else
        for (const AlarmLineItem &item : items)
            append(item);
    return text;
}

int AlarmLineStep(int x, int step, int width, int charWidth, int bytes, bool toRight)
{
    const int length = charWidth * bytes;
    if (toRight) {
        x += step;
        return x > width ? -length : x;
    }
    x -= step;
    return x < -length || x > width ? width : x;
}

StepPlan PlanAlarmLine(screen_model::ElementTable &e, size_t s, int width, int height,
                       const screen_model::FontSteps &fonts, const std::string &text, bool alarmActive)
{
    StepPlan plan;
    plan.draws = true;
    const int W = width;
    const int H = height;
    const int font = screen_model::ClampFontIndex(e.Param3[s]);
    plan.fontIndex = font;
    const auto back = static_cast<uint32_t>(e.BackColor[s]);
    const int style = e.Style[s];
    plan.steps.emplace_back(Box{{0, 0, W, H}, back, style != 0 ? drawing::kBlack : back});
    if (alarmActive) {
        // Param4 is unsigned but holds a signed position: -80 is stored as 65456, and the cast to
        // int16_t reads it back as -80.
        const int x = AlarmLineStep(static_cast<int16_t>(e.Param4[s]), e.Param2[s], W,
                                    fonts.CharWidths[static_cast<size_t>(font)], static_cast<int>(text.size()),
                                    e.Opt1[s] != 0);
        e.Param4[s] = static_cast<uint16_t>(x);
        const int y = (H - fonts.CharHeights[static_cast<size_t>(font)]) / 2;
        plan.steps.emplace_back(Label{{x, y}, text, static_cast<uint32_t>(e.ForeColor[s])});
    }
    const uint32_t shadow = SystemColorValue(SystemColor::ButtonShadow);
    const uint32_t darkShadow = SystemColorValue(SystemColor::DarkShadow3D);
    // The rim comes after the text so that it covers letters sliding under the edges; styles 2 and
    // 3 get it with or without an active alarm.
    if (style == 2) {
        AddRing(plan.steps, W, H, 0, shadow, drawing::kWhite);
        AddRing(plan.steps, W, H, 1, darkShadow, drawing::kWhite);
        AddRing(plan.steps, W, H, 2, drawing::kBlack, drawing::kWhite);
    } else if (style == 3) {
        AddRing(plan.steps, W, H, 0, drawing::kWhite, drawing::kBlack);
        AddRing(plan.steps, W, H, 1, drawing::kWhite, darkShadow);
        AddRing(plan.steps, W, H, 2, drawing::kWhite, shadow);
    }
    return plan;
}

} // namespace gauges
