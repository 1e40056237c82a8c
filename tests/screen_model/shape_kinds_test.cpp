// Records of the drawn shapes: kinds 20 to 28 and 35.
#include "tests/screen_model/kind_case.h"

#include <gtest/gtest.h>

namespace screen_model_test {
namespace {

namespace pb = project_builder;

// Four different values, so a record that swapped two of the box members would not match
// kShapeCommon.
const pb::Box kBox{10, 20, 30, 40};
// Pen first, then fill: ForeColor before BackColor in the record.
const Fields kShapeCommon{{F::Left, 10}, {F::Top, 20}, {F::Width, 30}, {F::Height, 40}, {F::ForeColor, 0x111111},
                          {F::BackColor, 0x222222}, {F::Param1, 0x10}, {F::Param2, 0x11}, {F::Address, 0x12}};

// Builds the record shared by kinds 20, 21, 22 and 28. Only the kind and the option byte vary, so
// a difference between two cases comes from those two. The gradient byte 3 is expected back as
// AreaFormat 3.
pb::ShapeElement shape(uint8_t kind, uint8_t options)
{
    return {.kind = kind, .box = kBox, .pen = 0x111111, .fill = 0x222222, .gradient = 3, .options = options,
            .xRegister = 0x10, .yRegister = 0x11, .visibilityBit = 0x12};
}

TEST(RectangleSunkenRaisedConduitKinds, RecordsDecode)
{
    // Option bits 0 to 2 become Opt1 to Opt3, and bits 4 to 7 stay in place in Flags. Bit 3 is
    // inverted into bit 0 of Flags: 0x50 has it clear and gives 0x50 | 1 = 0x51, while 0xA8 has it
    // set and gives 0xA0. The number after each element is the count of extra languages, which
    // must not matter to a record without texts.
    const KindCase cases[] = {
        {"rectangle, option bit 3 clear: transparent, moved and shown on a bit", shape(20, 0x07), 2,
         {Joined(kShapeCommon, {{F::AreaFormat, 3}, {F::Opt1, 1}, {F::Opt2, 1}, {F::Opt3, 1}, {F::Flags, 1}})}},
        {"sunken box, bit 3 set: filled; bits 4-7 the offset area", shape(21, 0xA8), 0,
         {Joined(kShapeCommon, {{F::AreaFormat, 3}, {F::Flags, 0xA0}})}},
        {"raised box", shape(22, 0x09), 0, {Joined(kShapeCommon, {{F::AreaFormat, 3}, {F::Opt1, 1}})}},
        {"conduit: transparent with an offset area", shape(28, 0x50), 0,
         {Joined(kShapeCommon, {{F::AreaFormat, 3}, {F::Flags, 0x51}})}},
    };
    CheckKindCases(cases);
}

TEST(GradientBoxKinds, RecordsDecode)
{
    // There is no gradient member here: the expected AreaFormat follows from the kind, 5 for kind
    // 23 and 6 for kind 24. Options 0x00 leave bit 3 clear, yet no Flags bit is expected, unlike
    // the plain shapes above.
    const pb::GradientBoxElement five{.kind = 23, .box = kBox, .pen = 0x111111, .fill = 0x222222, .options = 0x00,
                                      .xRegister = 0x10, .yRegister = 0x11, .visibilityBit = 0x12};
    pb::GradientBoxElement six = five;
    six.kind = 24;
    // Bits 0 to 5 set: the low three give Opt1 to Opt3, bit 3 leaves no trace, and bits 4 and 5
    // give Flags 0x30.
    six.options = 0x3F;
    const KindCase cases[] = {
        {"gradient box 5: one byte shorter, mode 5, never transparent", five, 0,
         {Joined(kShapeCommon, {{F::AreaFormat, 5}})}},
        {"gradient box 6: mode 6, Flags keeps bits 4-7 only", six, 2,
         {Joined(kShapeCommon, {{F::AreaFormat, 6}, {F::Opt1, 1}, {F::Opt2, 1}, {F::Opt3, 1}, {F::Flags, 0x30}})}},
    };
    CheckKindCases(cases);
}

TEST(ScaleKind, RecordsDecode)
{
    const pb::ScaleElement scale{.box = kBox, .colour = 0x333333, .majorTicks = 5, .minorTicks = 4, .side = 2,
                                 .baseLine = 1};
    pb::ScaleElement noLine = scale;
    noLine.baseLine = 0;
    pb::ScaleElement two = scale;
    // Only the value 1 draws the line. With 2 the expected Flags is still 1, so the byte is tested
    // and not copied.
    two.baseLine = 2;
    // A scale has one colour, so BackColor is not listed. The major ticks are kept in Address, the
    // minor ticks in AreaFormat and the side in Param3.
    const Fields common{{F::Left, 10}, {F::Top, 20}, {F::Width, 30}, {F::Height, 40}, {F::ForeColor, 0x333333},
                        {F::Address, 5}, {F::AreaFormat, 4}, {F::Param3, 2}};
    const KindCase cases[] = {
        {"b = 1 draws the base line", scale, 2, {common}},
        {"b = 0 omits it", noLine, 0, {Joined(common, {{F::Flags, 1}})}},
        {"b = 2 omits it too", two, 0, {Joined(common, {{F::Flags, 1}})}},
    };
    CheckKindCases(cases);
}

TEST(EllipseKind, RecordsDecode)
{
    const pb::EllipseElement ellipse{.box = kBox, .pen = 0x111111, .fill = 0x222222, .brushStyle = 2,
                                     .options = 0x01, .xRegister = 0x10, .yRegister = 0x11, .visibilityBit = 0x12};
    pb::EllipseElement filled = ellipse;
    // Bit 2 gives Opt3. Bit 3 means filled, so the transparent bit in Flags is no longer expected.
    filled.options = 0x0C;
    const KindCase cases[] = {
        {"brush style in place of the gradient byte; transparent", ellipse, 0,
         {Joined(kShapeCommon, {{F::Param5, 2}, {F::Opt1, 1}, {F::Flags, 1}})}},
        {"filled and shown on a bit", filled, 1, {Joined(kShapeCommon, {{F::Param5, 2}, {F::Opt3, 1}})}},
    };
    CheckKindCases(cases);
}

TEST(LineKind, RecordsDecode)
{
    // The end point is stored as given, not as a size: Width is 110 and not 110 - 10 = 100, and
    // Height is 20 although the line is level.
    const pb::LineElement line{.x1 = 10, .y1 = 20, .x2 = 110, .y2 = 20, .colour = 0x445566, .penWidth = 3};
    const KindCase cases[] = {
        {"the end point is kept in Width and Height", line, 2,
         {{{F::Left, 10}, {F::Top, 20}, {F::Width, 110}, {F::Height, 20}, {F::ForeColor, 0x445566}, {F::Style, 3}}}},
    };
    CheckKindCases(cases);
}

TEST(GridKind, RecordsDecode)
{
    // Both skipped members are 0xFF, so a decoder that stored them or lost its place by a byte
    // would show it in a field.
    const pb::GridElement grid{.head = {.left = 1, .top = 2, .width = 3, .height = 4, .background = 0x050505,
                                        .foreground = 0x060606},
                               .rows = 4, .columns = 5, .penWidth = 2, .skipped1 = 0xFF, .frameColour = 0x123456,
                               .skipped2 = 0xFF, .noFrame = 0};
    pb::GridElement noFrame = grid;
    // Flags takes this byte unchanged, 7 here, where the scale above reduces its byte to 1. The
    // frame colour stays in Param1 even when no frame is drawn.
    noFrame.noFrame = 7;
    const Fields common{{F::Left, 1}, {F::Top, 2}, {F::Width, 3}, {F::Height, 4}, {F::BackColor, 0x050505},
                        {F::ForeColor, 0x060606}, {F::Address, 4}, {F::AreaFormat, 5}, {F::Style, 2},
                        {F::Param1, 0x123456}};
    const KindCase cases[] = {
        {"frame drawn in Param1", grid, 2, {common}},
        {"any other frame byte: none", noFrame, 0, {Joined(common, {{F::Flags, 7}})}},
    };
    CheckKindCases(cases);
}

} // namespace
} // namespace screen_model_test
