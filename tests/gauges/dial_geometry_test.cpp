// The dial gauge's needle angle and tick labels, the rotating pointer's turn, the arc gauge's ring,
// alarm colours and blinking, and the divisions by project values that end a drawing.
#include "screen_runtime/gauges/dial_geometry.h"

#include "screen_model/element_table.h"
#include "shell/registers/register_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace gauges;

// Project colours keep red in the low byte, so kHighColour is pure red. The hex digits of the
// Text2 colour fields read the same way: "0000FF" there has to come back as kHighColour.
constexpr uint32_t kHighColour = 0x0000FF;
constexpr uint32_t kLowColour = 0x00FF00;
constexpr uint32_t kNormalColour = 0x808080;

// Text2 of 50 characters of "0" with fields written at their 1-based positions.
std::string fields(std::initializer_list<std::pair<int, std::string_view>> list)
{
    // Positions a test does not list stay "0". A value overwrites as many characters as it has, so
    // the length stays 50 as long as the value ends by position 50; "0069" at 40 fills 40 to 43.
    std::string text(50, '0');
    for (const auto &[position, value] : list)
        text.replace(static_cast<size_t>(position - 1), value.size(), value);
    return text;
}

// Picks the steps of one kind out of the variants in painting order. An index into the result
// therefore counts steps of that kind only, not positions in the plan.
template <class Step>
std::vector<Step> stepsOf(const StepPlan &plan)
{
    std::vector<Step> found;
    for (const PaintStep &step : plan.steps)
        if (const auto *s = std::get_if<Step>(&step))
            found.push_back(*s);
    return found;
}

struct Fixture {
    // Has to stand before e, which binds to *table: members are initialised in the order of their
    // declaration.
    std::unique_ptr<screen_model::ElementTable> table = std::make_unique<screen_model::ElementTable>();
    std::unique_ptr<registers::WordImage> words = std::make_unique<registers::WordImage>();
    screen_model::ElementTable &e = *table;
    screen_model::FontSteps fonts = screen_model::FontStepsFor(3);

    // A dial of 0..100 on D10 of area 1, five major ticks, labels with two decimals.
    void meter()
    {
        e.Param2[0] = 1;
        e.Address[0] = 10;
        e.Style[0] = 0;
        e.Param3[0] = 100;
        e.AreaFormat[0] = 5;
        e.Param5[0] = 1;
        // Position 39 holds the decimals; 40 and 44 hold the label values at the top and the
        // bottom of the scale in hex. The labels thus run over 0..105 while the needle runs over
        // 0..100.
        e.Text2[0].assign(fields({{37, "1"}, {39, "2"}, {40, "0069"}, {44, "0000"}}));
        e.Text1[0].assign("RPM");
    }
    StepPlan planMeter(uint16_t value, const std::string &hint = {})
    {
        // The value goes through the register because PlanMeter reads it there. The hint stands
        // for the cache of an earlier plan; empty means no angle was drawn before.
        words->write(1, 10, value);
        return PlanMeter(e, 0, 300, 200, *words, fonts, 3, hint);
    }
};

// The expected angles follow 30 + 120 * value / 100: 25 gives 30 + 30 = 60, while 250 would give
// 330 and is held at 150.
TEST(DialGauge, NeedleAngleOverTheScale)
{
    struct Case {
        const char *name;
        uint16_t value;
        const char *angle;
    } const cases[] = {
        {"the middle stands straight up", 50, "90"},
        {"the minimum at 30 degrees", 0, "30"},
        {"past the maximum stops at 150", 250, "150"},
        {"a quarter", 25, "60"},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.meter();
        const StepPlan plan = f.planMeter(c.value);
        EXPECT_TRUE(plan.draws) << c.name;
        EXPECT_EQ(plan.cache, c.angle) << c.name;
        const std::vector<Stroke> strokes = stepsOf<Stroke>(plan);
        // The needle is the last stroke before the bevels' 24 lines, drawn from the pivot.
        const Stroke needle = strokes[strokes.size() - 25];
        EXPECT_EQ(needle.from, (Point{150, 147})) << c.name;
        // The expected tip comes from DialPoint itself, so this checks the angle and the factors
        // the needle is drawn with, not the trigonometry.
        EXPECT_EQ(needle.to, DialPoint(450 * 0.333, 450 * 0.333, 450 * 0.333, std::stod(c.angle), 0.8, 0.0175))
            << c.name;
    }
}

TEST(DialGauge, UnchangedAngleDrawsNothing)
{
    Fixture f;
    f.meter();
    const StepPlan first = f.planMeter(50);
    // The first plan's cache, "90", returns as the hint, and the same value leads to the same
    // angle.
    const StepPlan again = f.planMeter(50, first.cache);
    EXPECT_FALSE(again.draws);
    EXPECT_TRUE(again.steps.empty());
}

TEST(DialGauge, TickLabelsFromTheScaleValues)
{
    Fixture f;
    f.meter();
    const std::vector<Label> labels = stepsOf<Label>(f.planMeter(0));
    ASSERT_EQ(labels.size(), 6u) << "five tick labels and the title";
    // 0x69 = 105 at the last tick, shown with two decimals.
    EXPECT_EQ(labels[0].text, "0.00");
    EXPECT_EQ(labels[4].text, "1.05");
    EXPECT_EQ(labels[5].text, "RPM");
    // Half the width of the three characters is taken off 150, the middle of the 300 pixels.
    // nearbyint rounds ties to even by default: a character width of 7 gives 10.5 and so 10, where
    // std::round would give 11.
    EXPECT_EQ(labels[5].at.x, 150 - static_cast<int>(std::nearbyint(3 * f.fonts.CharWidths[2] * 0.5)));
}

// The digits count cuts the number's text, sign included, before the decimal point is set: -50 cut
// to two characters is -5, and one decimal makes it -0.5. A lone sign, from -5 cut to one, becomes
// 0. Zero digits cut nothing, and four decimals leave 99 without a point.
TEST(DialGauge, LabelText)
{
    struct Case {
        int64_t value;
        int digits, decimals;
        const char *text;
    } const cases[] = {
        {105, 0, 2, "1.05"},   {105, 0, 0, "105"},  {12345, 3, 0, "123"}, {12345, 3, 1, "12.3"},
        {-5, 1, 0, "0"},       {-50, 2, 1, "-0.5"}, {7, 9, 3, "0.007"},   {99, 5, 4, "99"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MeterLabel(c.value, c.digits, c.decimals), c.text)
            << c.value << " digits " << c.digits << " decimals " << c.decimals;
}

TEST(DialGauge, DivisionsByProjectValuesEndTheDrawing)
{
    Fixture equalEnds;
    equalEnds.meter();
    // The maximum now equals the minimum in Style, so the scale's range, a divisor, is 0.
    equalEnds.e.Param3[0] = 0;
    const StepPlan empty = equalEnds.planMeter(50);
    EXPECT_FALSE(empty.draws);
    EXPECT_TRUE(empty.cache.empty()) << "nothing was divided, nothing is cached";

    Fixture oneTick;
    oneTick.meter();
    // One major tick leaves 1 - 1 = 0 intervals to divide the scale by, which is found only after
    // the first two steps are planned.
    oneTick.e.AreaFormat[0] = 1;
    const StepPlan face = oneTick.planMeter(50);
    EXPECT_TRUE(face.draws) << "the background and the face stay";
    EXPECT_EQ(face.steps.size(), 2u);
}

TEST(DialGauge, ZonesTakeTheirColoursAtTheirWidths)
{
    Fixture f;
    f.meter();
    f.e.Opt3[0] = 1;
    // The widths are hex percentages of the 120 degree sweep: 0x19 = 25 reaches 30 degrees up from
    // 30, and 0x0A = 10 reaches 12 degrees down from 150.
    f.e.Text2[0].assign(fields({{15, "808080"}, {21, "00FF00"}, {27, "0000FF"}, {33, "19"}, {35, "0A"}}));
    const std::vector<Stroke> strokes = stepsOf<Stroke>(f.planMeter(0));
    // 25 % low: below 60 degrees; 10 % high: above 138 degrees.
    std::vector<uint32_t> zone;
    // Width 4 singles out the zone strokes. There is one for each degree from 30 to 150, both ends
    // included, so zone[n] lies at 30 + n degrees.
    for (const Stroke &s : strokes)
        if (s.width == 4)
            zone.push_back(s.colour);
    ASSERT_EQ(zone.size(), 121u);
    EXPECT_EQ(zone[29], kLowColour) << "59 degrees";
    EXPECT_EQ(zone[30], kNormalColour) << "60 degrees";
    EXPECT_EQ(zone[108], kNormalColour) << "138 degrees";
    EXPECT_EQ(zone[109], kHighColour) << "139 degrees";
}

TEST(RotatingPointer, TurnsByTheValue)
{
    Fixture f;
    f.e.Param2[0] = 0;
    f.e.Param1[0] = 360;
    f.e.Style[0] = 0;
    f.e.Flags[0] = 40;     // the pointer reaches 40 pixels along angle 0
    f.e.Param4[0] = 0;
    // The low byte, 5, is the hub's radius.
    f.e.Param3[0] = 0x0105;
    f.e.BackColor[0] = 0x204080;
    f.e.ForeColor[0] = 0x303030;   // the hub
    // Clockwise: 90 turns to 360 - 90 = 270 degrees, so the tip points down.
    const StepPlan clockwise = PlanHand(f.e, 0, 100, 100, 90);
    const std::vector<Triangle> triangles = stepsOf<Triangle>(clockwise);
    ASSERT_EQ(triangles.size(), 4u);
    // The centre is (50, 50) and y grows downwards, so a tip 40 pixels below it lies at y 90.
    EXPECT_EQ(triangles[0].points[1], (Point{50, 90}));
    EXPECT_EQ(triangles[1].colour, 0x204080u);
    EXPECT_EQ(clockwise.transparentKey, 0u);
    EXPECT_EQ(stepsOf<Disc>(clockwise).size(), 6u) << "hub radius 5 down to 0";
    // With the hub as black as the ground, a disc in the key colour would turn transparent and
    // leave a hole in the pointer.
    f.e.ForeColor[0] = 0;
    const StepPlan blackHub = PlanHand(f.e, 0, 100, 100, 90);
    ASSERT_TRUE(blackHub.transparentKey);
    for (const Disc &disc : stepsOf<Disc>(blackHub))
        EXPECT_NE(disc.colour, *blackHub.transparentKey) << "a black hub is not the key";
    f.e.ForeColor[0] = 0x303030;

    f.e.Opt2[0] = 1;
    const std::vector<Triangle> counter = stepsOf<Triangle>(PlanHand(f.e, 0, 100, 100, 90));
    EXPECT_EQ(counter[0].points[1], (Point{50, 10})) << "counter-clockwise 90 points up";

    f.e.Param1[0] = 0;
    const StepPlan empty = PlanHand(f.e, 0, 100, 100, 90);
    EXPECT_TRUE(stepsOf<Triangle>(empty).empty()) << "an empty range leaves the black, transparent image";
}

struct FanFixture : Fixture {
    // PlanFan gets this same variable on each pass, and a new fixture starts from 0, so a blink
    // sequence needs a fixture of its own.
    int phase = 0;
    FanFixture()
    {
        e.Param3[0] = 180;     // a0
        e.Style[0] = 360;      // a1
        e.AreaFormat[0] = 0x10;
        e.Address[0] = 20;
        e.Param2[0] = 0;
        e.Param1[0] = 100;
        e.Param4[0] = 20;
        // The high alarm limit 80 sits in the high byte and the low limit 10 in the low byte: 90
        // raises the high alarm, 5 the low one, and 50 neither.
        e.Flags[0] = (80 << 8) | 10;
        e.ForeColor[0] = static_cast<int32_t>(kNormalColour);
        e.Text2[0].assign(fields({{1, "0000FF"}, {7, "00FF00"}, {19, "1"}}));
        // Text1 keeps the angle drawn last. Asterisks equal no angle, so the first pass draws.
        e.Text1[0].assign("***");
    }
    StepPlan pass(uint16_t value)
    {
        words->write(1, 20, value);
        return PlanFan(e, 0, 200, 100, *words, phase);
    }
};

std::vector<Stroke> ringOf(const StepPlan &plan) { return stepsOf<Stroke>(plan); }

TEST(ArcGauge, LowerHalfRingHangsFromTheTopEdge)
{
    FanFixture f;
    const StepPlan plan = f.pass(50);
    ASSERT_TRUE(plan.draws);
    // 50 of 0..100 fills half of the 180 degrees between a0 and a1.
    EXPECT_EQ(plan.cache, "90");
    const std::vector<Stroke> ring = ringOf(plan);
    ASSERT_EQ(ring.size(), 91u) << "180 to 270 degrees in steps of one";
    for (const Stroke &s : ring) {
        EXPECT_GE(s.from.y, 0);
        EXPECT_LE(s.from.y, 100);
        EXPECT_EQ(s.colour, kNormalColour);
    }
    EXPECT_EQ(ring.front().from, (Point{188, 0})) << "180 degrees on the right, on the top edge";
    EXPECT_FALSE(f.pass(50).draws) << "the same filled angle is not drawn again";
}

TEST(ArcGauge, HighAlarmTakesItsColourAndBlinks)
{
    FanFixture f;
    f.e.Hot[0] = 1;
    std::vector<int> drawnAt;
    std::vector<size_t> filled;
    for (int n = 1; n <= 21; ++n) {
        const StepPlan plan = f.pass(90);
        // Passes that leave the picture as it is are skipped, so drawnAt lists only the passes
        // that paint, including those that paint an empty ring.
        if (!plan.draws)
            continue;
        drawnAt.push_back(n);
        const std::vector<Stroke> ring = ringOf(plan);
        filled.push_back(ring.size());
        for (const Stroke &s : ring)
            EXPECT_EQ(s.colour, kHighColour) << "pass " << n;
    }
    // Hidden for passes 1..9, shown from 10, drawn again at 20, hidden again from 21.
    EXPECT_EQ(drawnAt, (std::vector<int>{1, 10, 20, 21}));
    // 90 of 100 fills 162 degrees, and a stroke at both ends makes 163.
    EXPECT_EQ(filled, (std::vector<size_t>{0, 163, 163, 0}));

    FanFixture steady;
    steady.e.Hot[0] = 1;
    steady.e.Text2[0].assign(fields({{1, "0000FF"}, {7, "00FF00"}}));
    EXPECT_EQ(ringOf(steady.pass(90)).size(), 163u) << "without the blink flag the alarm ring stays";
}

TEST(ArcGauge, LowAlarmAndTheFilledEnd)
{
    FanFixture f;
    const std::vector<Stroke> low = ringOf(f.pass(5));
    ASSERT_FALSE(low.empty());
    EXPECT_EQ(low.front().colour, kLowColour);

    FanFixture fromEnd;
    // The fill now grows back from a1, so value 50 covers 270 to 360 degrees and the last stroke
    // lies at 360.
    fromEnd.e.Param5[0] = 1;
    const std::vector<Stroke> ring = ringOf(fromEnd.pass(50));
    EXPECT_EQ(ring.back().from, (Point{12, 0})) << "the fill ends at 360 degrees, on the left";
}

TEST(ArcGauge, TickCountsThatCannotDivideEndTheDrawing)
{
    FanFixture f;
    // Position 21 turns the ticks on and 22 asks for one major tick, which leaves 1 - 1 = 0
    // intervals.
    f.e.Text2[0].assign(fields({{21, "1"}, {22, "01"}}));
    const StepPlan plan = f.pass(50);
    EXPECT_TRUE(plan.draws);
    EXPECT_TRUE(ringOf(plan).empty()) << "one major tick divides by zero: only the white background";

    FanFixture equal;
    equal.e.Param1[0] = 0;     // maximum at the minimum becomes minimum + 1
    // The range is now 0..1, so 7 is past the maximum and fills the whole 180 degrees.
    EXPECT_EQ(equal.pass(7).cache, "180");
}

} // namespace
