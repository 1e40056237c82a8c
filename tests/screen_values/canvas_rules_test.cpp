// The canvas rules of the element images: rectangles cover l..r-1, lines leave out their end.
#include "screen_runtime/drawing/canvas_rules.h"
#include "screen_runtime/drawing/element_rims.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The picture as rows of '#' (the pen) and '.' (anything else).
std::vector<std::string> rows(const QImage &picture)
{
    std::vector<std::string> out;
    for (int y = 0; y < picture.height(); ++y) {
        std::string row;
        for (int x = 0; x < picture.width(); ++x)
            row += (picture.pixel(x, y) & 0xFFFFFFu) == 0 ? '#' : '.';
        out.push_back(row);
    }
    return out;
}

QImage blank(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

TEST(CanvasRules, RectanglesCoverUpToButNotRightAndBottom)
{
    QImage picture = blank(6, 5);
    {
        QPainter painter(&picture);
        drawing::FrameRectangle(painter, 1, 1, 5, 4, Qt::black);
    }
    EXPECT_EQ(rows(picture), (std::vector<std::string>{"......", ".####.", ".#..#.", ".####.", "......"}));
    picture = blank(6, 5);
    {
        QPainter painter(&picture);
        drawing::FillRectangle(painter, 0, 0, 2, 3, Qt::black);
        drawing::FillRectangle(painter, 4, 4, 4, 5, Qt::black); // empty: nothing
    }
    EXPECT_EQ(rows(picture), (std::vector<std::string>{"##....", "##....", "##....", "......", "......"}));
}

TEST(CanvasRules, LinesLeaveOutTheirEndPoint)
{
    QImage picture = blank(5, 4);
    {
        QPainter painter(&picture);
        drawing::CanvasLine(painter, {0, 0}, {4, 0}, Qt::black);
        drawing::CanvasLine(painter, {0, 3}, {3, 0}, Qt::black);
        drawing::CanvasLine(painter, {4, 3}, {4, 3}, Qt::black); // no length: no pixel
    }
    EXPECT_EQ(rows(picture), (std::vector<std::string>{"####.", "..#..", ".#...", "#...."}));
}

TEST(CanvasRules, RimRingsMeetWithoutOverlap)
{
    QImage picture = blank(5, 4);
    drawing::DrawRing(picture, 5, 4, 0, Qt::black, QColor(1, 1, 1));
    // Ring 0: the top-left pair stops short of the corners that the bottom-right pair takes.
    EXPECT_EQ(picture.pixel(4, 0) & 0xFFFFFFu, 0x010101u);
    EXPECT_EQ(picture.pixel(0, 3) & 0xFFFFFFu, 0x010101u);
    EXPECT_EQ(picture.pixel(3, 0) & 0xFFFFFFu, 0u);
    EXPECT_EQ(picture.pixel(0, 2) & 0xFFFFFFu, 0u);
    EXPECT_EQ(picture.pixel(2, 2) & 0xFFFFFFu, 0xFFFFFFu) << "the inside is untouched";
}

} // namespace
