// The screen print's page without a window: grey levels, inversion, the picture's height and
// where everything goes on the page.
#include "list_export/report/screen_print.h"

#include "list_export/report/report_colors.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace folivo {
namespace {

// Checks the screen print from single brightness values up to the painted page. Tables of cases
// pin the grey steps, the colour modes on a small one-colour picture, and the height and frame
// worked out from the screen's size, which arrives as text. The page tests then hand settings() to
// screenPrintPage, look up the items by name and once paint the page onto an image to read pixels
// back. Page positions are in millimetres, while pictureHeight counts thousandths of one.
QImage filled(QColor color, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(4, 3, format);
    image.fill(color);
    return image;
}

TEST(FolivoScreenPrint, GreyLevelsOfABrightness)
{
    struct Case {
        const char *name;
        int y, two, four, sixteen;
    };
    // A step includes its upper bound. In sixteen greys, step k = (y - 1) / 16 gives 16k + 8,
    // except that step 0 is pure black: 17 gives k = 1 and 24, 233 gives k = 14 and 232.
    const Case cases[] = {
        {"black", 0, 0, 0, 0},
        {"16 is the last black of sixteen", 16, 0, 0, 0},
        {"17 starts the second of sixteen", 17, 0, 0, 24},
        {"32 and 33 straddle a step", 32, 0, 0, 24},
        {"33", 33, 0, 0, 40},
        {"64 is the last black of four", 64, 0, 0, 56},
        {"65", 65, 0, 96, 72},
        {"128 is the last black of two", 128, 0, 96, 120},
        {"129", 129, 255, 160, 136},
        {"192", 192, 255, 160, 184},
        {"193", 193, 255, 255, 200},
        {"224", 224, 255, 255, 216},
        {"white's 233", 233, 255, 255, 232},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(greyLevel2(c.y), c.two) << c.name;
        EXPECT_EQ(greyLevel4(c.y), c.four) << c.name;
        EXPECT_EQ(greyLevel16(c.y), c.sixteen) << c.name;
    }
    // The weighted sum is divided by 256 and cut off once, after adding: 255 * 234 / 256 is
    // 233.08. Cutting off each colour by itself would give 54 + 150 + 27 = 231.
    EXPECT_EQ(brightness(255, 255, 255), 233);
    EXPECT_EQ(brightness(128, 128, 128), 117);
    EXPECT_EQ(brightness(255, 0, 0), 54);   // the weights are red 55, green 151, blue 28
    EXPECT_EQ(brightness(0, 0, 255), 27);
}

TEST(FolivoScreenPrint, ColourModesOnAPicture)
{
    struct Case {
        const char *name;
        QColor in;
        int colorMode, greyLevels;
        QColor out;
    };
    // Inversion comes before the grey step: white becomes 0 and prints black, while reducing first
    // would give 232 and then 23. Grey choices 0, 1 and 2 mean two, four and sixteen greys. Mid
    // grey 128 has brightness 117, hence 96 of four and 120 of sixteen.
    const Case cases[] = {
        {"white in sixteen greys", Qt::white, 0, 2, QColor(232, 232, 232)},
        {"white in black and white", Qt::white, 0, 0, Qt::white},
        {"mid grey in four greys", QColor(128, 128, 128), 0, 1, QColor(96, 96, 96)},
        {"mid grey in sixteen greys", QColor(128, 128, 128), 0, 2, QColor(120, 120, 120)},
        {"single inverted white prints black", Qt::white, 2, 2, Qt::black},
        {"colour prints unchanged", QColor(10, 200, 30), 1, 0, QColor(10, 200, 30)},
        {"colour inverted is not reduced", QColor(10, 200, 30), 3, 0, QColor(245, 55, 225)},
        {"single without a grey choice is unchanged", QColor(10, 200, 30), 0, -1, QColor(10, 200, 30)},
        {"no colour choice is unchanged", QColor(10, 200, 30), -1, 0, QColor(10, 200, 30)},
    };
    for (const Case &c : cases) {
        const QImage out = processedScreenPicture(filled(c.in), c.colorMode, c.greyLevels);
        // This is the last pixel of the last row, so a loop that stops short of either edge fails
        // here.
        EXPECT_EQ(out.pixelColor(3, 2), c.out) << c.name;
    }
    const QImage argb = Grizzle4(filled(QColor(128, 128, 128), QImage::Format_ARGB32));
    EXPECT_EQ(argb.format(), QImage::Format_ARGB32);   // back in the picture's own format
    EXPECT_EQ(argb.pixelColor(0, 0), QColor(96, 96, 96));
    EXPECT_TRUE(Grizzle2(QImage()).isNull());
}

TEST(FolivoScreenPrint, PictureHeightFromTheScreenSize)
{
    struct Case {
        const char *name;
        QString width, height;
        std::optional<int64_t> expected;
    };
    // The height is the screen's height times 200 mm over its width: 272 * 200 / 480 is 113.333
    // mm. A width that is no number counts as 320, so 240 still gives 150 mm. With width 1 the
    // product is about 4.3e14, which needs 64 bits before it is limited to 234686.
    const Case cases[] = {
        {"800 x 600", "800", "600", 150000},
        {"no size lines: 320 x 240", "", "", 150000},
        {"letters are no number", "wide", "240", 150000},
        {"480 x 272", "480", "272", 113333},
        {"width 0 stops", "0", "600", std::nullopt},
        {"a tall screen stays on its page", "1", "2147483647", 234686},
        {"a negative height draws nothing", "800", "-600", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pictureHeight(c.width, c.height), c.expected) << c.name;
}

ScreenPrintSettings settings(const QString &width, const QString &height)
{
    ScreenPrintSettings s;
    s.title = QStringLiteral("Main");
    s.titleSize = 28;
    s.titleColor = 0x0000FF;
    s.widthLine = width;
    s.heightLine = height;
    // Mode 1 leaves the picture's colours alone, so the painted page can be checked for plain red.
    s.colorMode = 1;
    s.picture = filled(Qt::red);
    s.footer = QStringLiteral("Main  2024/3/7  9:05:00");
    return s;
}

TEST(FolivoScreenPrint, PictureFrameKeepsTheScreensProportion)
{
    // The room for the picture is what title and footer leave: 279.4 - 6.35 - 13.229 - 25.135 =
    // 234.686 mm.
    const double left = 6.35 + 6.085, top = 6.35 + 13.229 + 5.556, most = 234.686;
    struct Case {
        const char *name;
        QString width, height;
        double frameWidth, frameHeight;
    } cases[] = {
        {"800 x 600 takes the full width", "800", "600", 189.98, 150},
        {"a screen exactly as tall as the room", "200000", "234686", 189.98, 234.686},
        {"a tall 600 x 1024 screen is narrower, not squashed", "600", "1024", 189.98 * most / (1024 * 200.0 / 600), most},
        {"a 1 x 2147483647 screen stays a sliver on its page", "1", "2147483647", 189.98 * most / (2147483647 * 200.0), most},
    };
    // 600 x 1024 would be 341.333 mm high. Limited to 234.686, its width shrinks by the same
    // factor, from 189.98 to about 130.62 mm, around an unchanged centre at 107.425 mm.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = pictureFrame(c.width, c.height);
        ASSERT_TRUE(frame.has_value());
        EXPECT_NEAR(frame->width(), c.frameWidth, 1e-3);
        EXPECT_NEAR(frame->height(), c.frameHeight, 1e-3);
        EXPECT_NEAR(frame->top(), top, 1e-9);
        EXPECT_NEAR(frame->center().x(), left + 189.98 / 2, 1e-9) << "centred under the title";
        EXPECT_LE(frame->bottom(), 279.4 - 6.35 - 13.229 + 1e-9) << "above the footer";
    }
    EXPECT_EQ(pictureFrame("0", "600"), std::nullopt);
    const ReportPage tall = screenPrintPage(settings("600", "1024"));
    ASSERT_NE(tall.picture("ppImage2"), nullptr);
    // In the proportion every screen prints in: 800 x 600 as 189.98 x 150 mm.
    EXPECT_NEAR(tall.picture("ppImage2")->rect.width() / tall.picture("ppImage2")->rect.height(), 189.98 / 150 * (600.0 / 1024) / (800.0 / 600), 1e-6);
}


TEST(FolivoScreenPrint, PageHoldsTitlePictureAndFooter)
{
    const ReportPage page = screenPrintPage(settings("800", "600"));
    const ReportPicture *picture = page.picture("ppImage2");
    ASSERT_NE(picture, nullptr);
    EXPECT_NEAR(picture->rect.left(), 6.35 + 6.085, 1e-9);
    EXPECT_NEAR(picture->rect.top(), 6.35 + 13.229 + 5.556, 1e-9);
    EXPECT_NEAR(picture->rect.width(), 189.98, 1e-9);
    EXPECT_NEAR(picture->rect.height(), 150, 1e-9);
    const ReportText *title = page.text("ppLabel1");
    EXPECT_EQ(title->text, "Main");
    EXPECT_EQ(title->pointSize, 28);
    EXPECT_EQ(title->color, 0x0000FF);
    EXPECT_NEAR(title->centredWidth, 189.971, 1e-9);
    EXPECT_EQ(page.text("ppLabel3")->text, "Main  2024/3/7  9:05:00");
    EXPECT_NEAR(page.text("ppLabel3")->topLeft.x(), 6.35 + 118.798, 1e-9);

    constexpr double dotsPerMm = 2;
    QImage paper(int(kPaperWidth * dotsPerMm), int(kPaperHeight * dotsPerMm), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    paintReportPage(painter, page, dotsPerMm);
    painter.end();
    // At 2 dots per mm the centre falls on pixel (215, 200), and the point 5 mm under the picture
    // on (215, 360).
    const QPointF centre = picture->rect.center() * dotsPerMm;
    EXPECT_EQ(paper.pixelColor(centre.toPoint()), QColor(Qt::red));
    const QPointF below = QPointF(centre.x(), (picture->rect.bottom() + 5) * dotsPerMm);
    EXPECT_EQ(paper.pixelColor(below.toPoint()), QColor(Qt::white));
}

TEST(FolivoScreenPrint, WidthZeroLeavesOutPictureAndRunTimeTexts)
{
    // Without a height neither the title "Main" nor its colour 0x0000FF reaches the label.
    const ReportPage page = screenPrintPage(settings("0", "600"));
    EXPECT_EQ(page.picture("ppImage2"), nullptr);
    EXPECT_TRUE(page.text("ppLabel1")->text.isEmpty());
    EXPECT_EQ(page.text("ppLabel1")->color, kNavy);
    EXPECT_TRUE(page.text("ppLabel3")->text.isEmpty());
    EXPECT_NE(page.picture("ppImage1"), nullptr);   // the logo was loaded before
}

} // namespace
} // namespace folivo
