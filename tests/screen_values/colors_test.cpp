/*
 * Checks how colour numbers and system colours become QColor values and how a colour number is
 * scaled, each case setting a literal input against its worked result.
 */
#include "screen_runtime/drawing/drawing_color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using drawing::DrawingColor;
using drawing::SystemColor;

TEST(DrawingColor, ProjectColoursAreBlueGreenRed)
{
    // The low byte is red: 0x123456 holds blue 0x12, green 0x34 and red 0x56, and QColor takes red
    // first.
    EXPECT_EQ(DrawingColor(0x0000FFu), QColor(255, 0, 0));
    EXPECT_EQ(DrawingColor(0x00FF00u), QColor(0, 255, 0));
    EXPECT_EQ(DrawingColor(0xFF0000u), QColor(0, 0, 255));
    EXPECT_EQ(DrawingColor(0x123456u), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(DrawingColor(0xFF123456u), QColor(0x56, 0x34, 0x12)) << "the top byte is no alpha";
    EXPECT_EQ(DrawingColor(0x123456u).alpha(), 255);
}

TEST(DrawingColor, SystemColoursOfTheRims)
{
    EXPECT_EQ(DrawingColor(SystemColor::ButtonShadow), QColor(128, 128, 128));
    EXPECT_EQ(DrawingColor(SystemColor::DarkShadow3D), QColor(0, 0, 0));
    EXPECT_EQ(DrawingColor(SystemColor::ButtonFace), QColor(192, 192, 192));
    EXPECT_EQ(DrawingColor(SystemColor::ScrollBar), QColor(200, 200, 200));
}

TEST(ScaleColor, RoundsAndClampsEachPart)
{
    // Each byte is scaled by itself: at 2.0, 0x80 gives 256 and is held at 0xFF, while 0x10
    // becomes 0x20. A negative or NaN factor ends at 0.
    EXPECT_EQ(drawing::ScaleColor(0x804020, 0.5), 0x402010u);
    EXPECT_EQ(drawing::ScaleColor(0x030303, 0.5), 0x020202u) << "1.5 rounds away from zero";
    EXPECT_EQ(drawing::ScaleColor(0x80FF10, 2.0), 0xFFFF20u);
    EXPECT_EQ(drawing::ScaleColor(0x808080, -1.0), 0u);
    EXPECT_EQ(drawing::ScaleColor(0x808080, std::nan("")), 0u);
}

} // namespace
