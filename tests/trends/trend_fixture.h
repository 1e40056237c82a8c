// An element table with one trend in slot 0, its parameter string written field by field, and
// the steps of a plan picked out by type.
#pragma once

#include "screen_model/element_table.h"
#include "screen_model/font_steps.h"
#include "screen_runtime/gauges/paint_steps.h"
#include "shell/registers/register_images.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace trends_test {

constexpr size_t kSlot = 0;

// Every font step 6 pixels wide and 12 high.
inline screen_model::FontSteps evenFonts()
{
    screen_model::FontSteps f;
    f.FontSizes.fill(9);
    f.CharWidths.fill(6);
    f.CharHeights.fill(12);
    return f;
}

struct TrendFixture {
    std::unique_ptr<screen_model::ElementTable> table = std::make_unique<screen_model::ElementTable>();
    std::unique_ptr<registers::WordImage> words = std::make_unique<registers::WordImage>();
    screen_model::FontSteps fonts = evenFonts();
    // Text1 + Text2; character 99 is not "0", so there is no grid until field(99, 0, 1).
    std::string parameters = std::string(98, '0') + "10";

    TrendFixture() { field(1, 0, 1); }

    screen_model::ElementTable &e() { return *table; }

    // The hex field at 1-based positions from .. from + digits - 1.
    void field(int from, uint32_t value, int digits)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%0*X", digits, value);
        parameters.replace(static_cast<size_t>(from - 1), static_cast<size_t>(digits), text, static_cast<size_t>(digits));
        table->Text1[kSlot].assign(std::string_view(parameters).substr(0, 50));
        table->Text2[kSlot].assign(std::string_view(parameters).substr(50));
    }
};

// A value scale whose margin must hold its widest label.
struct ScaleMarginCase {
    const char *name;
    uint32_t maximum;
    int32_t minimum;      // Param4
    uint16_t flags;       // label count and decimals
    int characters;       // the margin that fits every label
};

// Every label right-aligned at the end of a margin of that many 6-pixel characters, and none
// starting left of the element.
inline void expectLabelsInMargin(const std::vector<gauges::Label> &labels, int characters)
{
    for (const gauges::Label &label : labels) {
        EXPECT_GE(label.at.x, 0) << label.text;
        EXPECT_EQ(label.at.x + 6 * static_cast<int>(label.text.size()), 6 * characters) << label.text;
    }
}

template <class Step>
std::vector<Step> stepsOf(const gauges::StepPlan &plan)
{
    std::vector<Step> found;
    for (const gauges::PaintStep &step : plan.steps) {
        if (const Step *s = std::get_if<Step>(&step))
            found.push_back(*s);
    }
    return found;
}

inline std::vector<gauges::Stroke> strokesIn(const gauges::StepPlan &plan, uint32_t colour)
{
    std::vector<gauges::Stroke> found;
    for (const gauges::Stroke &s : stepsOf<gauges::Stroke>(plan)) {
        if (s.colour == colour)
            found.push_back(s);
    }
    return found;
}

} // namespace trends_test
