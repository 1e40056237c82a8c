// The pictorial elements: which picture a value shows, where moving elements stand, the flow
// blocks per phase, the scale's ticks, the grid's frame and lines, the boxes' rims, and the pipe
// elbow's pieces.
#include "screen_runtime/gauges/pipe_elbow.h"
#include "screen_runtime/gauges/shape_plans.h"

#include "screen_model/element_kinds.h"
#include "screen_model/element_table.h"
#include "screen_runtime/drawing/system_colors.h"
#include "shell/registers/register_images.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace gauges;

// Picks the steps of one type out of a plan and keeps their order. Indexes into the result count
// that type alone, not positions in the plan.
template <class Step>
std::vector<Step> stepsOf(const StepPlan &plan)
{
    std::vector<Step> found;
    for (const PaintStep &step : plan.steps)
        if (const auto *s = std::get_if<Step>(&step))
            found.push_back(*s);
    return found;
}

// Each test builds its own, so fields set for element 0 do not carry over between tests. The table
// must stay declared before e, which refers to it.
struct Fixture {
    std::unique_ptr<screen_model::ElementTable> table = std::make_unique<screen_model::ElementTable>();
    std::unique_ptr<registers::WordImage> words = std::make_unique<registers::WordImage>();
    std::unique_ptr<registers::BitImage> bits = std::make_unique<registers::BitImage>();
    screen_model::ElementTable &e = *table;
};

TEST(PictureByValue, ListAndTheEntryAValueShows)
{
    Fixture f;
    f.e.AreaFormat[0] = 3;
    // Each entry is three characters: "00A" is 10, "0x1" is no hex number and gives 0, "002" is 2.
    // AreaFormat holds the number of entries.
    f.e.Text1[0].assign("00A0x1002");
    EXPECT_EQ(PictureList(f.e, 0), (std::vector<int>{10, 0, 2})) << "an entry that is no hex number is 0";
    EXPECT_EQ(PictureIndex(7, 3), 2u) << "a value past the list shows the last picture";
    EXPECT_EQ(PictureIndex(1, 3), 1u);
    // An empty list has no last picture to fall back on, so the result is empty.
    EXPECT_FALSE(PictureIndex(0, 0).has_value());

    f.e.AreaFormat[0] = 40;
    // 48 characters are 16 entries of three, so Text1 holds entries 0 to 15 and Text2 continues
    // with 16. The count of 40 is cut to 32, which is just what the two texts hold.
    f.e.Text1[0].assign(std::string(48, '1'));
    f.e.Text2[0].assign("FFF" + std::string(45, '2'));
    const std::vector<int> list = PictureList(f.e, 0);
    ASSERT_EQ(list.size(), 32u) << "at most 32 pictures";
    EXPECT_EQ(list[15], 0x111);
    EXPECT_EQ(list[16], 0xFFF) << "entry 17 starts Text2";
    EXPECT_EQ(list[31], 0x222);
}

TEST(Placement, SignedOffsetsAndVisibilityBits)
{
    Fixture f;
    f.e.Left[0] = 100;
    f.e.Top[0] = 50;
    f.e.Opt1[0] = 1;
    f.e.Param1[0] = 7;
    f.e.Opt2[0] = 1;
    f.e.Param2[0] = 8;
    f.e.Style[0] = 0x20;            // the picture's offsets in area 2
    f.words->write(2, 7, 0xFFF6);   // -10
    f.words->write(2, 8, 25);
    f.e.Flags[0] = 0x10;
    f.e.Param3[0] = 30;
    // The offsets are added to the element's own position: 100 - 10 = 90 and 50 + 25 = 75. Read as
    // unsigned, 0xFFF6 would move the picture 65526 to the right. The visibility bit at address 30
    // is still 0, so the picture is hidden.
    EXPECT_EQ(PlacePicture(f.e, 0, *f.words, *f.bits), (Placement{90, 75, false}));
    f.bits->write(0, 30, 1);
    EXPECT_EQ(PlacePicture(f.e, 0, *f.words, *f.bits).visible, true);

    // Shapes take their area from Flags bits 4-7 and their visibility bit from Address with Opt3.
    f.e.Flags[0] = 0x20;
    f.e.Address[0] = 30;
    // Without Opt3 the result is empty, not false: no bit decides whether the shape shows,
    // although Address already names one that is set.
    EXPECT_EQ(PlaceShape(f.e, 0, *f.words, *f.bits), (Placement{90, 75, std::nullopt}));
    f.e.Opt3[0] = 1;
    EXPECT_EQ(PlaceShape(f.e, 0, *f.words, *f.bits).visible, true);
    // An offset that cannot be read counts as 0, so the shape stays at its own Left of 100.
    f.e.Param1[0] = 65200;            // past the area: no offset
    EXPECT_EQ(PlaceShape(f.e, 0, *f.words, *f.bits).left, 100);
}

// Five blocks on a length of 100 start 19 apart and are 13 long, which leaves gaps of 6. Each
// phase moves them 7 further. Leftward, a start s becomes 100 - 13 - s: 1 turns into 86 and 77
// into 10.
TEST(FlowAnimation, BlockStartsPerPhaseAndDirection)
{
    struct Case {
        const char *name;
        int length, blocks, phase, direction;
        std::vector<int> starts;
    } const cases[] = {
        {"rightward, phase 0", 100, 5, 0, 1, {1, 20, 39, 58, 77}},
        {"rightward, phase 1", 100, 5, 1, 1, {7, 26, 45, 64, 83}},
        {"rightward, phase 2", 100, 5, 2, 1, {14, 33, 52, 71, 90}},
        {"leftward mirrors", 100, 5, 0, 0, {86, 67, 48, 29, 10}},
        {"no blocks", 100, 0, 0, 1, {}},
    };
    for (const Case &c : cases) {
        const FlowBlocks blocks = FlowBlockStarts(c.length, c.blocks, c.phase, c.direction);
        EXPECT_EQ(blocks.starts, c.starts) << c.name;
    }
    EXPECT_EQ(FlowBlockStarts(100, 5, 0, 1).length, 13);

    Fixture f;
    f.e.Param4[0] = 5;
    f.e.Param3[0] = 3;             // downward: the track runs along the height
    f.e.Text2[0].assign("00FF00");
    const std::vector<Box> boxes = stepsOf<Box>(PlanFlow(f.e, 0, 20, 100, 0));
    // The track comes first, so the five blocks are painted over it.
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[0].brush, 0x00FF00u) << "the track";
    // The first block runs from 1 to 1 + 13 = 14 down the height and keeps one pixel free at
    // either side of the width of 20.
    EXPECT_EQ(boxes[1].rect, (Rect{1, 1, 19, 14}));
    f.e.Param4[0] = 0;
    // Without blocks the track is not drawn either.
    EXPECT_FALSE(PlanFlow(f.e, 0, 20, 100, 0).draws);
}

TEST(Scale, TicksPerSideAndOneMajorTick)
{
    Fixture f;
    f.e.Address[0] = 3;            // major ticks
    f.e.AreaFormat[0] = 1;         // one minor tick per interval: five ticks in all
    f.e.ForeColor[0] = 0x0000FF;
    f.e.Param3[0] = 1;             // baseline at the bottom
    const std::vector<Stroke> bottom = stepsOf<Stroke>(PlanScale(f.e, 0, 101, 21));
    // The baseline, then the three major ticks, then five short ticks: the short ones are drawn at
    // every position, also where a major tick stands. Index 2 is thus the second major tick and
    // index 5 the second short one.
    ASSERT_EQ(bottom.size(), 1u + 3 + 5);
    EXPECT_EQ(bottom[0].from, (Point{0, 20}));
    // The last column is 100, so the two major intervals are 50 wide and the short ticks 25 apart.
    // The last row is 20, and its half, 10, is where a short tick begins.
    EXPECT_EQ(bottom[2].from, (Point{50, 0})) << "the middle major tick";
    EXPECT_EQ(bottom[2].to, (Point{50, 20}));
    EXPECT_EQ(bottom[5].from, (Point{25, 10})) << "a short tick from the middle to the baseline";
    EXPECT_EQ(bottom[5].to, (Point{25, 20}));

    f.e.Param3[0] = 2;             // baseline on the left: ticks run across
    const std::vector<Stroke> left = stepsOf<Stroke>(PlanScale(f.e, 0, 21, 101));
    EXPECT_EQ(left[2].from, (Point{0, 50}));
    // With the baseline at x = 0 a short tick runs from there to the middle column, 10.
    EXPECT_EQ(left[5].to, (Point{10, 25}));

    f.e.Address[0] = 1;
    // A single major tick has no interval to divide, so no tick can be placed.
    EXPECT_EQ(stepsOf<Stroke>(PlanScale(f.e, 0, 101, 21)).size(), 1u) << "one major tick: the baseline only";
}

// Every colour a keyed plan draws after its first fill with the key.
std::vector<uint32_t> drawnColours(const StepPlan &plan)
{
    std::vector<uint32_t> colours;
    for (size_t i = 1; i < plan.steps.size(); ++i) {
        // Steps of other types add nothing to the list. The branches must be if constexpr, because
        // the lambda is compiled for each step type and not all of them have these members.
        std::visit([&](const auto &step) {
            using Step = std::decay_t<decltype(step)>;
            if constexpr (std::is_same_v<Step, Stroke>) {
                colours.push_back(step.colour);
            } else if constexpr (std::is_same_v<Step, Ellipse>) {
                colours.push_back(step.pen);
                // An ellipse that is not filled has no brush colour to collect.
                if (step.brush)
                    colours.push_back(*step.brush);
            }
        }, plan.steps[i]);
    }
    return colours;
}

// Pixels in the key colour become transparent, so a pen or fill in that colour would vanish from
// the picture.
TEST(KeyedPlans, KeyColourLeavesTheDrawingVisible)
{
    struct Case {
        const char *name;
        uint32_t fore, back;
        uint16_t flags;          // bit 0: the ellipse is not filled, the scale has no baseline
        uint32_t key;
    };
    // The keys agree with the pen's inverse, moved up by one while it equals the pen or the fill.
    // Black on white: the inverse 0xFFFFFF is the fill, the next colour wraps to 0x000000, which
    // is the pen, and the one after is 0x000001. An unfilled ellipse has only its pen to avoid, so
    // 0xFF00FF can stay.
    const Case cases[] = {
        {"black on white: not the inverse of white, which is black", 0x000000, 0xFFFFFF, 0, 0x000001},
        {"white on black: not the inverse of white, which is the fill", 0xFFFFFF, 0x000000, 0, 0x000001},
        {"blue on an odd colour: the inverse of blue", 0xFF0000, 0x123456, 0, 0x00FFFF},
        {"black on an odd colour: white", 0x000000, 0x123456, 0, 0xFFFFFF},
        {"black on black: white", 0x000000, 0x000000, 0, 0xFFFFFF},
        {"the inverse of the pen is the fill: the next colour up", 0x00FF00, 0xFF00FF, 0, 0xFF0100},
        {"an outline only may keep the fill's colour as its key", 0x00FF00, 0xFF00FF, 1, 0xFF00FF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.e.ForeColor[0] = static_cast<int32_t>(c.fore);
        f.e.BackColor[0] = static_cast<int32_t>(c.back);
        f.e.Flags[0] = c.flags;
        f.e.Address[0] = 3;      // three major ticks
        f.e.AreaFormat[0] = 1;   // one minor tick between them
        const StepPlan ellipse = PlanEllipse(f.e, 0, 20, 10);
        // Asserted, since the next lines read the optional's value.
        ASSERT_TRUE(ellipse.transparentKey);
        EXPECT_EQ(*ellipse.transparentKey, c.key);
        for (uint32_t colour : drawnColours(ellipse))
            EXPECT_NE(colour, *ellipse.transparentKey) << "the ellipse";
        const StepPlan scale = PlanScale(f.e, 0, 20, 10);
        ASSERT_TRUE(scale.transparentKey);
        // With no strokes the loop below would pass without comparing anything.
        ASSERT_FALSE(drawnColours(scale).empty());
        for (uint32_t colour : drawnColours(scale))
            EXPECT_NE(colour, *scale.transparentKey) << "the scale";
    }
}

// A pen 3 wide reaches one pixel to either side of its line, so the frame is drawn 3 div 2 = 1
// inside the 90 by 60 image. Three rows need two lines, at 60 div 3 = 20 and at 40.
TEST(Grid, FrameKeepsAWidePenInsideAndLinesDivideEvenly)
{
    Fixture f;
    f.e.Style[0] = 3;
    f.e.Param1[0] = 0x0000FF;
    f.e.Address[0] = 3;            // rows
    f.e.AreaFormat[0] = 1;         // a single column draws no vertical line
    const StepPlan plan = PlanGrid(f.e, 0, 90, 60);
    const std::vector<Box> frame = stepsOf<Box>(plan);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].rect, (Rect{1, 1, 89, 59}));
    EXPECT_EQ(frame[0].penWidth, 3);
    const std::vector<Stroke> lines = stepsOf<Stroke>(plan);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].from.y, 20);
    EXPECT_EQ(lines[1].from.y, 40);

    f.e.Flags[0] = 1;
    EXPECT_TRUE(stepsOf<Box>(PlanGrid(f.e, 0, 90, 60)).empty()) << "no frame";
}

TEST(Shapes, RimsAndGradientsByKind)
{
    Fixture f;
    f.e.Kind[0] = screen_model::ekSunkenBox;
    f.e.ForeColor[0] = 0x112233;
    f.e.BackColor[0] = 0x445566;
    const std::vector<Stroke> sunken = stepsOf<Stroke>(PlanShape(f.e, 0, 40, 30));
    // The indexes fit three rings of four strokes, two for the top left and then two for the
    // bottom right. Stroke 2 is the first bottom-right one of ring 0, and 4 + 2 = 6 that of ring
    // 1.
    ASSERT_EQ(sunken.size(), 12u);
    EXPECT_EQ(sunken[0].colour, drawing::SystemColorValue(drawing::SystemColor::ButtonShadow));
    EXPECT_EQ(sunken[2].colour, drawing::kWhite);
    EXPECT_EQ(sunken[6].colour, 0x112233u) << "ring 1 bottom-right in ForeColor";

    f.e.Kind[0] = screen_model::ekRectangle;
    // For a rectangle AreaFormat selects the gradient; in the grid and the scale above the same
    // field is a count.
    f.e.AreaFormat[0] = 5;
    EXPECT_EQ(stepsOf<GradientBox>(PlanShape(f.e, 0, 40, 30)).size(), 1u);
    f.e.Flags[0] = 1;
    const StepPlan transparent = PlanShape(f.e, 0, 40, 30);
    EXPECT_TRUE(stepsOf<GradientBox>(transparent).empty()) << "a transparent shape has no gradient";
    // The key is BackColor itself here, not a colour worked out from the pen.
    EXPECT_EQ(transparent.transparentKey, 0x445566u);
}

TEST(PipeElbow, ShapeZeroJoinsTheLeftEdgeWithTheBottomEdge)
{
    // QImage leaves its pixels uninitialised, so the white expected at the bottom left has to be
    // painted by the call.
    QImage image(40, 40, QImage::Format_RGB32);
    ConduitTieInSculpt(image, 0, 0x0000FF, 0xFFFFFF);
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_NE(image.pixel(0, 10), white) << "the pipe enters from the left";
    EXPECT_NE(image.pixel(30, 39), white) << "and leaves through the bottom";
    EXPECT_NE(image.pixel(38, 2), white) << "the corner is the vertical piece under the mitre";
    EXPECT_EQ(image.pixel(5, 35), white) << "bottom left stays free";
    // The pipe fills the whole upper half of the picture. One of its two colours is white, and
    // drawn as pure white it could not be told from the free background.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 20; ++y)
            ASSERT_NE(image.pixel(x, y), white) << "white colours are drawn off-white: " << x << "," << y;

    // The image is reused and still holds the first elbow, so the call has to paint it white even
    // when it knows no such shape.
    ConduitTieInSculpt(image, 7, 0x0000FF, 0x00FF00);
    EXPECT_EQ(image.pixel(20, 20), white) << "an unknown shape leaves the picture white";
}

} // namespace
