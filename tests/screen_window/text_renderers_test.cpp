// The text renderers on real element images: the pixels that pThinColor, a failing step, the rim
// and the language picture leave, and the letter mask's Text1.
#include "tests/screen_window/fake_host.h"

#include "screen_model/element_kinds.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/drawing_options.h"
#include "screen_runtime/screen_window/element_image.h"
#include "tests/support/project_builder/project_builder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace screen_window_test {
namespace {

namespace pb = project_builder;
using namespace screen_model;
using orvex::TOPDisplay;
using orvex::TTntImage;

constexpr int32_t kRed = 0x0000FF;   // 0x00BBGGRR
constexpr int32_t kGreen = 0x00FF00;

// The fixture decodes one small element and builds a real display. A test then edits the table or
// the control of slot 0, renders it under a chosen kind and looks at the pixels left in the image.
class TextRenderers : public ::testing::Test {
protected:
    TextRenderers()
    {
        hostPanel.resize(640, 480);
        pb::Project project;
        // One element image of 60 x 20 in slot 0, red behind black text; each test gives it its kind.
        project.screens = {pb::Screen{.number = 1, .title = "One;One", .elements = {pb::RegisterElement{
                                          .head = {.width = 60, .height = 20, .background = 0x0000FF, .foreground = 0},
                                          .digits = 5}}}};
        const auto image = pb::LoadedImage(project);
        // googletest's ASSERT macros can't be used in a constructor, so the result is kept and
        // each test asserts it first.
        decodedOk = DecodeScreen(host.model(), image, 1, SettingsFromHeader(image)).has_value();
        display = std::make_unique<TOPDisplay>(&hostPanel);
    }
    // The drawing options are shared by the whole program; without this reset an unchecked F6
    // would carry over into later tests.
    ~TextRenderers() override { orvex::drawingOptions() = {}; }

    ElementTable &table() { return host.model().ElementTable; }
    TTntImage &image() { return *display->ElementImage(0); }
    // The kind is changed in the table after decoding, so one decoded element serves for each
    // renderer.
    void render(int kind)
    {
        table().Kind[0] = static_cast<uint8_t>(kind);
        display->RenderSlot(0);
    }
    // The alpha byte is masked off, so colours compare by red, green and blue alone. An exact set
    // also shows that no blended shades were drawn.
    std::set<QRgb> colours()
    {
        std::set<QRgb> found;
        const QImage &picture = image().Picture();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                found.insert(picture.pixel(x, y) & 0xFFFFFFu);
        return found;
    }

    FakeHost host;
    QWidget hostPanel;
    bool decodedOk = false;
    // Declared last and so destroyed first, while the panel and the host it was built on still
    // exist.
    std::unique_ptr<TOPDisplay> display;
};

const QRgb red = QColor(255, 0, 0).rgb() & 0xFFFFFFu;
const QRgb black = 0;

TEST_F(TextRenderers, ThinColourKeepsTheTextToItsTwoColoursWhileF6IsUnchecked)
{
    ASSERT_TRUE(decodedOk);
    orvex::drawingOptions().FontOptimised = false;
    // The control's Tag carries the value to show; 88888 fills the element's five digits.
    display->Controls()[0].Tag = 88888;
    render(ekRegister);
    EXPECT_EQ(colours(), (std::set<QRgb>{red, black}));
}

TEST_F(TextRenderers, FailingStepsLeaveTheBackgroundOnly)
{
    ASSERT_TRUE(decodedOk);
    // Frame mode 1 and transparency would show, had the renderer got that far.
    table().Style[0] = static_cast<uint16_t>(table().Style[0] | 0x1000);
    table().Flags[0] = 1;
    table().AreaFormat[0] = 0;
    render(ekDText);
    EXPECT_EQ(colours(), std::set<QRgb>{red}) << "a state text without states is an empty box";
    EXPECT_FALSE(image().Transparent);

    host.language_ = 2;
    host.language3_ = {QStringLiteral("WWW")};
    // Language 3 lines count from 1, so 0 names no line, and with a single line in the memo 2 is
    // already past the end.
    table().Param3[0] = 0;
    render(ekText);
    EXPECT_EQ(colours(), std::set<QRgb>{red}) << "static text: language-3 line 0";
    table().Param3[0] = 2;
    render(ekText);
    EXPECT_EQ(colours(), std::set<QRgb>{red}) << "static text: past the last line";
    // The counterpart: only the line number changes, and both the text and the transparency
    // appear.
    table().Param3[0] = 1;
    render(ekText);
    EXPECT_TRUE(colours().contains(black)) << "line 1 is drawn";
    EXPECT_TRUE(image().Transparent);
}

TEST_F(TextRenderers, FrameMode2DrawsTheSunkenRimAfterTheOutline)
{
    ASSERT_TRUE(decodedOk);
    // The frame mode sits in the top four bits, which are cleared before mode 2 is set.
    table().Style[0] = static_cast<uint16_t>((table().Style[0] & 0x0FFF) | 0x2000);
    render(ekChText);
    const QImage &picture = image().Picture();
    EXPECT_EQ(picture.pixel(0, 0), drawing::DrawingColor(drawing::SystemColor::ButtonShadow).rgb());
    // The image is 60 x 20, so (59, 19) is its last pixel and (58, 18) lies on the inner line of
    // the rim.
    EXPECT_EQ(picture.pixel(59, 19), QColor(Qt::white).rgb());
    EXPECT_EQ(picture.pixel(58, 18), drawing::DrawingColor(drawing::SystemColor::ScrollBar).rgb());
    EXPECT_EQ(picture.pixel(2, 2), QColor(255, 0, 0).rgb()) << "inside the rim the background";
}

TEST_F(TextRenderers, LetterMaskStoresItsLettersInText1)
{
    ASSERT_TRUE(decodedOk);
    // Bits 0, 1 and 3 are set, which gives A, B and D.
    display->Controls()[0].Tag = 0b1011;
    render(ekMonogram);
    EXPECT_EQ(table().Text1[0], "ABD");
    EXPECT_TRUE(colours().contains(black));
}

TEST_F(TextRenderers, LanguagePictureCopiesTheBandOfTheCurrentLanguage)
{
    ASSERT_TRUE(decodedOk);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    host.runFolder_ = folder.path();
    // Two bands, each as high as the element: rows 0 to 19 blue for language 1, rows 20 to 39
    // green for language 2.
    QImage bands(60, 40, QImage::Format_RGB32);
    bands.fill(QColor(0, 0, 255));
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            bands.setPixel(x, y, QColor(0, 255, 0).rgb());
    // The name is made of the screen number and the picture number, so Param4 = 7 on screen 1
    // finds it.
    ASSERT_TRUE(bands.save(folder.filePath(QStringLiteral("P1_7.Bmp")), "BMP"));

    table().Param4[0] = 7;
    table().Param5[0] = 0;
    table().BackColor[0] = kGreen;
    host.language_ = 1;
    render(ekStaticText);
    const QRgb green = QColor(0, 255, 0).rgb() & 0xFFFFFFu;
    EXPECT_EQ(colours(), std::set<QRgb>{green}) << "rows 20 to 39: language 2";
    EXPECT_TRUE(image().Transparent);
    EXPECT_EQ(image().TransparentColor, QColor(0, 255, 0));

    const QImage before = image().Picture().copy();
    table().Param4[0] = 8;
    render(ekStaticText);
    EXPECT_EQ(image().Picture(), before) << "a missing picture leaves the image";
    table().Param4[0] = 7;
    // Language 3 would need rows 40 to 59, and the bitmap ends at row 39.
    host.language_ = 2;
    render(ekStaticText);
    EXPECT_EQ(image().Picture(), before) << "a language past the bands leaves it too";

    host.language_ = 0;
    table().Param5[0] = 1;
    table().BackColor[0] = kRed;
    render(ekStaticText);
    EXPECT_EQ(colours(), std::set<QRgb>{QColor(0, 0, 255).rgb() & 0xFFFFFFu});
    EXPECT_FALSE(image().Transparent) << "Param5: opaque";
}

// Fields are set to their largest values and the value to the smallest 32-bit number. What is
// checked is that each kind gets through drawing and leaves the image at its size.
TEST_F(TextRenderers, ExtremeFieldsDrawWithinTheImage)
{
    ASSERT_TRUE(decodedOk);
    ElementTable &e = table();
    e.Style[0] = 0xFFFF;
    e.AreaFormat[0] = 0xFF;
    e.Flags[0] = 0xFFFF;
    e.Param3[0] = 0xFFFF;
    e.Param4[0] = 0xFFFF;
    e.Address[0] = 0xFFFF;
    e.Opt2[0] = 1;
    e.Text1[0].assign(std::string(50, '\xFF'));
    display->Controls()[0].Tag = INT32_MIN;
    display->Controls()[0].Hint.assign(255, '\xFE');
    host.language3_ = {QStringLiteral("x")};
    // 0 to 3 are the four languages; 7 and 65535 lie beyond them.
    for (const int language : {0, 1, 2, 3, 7, 65535}) {
        host.language_ = language;
        for (const int kind : {ekText, ekRegister, ekDText, ekChText, ekDate, ekTime, ekMonogram, ekStaticText}) {
            render(kind);
            EXPECT_EQ(image().Picture().size(), QSize(60, 20)) << "kind " << kind << " language " << language;
        }
    }
}

} // namespace
} // namespace screen_window_test
