// The lamp, key and switch renderers on real element images: the demo's lamp and keys, picture
// files and their fallbacks, and the failures that leave the image as it was.
#include "tests/screen_window/fake_host.h"

#include "screen_model/element_kinds.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_renderers.h"
#include "screen_runtime/screen_window/element_image.h"
#include "screen_runtime/screen_window/text_plans.h"
#include "tests/support/project_builder/demo_project.h"
#include "tests/support/project_builder/project_builder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace screen_window_test {
namespace {

namespace pb = project_builder;
using namespace screen_model;
using orvex::TOPDisplay;
using orvex::TTntImage;

const QRgb white = QColor(255, 255, 255).rgb();
const QRgb red = QColor(255, 0, 0).rgb();
const QRgb green = QColor(0, 255, 0).rgb();
const QRgb blue = QColor(0, 0, 255).rgb();
QRgb rgb(drawing::SystemColor c) { return drawing::DrawingColor(c).rgb(); }

// Collects the distinct pixel values. Smoothed text may add blends of pen and background, so tests
// ask whether a colour is contained when a caption is drawn, and compare the whole set only for a
// bitmap expected to be plain white.
std::set<QRgb> coloursOf(const QImage &picture)
{
    std::set<QRgb> found;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            found.insert(picture.pixel(x, y));
    return found;
}

// A drawing test decodes a screen into the host's model, adjusts table entries where it needs
// exact values, then creates the TOPDisplay, whose construction already draws the elements. Later
// changes show after RenderSlot for that slot.
class LampRenderers : public ::testing::Test {
protected:
    LampRenderers() { hostPanel.resize(1024, 768); }

    bool decode(pb::Project project, int screen)
    {
        const auto image = pb::LoadedImage(project);
        // If the header does not parse, the host keeps the one it had, and the result depends on
        // DecodeScreen alone.
        if (const auto header = project::parseProjectHeader(pb::HeaderBytes(project)))
            host.header_ = *header;
        return DecodeScreen(host.model(), image, screen, SettingsFromHeader(image)).has_value();
    }
    // One screen of these elements, red on blue unless they say otherwise.
    bool decode(std::vector<pb::Element> elements)
    {
        pb::Project project;
        project.screens = {pb::Screen{.number = 1, .title = "One;One", .elements = std::move(elements)}};
        return decode(project, 1);
    }
    std::vector<int> slotsOf(int kind)
    {
        // Slots come back in ascending order, and an absent kind gives an empty list, so callers
        // assert the size before they index.
        std::vector<int> found;
        for (int s = 0; s < kSlotCount; ++s)
            if (host.model().ElementTable.Kind[static_cast<size_t>(s)] == kind)
                found.push_back(s);
        return found;
    }
    ElementTable &table() { return host.model().ElementTable; }
    QString folderWithPicture(const char *name, QColor colour)
    {
        // At 8 by 8 the picture is smaller than the elements under test, so a pixel beyond column
        // or row 7 tells whether it was scaled.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(colour);
        picture.save(folder.filePath(QString::fromLatin1(name)), "BMP");
        return folder.path();
    }

    FakeHost host;
    QWidget hostPanel;
    QTemporaryDir folder;
};

TEST_F(LampRenderers, EveryKindOfTheFamilyHasItsRenderer)
{
    for (int kind : {ekLamp, ekFunKey, ekBitManipulation, ekDropDownBox, ekMultiStateSwitch, ekMultiStateView})
        EXPECT_NE(orvex::RendererOf(kind), nullptr) << "kind " << kind;
    EXPECT_EQ(orvex::RendererOf(ekMultiStateSwitch), orvex::RendererOf(ekMultiStateView));
}

TEST_F(LampRenderers, DemoLampAndKeysDraw)
{
    const pb::ProjectPackage package = pb::DemoProject();
    ASSERT_TRUE(decode(package.project, package.project.startScreen));
    const auto display = std::make_unique<TOPDisplay>(&hostPanel);
    const auto lamps = slotsOf(ekLamp);
    ASSERT_EQ(lamps.size(), 1u);
    // Held by reference: the pixel read after RenderSlot below comes from the redrawn picture, not
    // from a copy of the off state.
    const QImage &lamp = display->ElementImage(lamps[0])->Picture();
    const QRgb grey = drawing::DrawingColor(0x808080).rgb();
    EXPECT_EQ(lamp.pixel(lamp.width() / 2, lamp.height() / 2), grey) << "an off lamp shows its BackColor";
    EXPECT_TRUE(coloursOf(lamp).contains(QColor(0, 0, 0).rgb())) << "outlined in its ForeColor";

    // Tag carries the state, 0 for off and 1 for on. Setting it is a plain assignment, so
    // RenderSlot has to follow before the picture changes.
    display->Controls()[static_cast<size_t>(lamps[0])].Tag = 1;
    display->RenderSlot(lamps[0]);
    EXPECT_EQ(lamp.pixel(lamp.width() / 2, lamp.height() / 2), QColor(0, 0, 0).rgb()) << "on: brush ForeColor";

    const auto keys = slotsOf(ekFunKey);
    ASSERT_EQ(keys.size(), 2u);
    for (int slot : keys) {
        const QImage &key = display->ElementImage(slot)->Picture();
        // A raised key has its light edge at the top left and its dark edge at the bottom right.
        EXPECT_EQ(key.pixel(0, 0), rgb(drawing::SystemColor::ScrollBar)) << "raised rim, slot " << slot;
        EXPECT_EQ(key.pixel(key.width() - 1, key.height() - 1), rgb(drawing::SystemColor::DarkShadow3D));
        EXPECT_GT(coloursOf(key).size(), 5u) << "face, rim and caption, slot " << slot;
    }
}

TEST_F(LampRenderers, PictureLampKeepsItsPictureWhenTheFileIsMissing)
{
    ASSERT_TRUE(decode({pb::LampElement{.head = {.width = 20, .height = 20, .background = 0xFF0000, .foreground = 0x0000FF},
                                        .mode = 5, .offText = "31", .onText = "32"}}));
    ASSERT_TRUE(folder.isValid());
    host.runFolder_ = folderWithPicture("31.Bmp", Qt::green);
    table().Param5[0] = 5;
    table().Text1[0].assign("31");
    table().Text2[0].assign("32");
    const auto display = std::make_unique<TOPDisplay>(&hostPanel);
    TTntImage &image = *display->ElementImage(0);
    // The file is 8 by 8 and the element 20 by 20, so green at (19, 19) shows the picture
    // stretched over the element. Green is neither of the element's own colours, so it comes from
    // the file.
    EXPECT_EQ(image.Picture().pixel(19, 19), green);
    EXPECT_TRUE(image.Transparent);
    EXPECT_EQ(image.TransparentColor, QColor(Qt::white));
    display->Controls()[0].Tag = 1;
    // With Tag 1 the lamp wants picture 32, which the folder lacks. The failure leaves the image
    // untouched, so the green of picture 31 remains.
    display->RenderSlot(0);
    EXPECT_EQ(image.Picture().pixel(19, 19), green) << "picture 32 is missing: the lamp keeps picture 31";
}

TEST_F(LampRenderers, PictureButtonFallsBackToThePlaceholder)
{
    ASSERT_TRUE(decode({pb::BitButtonElement{.head = {.width = 40, .height = 20, .background = 0x0000FF},
                                             .offCaption1 = "Go0105"}}));
    host.placeholder_ = QImage(10, 5, QImage::Format_RGB32);
    host.placeholder_.fill(Qt::blue);
    // With Param4 at 0 the button takes its picture from a file, and the host's default run folder
    // has none, so the placeholder is used.
    table().Param4[0] = 0;
    table().Opt3[0] = 0;
    table().Text1[0].assign("Go0105");
    const auto display = std::make_unique<TOPDisplay>(&hostPanel);
    TTntImage &image = *display->ElementImage(0);
    EXPECT_EQ(image.Picture().pixel(0, 0), blue) << "picture 1 is missing";
    // The placeholder is 10 by 5 and is drawn at its own size: column 39 lies beyond it and keeps
    // the white of the fresh bitmap. Stretched to 40 by 20 it would be blue there.
    EXPECT_EQ(image.Picture().pixel(39, 0), white);
    EXPECT_TRUE(image.Transparent);

    // Built-in picture 14 from the library, keyed on black.
    host.library_[14] = QImage(4, 2, QImage::Format_RGB32);
    host.library_[14].fill(Qt::green);
    table().Param4[0] = 14;
    display->RenderSlot(0);
    // A 4 by 2 picture drawn at its own size in the top left corner would not reach (20, 10), so
    // the library picture is placed differently from the placeholder.
    EXPECT_EQ(image.Picture().pixel(20, 10), green);
    EXPECT_EQ(image.TransparentColor, QColor(Qt::black));
}

TEST_F(LampRenderers, BuiltInButtonIsRaisedOffAndSunkenOnWithItsCaption)
{
    ASSERT_TRUE(decode({pb::BitButtonElement{.head = {.width = 60, .height = 24, .background = 0x0000FF}}}));
    table().Param4[0] = 1;
    table().Opt3[0] = 0;
    // Colours are stored blue, green, red from the high byte down: 0x00FF00 is green, 0xFF0000 is
    // blue, and the background 0x0000FF is red.
    table().Param1[0] = 0x00FF00;   // on: green
    table().Param2[0] = 0xFF0000;   // on: blue caption
    table().Text1[0].assign("A" "0101" "00000000");
    table().Text2[0].assign("B" "0101" "00000000");
    const auto display = std::make_unique<TOPDisplay>(&hostPanel);
    TTntImage &image = *display->ElementImage(0);
    EXPECT_EQ(image.Picture().pixel(0, 0), rgb(drawing::SystemColor::ScrollBar)) << "off: raised";
    // (50, 12) lies in the right part of the 60 by 24 face, clear of the one-letter caption, so it
    // shows the fill colour.
    EXPECT_EQ(image.Picture().pixel(50, 12), red) << "off: BackColor";
    EXPECT_FALSE(image.Transparent);
    display->Controls()[0].Tag = 1;
    display->RenderSlot(0);
    EXPECT_EQ(image.Picture().pixel(0, 0), rgb(drawing::SystemColor::ButtonShadow)) << "on: sunken";
    EXPECT_EQ(image.Picture().pixel(50, 12), green) << "on: Param1";
    EXPECT_TRUE(coloursOf(image.Picture()).contains(blue)) << "the on caption in Param2";
}

// Brush and pen swap with the state: off fills with the red BackColor and writes in the green
// ForeColor, on fills with green and writes in red. Row 1 is inside the outline and above the
// letters; (0, 0) is the outline itself.
TEST_F(LampRenderers, TextLampDrawsItsTextInThePenColour)
{
    ASSERT_TRUE(decode({pb::LampElement{.head = {.width = 60, .height = 20, .background = 0x0000FF, .foreground = 0x00FF00},
                                        .mode = 4}}));
    table().Param5[0] = 4;
    table().Flags[0] = 3;
    table().Text1[0].assign("OFF");
    table().Text2[0].assign("ON");
    const auto display = std::make_unique<TOPDisplay>(&hostPanel);
    const QImage &picture = display->ElementImage(0)->Picture();
    EXPECT_EQ(picture.pixel(30, 1), red) << "off: brush BackColor";
    EXPECT_EQ(picture.pixel(0, 0), green) << "off: pen ForeColor";
    EXPECT_TRUE(coloursOf(picture).contains(green));
    display->Controls()[0].Tag = 1;
    display->RenderSlot(0);
    EXPECT_EQ(picture.pixel(55, 1), green) << "on: brush ForeColor";
    EXPECT_EQ(picture.pixel(0, 0), red) << "on: pen BackColor";
}

TEST_F(LampRenderers, MultiStateWithoutItsPictureDrawsNoCaption)
{
    pb::ChoiceElement choice{.kind = 41, .head = {.width = 60, .height = 24, .background = 0x0000FF, .foreground = 0}};
    // The leading digits are the picture number, 9 here, looked for as 9.Bmp; the rest is the
    // caption.
    choice.items = {pb::ListItem{.text1 = "00000009Pump", .text2 = "00000009Pumpe"}};
    ASSERT_TRUE(decode({choice}));
    const auto found = slotsOf(ekMultiStateSwitch);
    ASSERT_EQ(found.size(), 1u);
    const auto s = static_cast<size_t>(found[0]);
    ASSERT_EQ(table().AreaFormat[s], 1) << "one state";
    const auto display = std::make_unique<TOPDisplay>(&hostPanel);
    const QImage &picture = display->ElementImage(found[0])->Picture();
    // The picture is needed before the caption is drawn, so a missing file leaves neither on the
    // white bitmap.
    EXPECT_EQ(coloursOf(picture), std::set<QRgb>{white}) << "picture 9 is missing: the fresh bitmap stays";

    host.runFolder_ = folderWithPicture("9.Bmp", Qt::green);
    display->RenderSlot(found[0]);
    EXPECT_EQ(picture.pixel(0, 0), green);
    EXPECT_TRUE(coloursOf(picture).contains(QColor(0, 0, 0).rgb())) << "the caption in ForeColor";
}

TEST_F(LampRenderers, DropDownBoxWithoutItemsKeepsItsImage)
{
    pb::ChoiceElement choice{.kind = 40, .head = {.width = 80, .height = 30, .background = 0x0000FF, .foreground = 0}};
    ASSERT_TRUE(decode({choice}));
    const auto found = slotsOf(ekDropDownBox);
    ASSERT_EQ(found.size(), 1u);
    const auto display = std::make_unique<TOPDisplay>(&hostPanel);
    const QImage &picture = display->ElementImage(found[0])->Picture();
    // AreaFormat is 0 without items, and the item index is taken modulo that count. The renderer
    // stops there, so not even the BackColor is filled in.
    EXPECT_EQ(coloursOf(picture), std::set<QRgb>{white}) << "no items: the modulo fails before the fill";

    const auto s = static_cast<size_t>(found[0]);
    // One item makes the modulo valid; its text must be in the table before the slot is drawn
    // again.
    table().AreaFormat[s] = 1;
    (*host.model_).TextTable[*orvex::StateTextEntry(found[0], 0, 0)].assign("Auto0000");
    display->RenderSlot(found[0]);
    EXPECT_EQ(picture.pixel(10, 5), red);
    // The element is 80 wide, so 80 - 11 is column 69, within the drop-down button. The arrow's
    // tip is at row 19, and row 24 below it is button face again.
    EXPECT_EQ(picture.pixel(80 - 11, 19), rgb(drawing::SystemColor::DarkShadow3D)) << "arrow tip";
    EXPECT_EQ(picture.pixel(80 - 11, 24), rgb(drawing::SystemColor::ButtonFace));
}

} // namespace
} // namespace screen_window_test
