// The bar, slider and seven-segment renderers in a screen window: their place in the renderer
// table, the bar's hint that spares a redraw, the slider's value from the pass and the
// seven-segment display's transparency.
#include "tests/screen_window/fake_host.h"

#include "screen_model/element_kinds.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "platform/marquee_status.h"
#include "screen_runtime/qr_control/qr_code.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_renderers.h"
#include "screen_runtime/screen_window/element_image.h"
#include "screen_runtime/screen_window/picture_sources.h"
#include "tests/support/project_builder/demo_project.h"
#include "tests/support/project_builder/project_builder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>

namespace {

namespace pb = project_builder;
using namespace screen_model;
using orvex::TOPDisplay;
using screen_window_test::FakeHost;

constexpr uint32_t kBack = 0x00FFFF;
constexpr uint32_t kFore = 0xFF0000;
// The elements of both fixtures below read this word, and the demo project's bar is expected on it
// too.
constexpr uint16_t kValueWord = 11;

QRgb rgb(uint32_t projectColour) { return drawing::DrawingColor(projectColour).rgb(); }

// Decodes a project of one screen and builds a display over it. The elements take their slots in
// the order they are listed: the bar is 0, the slider 1 and the seven-segment display 2.
class GaugeRenderers : public ::testing::Test {
protected:
    GaugeRenderers()
    {
        hostPanel.resize(640, 480);
        pb::Project project;
        project.screens = {pb::Screen{
            .number = 1,
            .title = "One;One",
            .elements = {
                pb::BarElement{.head = {.left = 0, .top = 0, .width = 30, .height = 50, .background = kBack,
                                        .foreground = kFore},
                               .address = kValueWord, .areaFormat = 0x00, .style = 0x0000, .maximum = 100,
                               .minimum = 0},
                pb::SliderElement{.head = {.left = 40, .top = 0, .width = 200, .height = 40, .background = 0,
                                           .foreground = 0x808080},
                                  .thumb = 0x0000FF, .groove = 0x00FF00, .address = kValueWord, .maximum = 100,
                                  .minimum = 0, .orientation = 0, .thumbSize = 20},
                pb::SegmentElement{.box = {.left = 0, .top = 60, .width = 60, .height = 60}, .background = 0x000000,
                                   .unlit = 0x404040, .lit = 0x0000FF, .address = kValueWord,
                                   .digitsAndDecimals = 0x0101, .gap = 2, .thickness = 5, .transparent = 1},
            }}};
        const auto image = pb::LoadedImage(project);
        // A fatal assertion cannot be used in a constructor, so the result is kept and each test
        // asserts it before it touches a slot.
        decodedOk = DecodeScreen(host.model(), image, 1, SettingsFromHeader(image)).has_value();
        // The display comes after decoding because it creates its element images from the decoded
        // table.
        display = std::make_unique<TOPDisplay>(&hostPanel);
    }

    // Returns the live picture rather than a copy, so a test can paint over it and see whether the
    // next render replaces that.
    QImage &picture(int slot) { return display->ElementImage(slot)->Picture(); }

    FakeHost host;
    QWidget hostPanel;
    bool decodedOk = false;
    // Declared last and so destroyed first, while the panel it was built on and the host still
    // exist.
    std::unique_ptr<TOPDisplay> display;
};

// Comparing member function pointers checks the table itself, with no screen or display needed.
TEST(RendererTable, NamesTheBarSliderAndSevenSegmentRenderers)
{
    EXPECT_EQ(orvex::RendererOf(ekVirgate), &TOPDisplay::VirgateRefresh);
    EXPECT_EQ(orvex::RendererOf(ekTrackBar), &TOPDisplay::TrackBarRefresh);
    EXPECT_EQ(orvex::RendererOf(ekDrawLED), &TOPDisplay::DrawLEDRefresh);
}

TEST_F(GaugeRenderers, TheBarRedrawsOnlyWhenItsScaledLengthChanges)
{
    ASSERT_TRUE(decodedOk);
    ASSERT_EQ(host.model().ElementTable.Kind[0], ekVirgate);
    // The bar's renderer reads this word itself, unlike the slider and the seven-segment display,
    // which take their value from Tag.
    host.words().write(0, kValueWord, 40);
    display->RenderSlot(0);
    EXPECT_EQ(display->Controls()[0].Hint, "20");
    // A bar of 20 pixels in a height of 50 starts at row 50 - 20 + 1 = 31; row 30 is still
    // background.
    EXPECT_EQ(picture(0).pixel(15, 31), rgb(kFore));
    EXPECT_EQ(picture(0).pixel(15, 30), rgb(kBack));

    // 41 of 100 is still 20 of 50 pixels: the picture is left as it is.
    picture(0).fill(Qt::magenta);
    host.words().write(0, kValueWord, 41);
    display->RenderSlot(0);
    // Row 40 lies inside the bar, so a redraw would have turned it from magenta to the bar's
    // colour.
    EXPECT_EQ(picture(0).pixel(15, 40), QColor(Qt::magenta).rgb());

    host.words().write(0, kValueWord, 100);
    display->RenderSlot(0);
    EXPECT_EQ(display->Controls()[0].Hint, "50");
    // Row 5 was background at value 40; a full bar of 50 pixels covers it.
    EXPECT_EQ(picture(0).pixel(15, 5), rgb(kFore));
}

TEST_F(GaugeRenderers, TheSliderDrawsItsThumbAtTheValueThePassKept)
{
    ASSERT_TRUE(decodedOk);
    const int slot = 1;
    ASSERT_EQ(host.model().ElementTable.Kind[slot], ekTrackBar);
    // Tag is where a pass leaves the value for the renderer. The test sets it by hand and does not
    // write the register, so a renderer that read the word would not find 100 there.
    display->Controls()[slot].Tag = 100;
    display->RenderSlot(slot);
    // The maximum puts the thumb from 175 to 195.
    EXPECT_EQ(picture(slot).pixel(185, 30), rgb(0x0000FF));
    // The thumb stands here at value 50, so background at this spot shows that Tag was used.
    EXPECT_EQ(picture(slot).pixel(100, 30), rgb(0x808080));
}

TEST_F(GaugeRenderers, TheSevenSegmentDisplayIsTransparentWithItsBackgroundAsKey)
{
    ASSERT_TRUE(decodedOk);
    const int slot = 2;
    ASSERT_EQ(host.model().ElementTable.Kind[slot], ekDrawLED);
    display->Controls()[slot].Tag = 7;
    display->RenderSlot(slot);
    // The image is taken after RenderSlot because its transparency is checked as the renderer
    // leaves it. The key equals the element's background, so only the lit and unlit segments cover
    // what lies behind.
    const orvex::TTntImage &image = *display->ElementImage(slot);
    EXPECT_TRUE(image.Transparent);
    EXPECT_EQ(image.TransparentColor.rgb(), rgb(0x000000));
    // Same box, gap and thickness as in the painting test of these segments: the point fills x 13
    // to 17, y 51 to 55.
    EXPECT_EQ(image.Picture().pixel(15, 53), rgb(0x0000FF));   // the point of ".7"
    EXPECT_EQ(image.Picture().pixel(44, 4), rgb(0x0000FF));    // the top of 7
}

TEST(DemoBar, TheRampOnD11FillsItsShareOfTheBar)
{
    FakeHost host;
    QWidget hostPanel;
    hostPanel.resize(800, 480);
    const auto image = pb::LoadedImage(pb::DemoProject().project);
    ASSERT_TRUE(DecodeScreen(host.model(), image, 1, SettingsFromHeader(image)).has_value());
    const ElementTable &e = host.model().ElementTable;
    // The demo screen's layout may change, so the bar is looked up by kind; the loop stops at the
    // first one it finds.
    int slot = -1;
    for (int s = 0; s < kSlotCount && slot < 0; ++s)
        slot = e.Kind[static_cast<size_t>(s)] == ekVirgate ? s : -1;
    ASSERT_GE(slot, 0);
    const auto s = static_cast<size_t>(slot);
    // Without this check, a bar moved to another word would fail below with a puzzling length
    // instead of a clear reason.
    ASSERT_EQ(e.Address[s], kValueWord);
    TOPDisplay display(&hostPanel);
    // 500 of 0..999 on a bar 300 wide growing right: 150 pixels.
    host.words().write(0, kValueWord, 500);
    display.RenderSlot(slot);
    // 500 * 300 / 999 is 150.15, and the hint keeps the whole pixels.
    EXPECT_EQ(display.Controls()[s].Hint, "150");
    const QImage &picture = display.ElementImage(slot)->Picture();
    // The middle row stays clear of the rim, and columns 100 and 200 lie on either side of the
    // bar's end at 150.
    const int middle = picture.height() / 2;
    EXPECT_EQ(picture.pixel(100, middle), rgb(static_cast<uint32_t>(e.ForeColor[s])));
    EXPECT_EQ(picture.pixel(200, middle), rgb(static_cast<uint32_t>(e.BackColor[s])));
}

} // namespace

namespace {

// The dial renderers behind the same table: the dial's angle cached in the hint, the pointer's
// transparent black ground, the arc gauge's drawn angle in Text1.
class DialRenderers : public ::testing::Test {
protected:
    // The dial takes slot 0 and the pointer slot 1. The colours are crossed on purpose for the
    // checks: the dial's face uses its foreground and the pointer its background, so both come out
    // in kFore.
    DialRenderers()
    {
        hostPanel.resize(640, 480);
        pb::Project project;
        project.screens = {pb::Screen{
            .number = 1,
            .title = "One;One",
            .elements = {
                pb::MeterElement{.head = {.left = 0, .top = 0, .width = 300, .height = 200, .background = kBack,
                                          .foreground = kFore},
                                 .needle = 0x0000FF, .address = kValueWord, .maximum = 100, .minimum = 0,
                                 .majorTicks = 5, .minorTicks = 1, .title = "RPM"},
                pb::HandElement{.head = {.left = 300, .top = 0, .width = 100, .height = 100, .background = kFore,
                                         .foreground = kBack},
                                .address = kValueWord, .maximum = 360, .minimum = 0, .hubAndPen = 0x0105,
                                .tipX = 40},
            }}};
        const auto image = pb::LoadedImage(project);
        decodedOk = DecodeScreen(host.model(), image, 1, SettingsFromHeader(image)).has_value();
        display = std::make_unique<TOPDisplay>(&hostPanel);
    }

    FakeHost host;
    QWidget hostPanel;
    bool decodedOk = false;
    std::unique_ptr<TOPDisplay> display;
};

TEST_F(DialRenderers, DrawOnTheirElementImages)
{
    EXPECT_EQ(orvex::RendererOf(ekMeter), &TOPDisplay::MeterRefresh);
    EXPECT_EQ(orvex::RendererOf(ekHand), &TOPDisplay::HandRefresh);
    // The arc gauge is checked only through the table here, as the fixture's screen has none.
    EXPECT_EQ(orvex::RendererOf(ekFan), &TOPDisplay::FanRefresh);
    ASSERT_TRUE(decodedOk);
    ASSERT_EQ(host.model().ElementTable.Kind[0], ekMeter);
    host.words().write(0, kValueWord, 50);
    display->RenderSlot(0);
    // 50 of 0..100 is half of the sweep from 30 to 150 degrees.
    EXPECT_EQ(display->Controls()[0].Hint, "90");
    const QImage &dial = display->ElementImage(0)->Picture();
    EXPECT_EQ(dial.pixel(20, 20), rgb(kFore)) << "the plain face";

    ASSERT_EQ(host.model().ElementTable.Kind[1], ekHand);
    // The pointer's value comes from Tag, as the slider's does. 90 of 0..360 turns it clockwise by
    // a quarter.
    display->Controls()[1].Tag = 90;
    display->RenderSlot(1);
    orvex::TTntImage *hand = display->ElementImage(1);
    EXPECT_TRUE(hand->Transparent);
    EXPECT_EQ(hand->TransparentColor, Qt::black);
    // The corner is out of the pointer's reach and shows the ground colour, which is also the key.
    EXPECT_EQ(hand->Picture().pixel(2, 2), qRgb(0, 0, 0));
    // The centre is (50, 50) and the tip lies 40 pixels below it, so y 80 is on the pointer.
    EXPECT_NE(hand->Picture().pixel(50, 80), qRgb(0, 0, 0)) << "the pointer turned down";
}

} // namespace

namespace {

// The value counts from 0: 0 is the first entry, 2 the third, and a value past the end takes the
// last entry. The picture's place is the box moved by the signed offset in its register.
TEST(ShapeRenderers, PictureByValueShowsTheEntryOfTheValueAndMoves)
{
    EXPECT_EQ(orvex::RendererOf(ekBmp), &TOPDisplay::BmpRefresh);
    EXPECT_EQ(orvex::RendererOf(ekConduit), &TOPDisplay::DrawPicture20Refresh);
    EXPECT_EQ(orvex::RendererOf(ekEllipse), &TOPDisplay::DrawPicture25Refresh);
    EXPECT_EQ(orvex::RendererOf(ekGrid), &TOPDisplay::GridRefresh);

    FakeHost host;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::array<Qt::GlobalColor, 3> colours{Qt::red, Qt::green, Qt::blue};
    for (int n = 0; n < 3; ++n) {
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(colours[static_cast<size_t>(n)]);
        // The element's picture numbers become file names, 1 to "1.Bmp". The format is named
        // explicitly, so saving does not depend on how Qt reads the unusual spelling of the
        // suffix.
        ASSERT_TRUE(picture.save(folder.filePath(QString::number(n + 1) + ".Bmp"), "BMP"));
    }
    // The folder and both registers are set before the display exists, so that whatever it draws
    // at creation already finds them.
    host.runFolder_ = folder.path();
    host.words().write(0, kValueWord, 7);
    // 0xFFFB is -5 as a signed 16-bit number. Read as unsigned it would push the picture 65531
    // pixels to the right.
    host.words().write(0, 30, 0xFFFB);   // five to the left
    pb::Project project;
    project.screens = {pb::Screen{
        .number = 1,
        .title = "One;One",
        .elements = {pb::PictureElement{.box = {.left = 100, .top = 40, .width = 20, .height = 20},
                                        .options = 4, .xRegister = 30, .address = kValueWord,
                                        .pictures = {1, 2, 3}}}}};
    const auto image = pb::LoadedImage(project);
    ASSERT_TRUE(DecodeScreen(host.model(), image, 1, SettingsFromHeader(image)).has_value());
    QWidget hostPanel;
    hostPanel.resize(640, 480);
    TOPDisplay display(&hostPanel);
    ASSERT_EQ(host.model().ElementTable.Kind[0], ekBmp);
    display.RenderSlot(0);
    orvex::TTntImage *shown = display.ElementImage(0);
    EXPECT_EQ(shown->Picture().pixel(10, 10), qRgb(0, 0, 255)) << "value 7 of three pictures shows the third";
    // 100 - 5 = 95 across; with no register given for y, the top stays at 40.
    EXPECT_EQ(shown->pos(), QPoint(95, 40));
}

// A BMP header that claims width x height and brings no pixels: the size is known before
// anything would be decoded.
QByteArray bmpHeaderOnly(int32_t width, int32_t height)
{
    // 14 bytes of file header and 40 of info header. Fields that are not set below stay 0, among
    // them the compression, where 0 means plain pixels.
    QByteArray b(54, '\0');
    // BMP numbers are little-endian, so the lowest byte goes first: 5000 = 0x1388 is written as 88
    // 13 00 00.
    const auto put32 = [&b](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    // BMP rows are padded to four bytes, which this sum leaves out. It is exact for a width of
    // 5000, where a row has 15000 bytes, and the total of 75000054 still fits 32 bits.
    put32(2, 54 + static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 3); // file size it claims
    put32(10, 54);                                                                   // pixels start
    put32(14, 40);                                                                   // info header size
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    b[26] = 1;                                                                       // planes
    b[28] = 24;                                                                      // bits per pixel
    return b;
}

// Twenty toggling 5000 x 5000 pictures kept a processor busy decoding them at every change: an
// element keeps what it decoded, and a picture too large to show gets the placeholder and one event.
TEST(ShapeRenderers, PictureByValueKeepsWhatItDecodedAndRefusesAHugePictureOnce)
{
    FakeHost host;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder.filePath("1.Bmp"), "BMP"));
    {
        // The inner block closes the file at its end, so the header has reached the disk before it
        // is loaded.
        QFile huge(folder.filePath("2.Bmp"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_EQ(huge.write(bmpHeaderOnly(5000, 5000)), 54);
    }
    QSize claimed;
    // The loader returns a null image for the refused picture but still fills in the size, which
    // is how a caller can tell "too large" from "not there".
    EXPECT_TRUE(orvex::LoadRunFolderPicture(folder.path(), "2.Bmp", &claimed).isNull());
    EXPECT_EQ(claimed, QSize(5000, 5000)) << "known from the header alone";
    // Yellow is neither the first picture's colour nor a likely default, so seeing it proves the
    // placeholder was drawn.
    host.placeholder_ = QImage(20, 20, QImage::Format_RGB32);
    host.placeholder_.fill(Qt::yellow);
    host.runFolder_ = folder.path();
    pb::Project project;
    project.screens = {pb::Screen{
        .number = 1,
        .title = "One;One",
        .elements = {pb::PictureElement{.box = {.left = 0, .top = 0, .width = 20, .height = 20},
                                        .options = 4, .address = kValueWord, .pictures = {1, 2}}}}};
    const auto image = pb::LoadedImage(project);
    ASSERT_TRUE(DecodeScreen(host.model(), image, 1, SettingsFromHeader(image)).has_value());
    QWidget hostPanel;
    hostPanel.resize(640, 480);
    TOPDisplay display(&hostPanel);
    // Runs one change of the value from the register to the screen and returns the colour in the
    // middle of the picture.
    const auto shownAt = [&](uint16_t value) {
        host.words().write(0, kValueWord, value);
        display.RenderSlot(0);
        return display.ElementImage(0)->Picture().pixel(10, 10);
    };
    // This first render has to come before the file is removed: it is what brings the picture into
    // memory.
    EXPECT_EQ(shownAt(0), qRgb(255, 0, 0));
    // With the file gone, red can only come from what the element kept.
    ASSERT_TRUE(QFile::remove(folder.filePath("1.Bmp")));
    // Going back and forth makes the huge picture the current one five times, so an event for each
    // change would be counted as 5 below.
    for (int toggle = 0; toggle < 5; ++toggle) {
        EXPECT_EQ(shownAt(1), qRgb(255, 255, 0)) << "the huge picture shows the placeholder";
        EXPECT_EQ(shownAt(0), qRgb(255, 0, 0)) << "the first picture is not read from the disk again";
    }
    // Counts by the wording, so an event about something else does not disturb the result.
    int told = 0;
    for (const QString &event : host.events_)
        told += event.contains("too large") ? 1 : 0;
    EXPECT_EQ(told, 1) << "one event for the huge picture";
}

} // namespace

namespace {

// A text of length copies of letter in the words from word on, two letters a word, the rest of
// the words of the element's field emptied.
void writeLetters(registers::WordImage &words, uint16_t word, int fieldWords, int length, char letter)
{
    // letter * 257 puts the letter into both bytes of a word: 'a' is 0x61 and gives 0x6161.
    // Clearing the remaining words keeps the end of a longer, earlier text from showing behind a
    // shorter one.
    for (int w = 0; w < fieldWords; ++w)
        words.write(0, word + w, 2 * w < length ? static_cast<uint16_t>(letter * 257) : 0);
    // With an odd length the loop has put two letters into the last word. It is rewritten with the
    // letter in the low byte alone, which is read first: 79 letters fill words 0 to 38, and word
    // 39 holds one.
    if (length % 2 != 0)
        words.write(0, word + length / 2, static_cast<uint16_t>(letter));
}

// The marquee and the QR code get controls of their own, set up once at creation; the alarm
// line scrolls the active alarms' texts on its element image.
TEST(LineRenderers, MarqueeQRCodeAndAlarmLine)
{
    FakeHost host;
    // The first number of an alarm is the key its text is found by in the list below.
    host.alarms_ = {{3, 8, 0, 0}, {7, 9, 0, 0}};
    host.alarmTexts_ = {{3, QStringLiteral("three")}, {7, QStringLiteral("seven")}};
    pb::Project project;
    project.screens = {pb::Screen{
        .number = 1,
        .title = "One;One",
        .elements = {
            pb::MarqueeElement{.head = {.left = 0, .top = 0, .width = 200, .height = 20, .background = kBack},
                               .style = 0x0010, .delay = 5, .step = 3, .texts = {"Line one", "Zeile"}},
            pb::QRCodeElement{.box = {.left = 0, .top = 100, .width = 60, .height = 60}, .moduleSize = 4},
            pb::AlarmLineElement{.head = {.left = 0, .top = 40, .width = 200, .height = 20, .background = kBack,
                                          .foreground = kFore}},
        }}};
    const auto image = pb::LoadedImage(project);
    ASSERT_TRUE(DecodeScreen(host.model(), image, 1, SettingsFromHeader(image)).has_value());
    QWidget hostPanel;
    hostPanel.resize(640, 480);
    TOPDisplay display(&hostPanel);
    const screen_model::ElementTable &e = host.model().ElementTable;
    // Slots are looked up by kind rather than taken from the order of the list. -1 marks a kind
    // that was not found and is caught by the asserts, before it could be used as an index.
    int marqueeSlot = -1, qrSlot = -1, lineSlot = -1;
    for (int s = 0; s < kSlotCount; ++s) {
        if (e.Kind[static_cast<size_t>(s)] == ekGallopLamp) marqueeSlot = s;
        if (e.Kind[static_cast<size_t>(s)] == ekQRCode) qrSlot = s;
        if (e.Kind[static_cast<size_t>(s)] == ekAlarmMessage) lineSlot = s;
    }
    ASSERT_GE(marqueeSlot, 0);
    ASSERT_GE(qrSlot, 0);
    ASSERT_GE(lineSlot, 0);

    // qobject_cast gives null when the slot holds a control of another class, so the assert checks
    // the type as well as the existence.
    auto *marquee = qobject_cast<platform::TRzMarqueeStatus *>(display.ElementControl(marqueeSlot));
    ASSERT_NE(marquee, nullptr);
    EXPECT_EQ(marquee->Caption(), QStringLiteral("Line one"));
    EXPECT_EQ(marquee->ScrollType(), platform::TRzScrollType::stNone);
    // The element's delay of 5 reaches the control multiplied by ten.
    EXPECT_EQ(marquee->ScrollDelay(), 50);
    const int left = marquee->CaptionLeft();
    // Step is called directly, so the test neither waits for a timer nor depends on one.
    marquee->Step();
    EXPECT_EQ(marquee->CaptionLeft(), left) << "scroll type none shows the caption without scrolling";

    auto *qr = qobject_cast<orvex::TQRCode *>(display.ElementControl(qrSlot));
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->Version(), 3);
    // Version 3 has 29 modules and 8 of quiet zone, 37 in all. Two pixels each would need 74, more
    // than the 60 there are.
    EXPECT_EQ(qr->Pxmag(), 1) << "the element's 4-pixel modules, fitted into its 60 x 60 pixels";

    display.RenderSlot(lineSlot);
    // Param4 holds the text's offset as a 16-bit pattern, so it has to be cast before comparing:
    // with a step of 3, two steps left are stored as 0xFFFA and read back as -6.
    EXPECT_EQ(static_cast<int16_t>(e.Param4[static_cast<size_t>(lineSlot)]), -2 * e.Param2[static_cast<size_t>(lineSlot)])
        << "an active alarm moves the text one step to the left at creation and one more here";
    const QImage &line = display.ElementImage(lineSlot)->Picture();
    // Where the letters fall depends on the font, so the whole picture is searched for a single
    // pixel in the text colour. Both loops stop at the first hit.
    bool textDrawn = false;
    for (int x = 0; x < line.width() && !textDrawn; ++x)
        for (int y = 0; y < line.height() && !textDrawn; ++y)
            textDrawn = line.pixel(x, y) == rgb(kFore);
    EXPECT_TRUE(textDrawn);
}

// A screen window over one screen of these elements, in a 640 x 480 panel.
struct OneScreen {
    // The elements take slots from 0 in list order. Decoding comes before the display, which
    // creates its controls from the decoded table. The result is kept in decoded because a
    // constructor cannot hold a fatal assertion.
    explicit OneScreen(std::vector<pb::Element> elements)
    {
        pb::Project project;
        project.screens = {pb::Screen{.number = 1, .title = "One;One", .elements = std::move(elements)}};
        const auto image = pb::LoadedImage(project);
        decoded = DecodeScreen(host.model(), image, 1, SettingsFromHeader(image)).has_value();
        hostPanel.resize(640, 480);
        display = std::make_unique<TOPDisplay>(&hostPanel);
    }

    FakeHost host;
    QWidget hostPanel;
    bool decoded = false;
    // Destroyed before the panel and the host, as it is declared after them.
    std::unique_ptr<TOPDisplay> display;
};

// A QR element keeps its version 3 while its text fits it, takes the smallest larger version when
// the text outgrows it, and says so once when no version holds the text.
TEST(LineRenderers, QRCodeTakesTheSmallestVersionThatHoldsItsText)
{
    constexpr uint16_t kTextWord = 20;
    // 200 characters are 100 words, the same count that the text lambda clears and fills on each
    // call.
    OneScreen screen({pb::QRCodeElement{.box = {.left = 0, .top = 0, .width = 60, .height = 60},
                                        .address = kTextWord, .moduleSize = 2, .length = 200}});
    ASSERT_TRUE(screen.decoded);
    FakeHost &host = screen.host;
    TOPDisplay &display = *screen.display;
    auto *qr = qobject_cast<orvex::TQRCode *>(display.ElementControl(0));
    ASSERT_NE(qr, nullptr);
    // Lower-case letters are bytes: version 3 holds 53 of them at level L, 4 holds 78, 5 holds 106.
    const auto text = [&](int length, char letter) {
        // The registers are written first, then Timer1Timer runs one pass, in which the element
        // picks up its text.
        writeLetters(host.words(), kTextWord, 100, length, letter);
        display.Timer1Timer();
    };
    struct Step {
        const char *name;
        int length;
        char letter;
        int version;
    } steps[] = {
        {"a text that fits version 3", 40, 'a', 3},
        {"a text that outgrows it", 100, 'b', 5},
        {"just past version 4", 79, 'c', 5},
        {"a short text again", 10, 'd', 3},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        text(step.length, step.letter);
        // Checks that the whole text arrived before judging the version; a text cut short could
        // fit a smaller version and hide the cause.
        ASSERT_EQ(qr->Code().size(), step.length);
        EXPECT_TRUE(qr->SymbolDisped());
        // 100 and 79 both exceed the 78 of version 4 and take 5. The last step, with 10 letters,
        // shows that the version also goes back down to 3 and does not stay at the largest one
        // used.
        EXPECT_EQ(qr->Version(), step.version);
    }
    // Growing and shrinking are normal, so neither is reported to the operator.
    EXPECT_TRUE(host.events_.empty());

    // Letters in a numeric-only symbol fit no version: nothing is drawn, and the operator reads why.
    qr->setEmode(0);
    // The mode alone does not bring the failure about here; a new text is written so that the next
    // pass encodes again.
    text(12, 'e');
    EXPECT_FALSE(qr->SymbolDisped());
    EXPECT_TRUE(qr->picture().isNull()) << "no symbol of an earlier text stays";
    ASSERT_EQ(host.events_.size(), 1u);
    EXPECT_TRUE(host.events_[0].contains(QStringLiteral("slot 0"))) << host.events_[0].toStdString();
    // Another text that fails as well: the pass tries again, but the state "cannot show" was
    // already reported.
    text(14, 'f');
    EXPECT_EQ(host.events_.size(), 1u) << "one event while the element cannot show its text";
}

// A symbol that grows with its text keeps to the element's box: the modules get smaller, down to
// one pixel; past that nothing is drawn, said once.
TEST(LineRenderers, QRCodeModulesShrinkUntilTheSymbolFitsItsElement)
{
    // The lambda below clears 128 words from the start of a field. The first field reaches word
    // 147, so the second one at 300 is not touched by it.
    constexpr uint16_t kBigText = 20;
    constexpr uint16_t kSmallText = 300;
    // 255 letters in 120 pixels lead to the smallest module that still fits, while the 40 pixel
    // box with 1-pixel modules cannot shrink any further.
    OneScreen screen({pb::QRCodeElement{.box = {.left = 0, .top = 0, .width = 120, .height = 120},
                                        .address = kBigText, .moduleSize = 3, .length = 255},
                      pb::QRCodeElement{.box = {.left = 200, .top = 0, .width = 40, .height = 40},
                                        .address = kSmallText, .moduleSize = 1, .length = 200}});
    ASSERT_TRUE(screen.decoded);
    FakeHost &host = screen.host;
    TOPDisplay &display = *screen.display;
    auto *big = qobject_cast<orvex::TQRCode *>(display.ElementControl(0));
    auto *small = qobject_cast<orvex::TQRCode *>(display.ElementControl(1));
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    const auto text = [&](uint16_t word, int length, char letter) {
        writeLetters(host.words(), word, 128, length, letter);
        display.Timer1Timer();
    };
    // A side is (modules + 8 of quiet zone) x pixels: version 3 is 29 modules, 5 is 37, 10 is 57.
    struct Step {
        const char *name;
        int length;
        char letter;
        int version;
        int pixels;
    } steps[] = {
        {"version 3 in 3-pixel modules, 111 pixels", 40, 'a', 3, 3},
        {"version 5 in 2-pixel modules, 90 pixels rather than 135", 100, 'b', 5, 2},
        {"a short text takes the element's module size again", 10, 'd', 3, 3},
        {"version 10 in 1-pixel modules, 65 pixels", 255, 'f', 10, 1},
    };
    // The expected module size is the element's own 3 or, if smaller, the whole pixels that fit:
    // 120 / 37 gives 3, 120 / 45 gives 2 and 120 / 65 gives 1.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        text(kBigText, step.length, step.letter);
        EXPECT_TRUE(big->SymbolDisped());
        EXPECT_EQ(big->Version(), step.version);
        // The third step matters most here: after version 5 had shrunk to 2 pixels, the short text
        // has to get 3 again, so the reduced size must not replace the element's setting.
        EXPECT_EQ(big->Pxmag(), step.pixels);
        // The control's own size is checked, not just the module size, because it is the control
        // that could cover its neighbours.
        EXPECT_LE(big->width(), 120);
        EXPECT_LE(big->height(), 120);
    }

    // Version 3 at one pixel a module is 37 pixels and fits into 40, which gives the failing texts
    // a drawn symbol to remove.
    text(kSmallText, 10, 'g');
    ASSERT_TRUE(small->SymbolDisped());
    EXPECT_TRUE(host.events_.empty());
    // Version 5 at one pixel a module is 45 pixels: more than the 40 of the element.
    for (const char letter : {'h', 'i'}) {
        text(kSmallText, 100, letter);
        EXPECT_FALSE(small->SymbolDisped());
        EXPECT_TRUE(small->picture().isNull()) << "no symbol over the neighbours";
        // The control must not keep or take the 45 pixels of the symbol that was refused.
        EXPECT_LE(small->width(), 40);
    }
    // Two different texts have failed by now, so the count shows that the event belongs to the
    // change from shown to not shown and not to each text.
    ASSERT_EQ(host.events_.size(), 1u) << "one event while the element cannot show its text";
    EXPECT_TRUE(host.events_[0].contains(QStringLiteral("40 x 40"))) << host.events_[0].toStdString();
    // A symbol that fits ends the failing state, so the next failure counts as a new one.
    text(kSmallText, 10, 'j');
    EXPECT_TRUE(small->SymbolDisped());
    text(kSmallText, 100, 'k');
    EXPECT_EQ(host.events_.size(), 2u) << "a text that no longer fits after one that did is said again";
}

} // namespace

namespace {

// A 60 x 60 QR element with 4-pixel modules drew a 148 x 148 symbol over its neighbours until its
// first text came, and again once its text was cleared: it keeps to its box from its creation on.
TEST(LineRenderers, QRCodeKeepsToItsBoxFromItsCreationAndAfterItsTextIsCleared)
{
    // Both elements read the same text, so one write changes both and only their boxes make the
    // difference.
    constexpr uint16_t kTextWord = 20;
    OneScreen screen({pb::QRCodeElement{.box = {.left = 10, .top = 20, .width = 60, .height = 60},
                                        .address = kTextWord, .moduleSize = 4, .length = 100},
                      pb::QRCodeElement{.box = {.left = 200, .top = 20, .width = 100, .height = 100},
                                        .address = kTextWord, .moduleSize = 4, .length = 100}});
    ASSERT_TRUE(screen.decoded);
    FakeHost &host = screen.host;
    TOPDisplay &display = *screen.display;
    auto *small = qobject_cast<orvex::TQRCode *>(display.ElementControl(0));
    auto *large = qobject_cast<orvex::TQRCode *>(display.ElementControl(1));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    // Checks position and size together in the panel's coordinates: a symbol of the right size at
    // the wrong place would fail too.
    const auto keepsToItsBox = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(QRect(10, 20, 60, 60).contains(small->geometry())) << small->width() << " x " << small->height();
        EXPECT_TRUE(QRect(200, 20, 100, 100).contains(large->geometry())) << large->width() << " x " << large->height();
        // A version 3 side is 37 modules with its quiet zone: 1 pixel a module in 60, 2 in 100.
        if (small->SymbolDisped()) {
            EXPECT_EQ(small->Pxmag(), 1);
        }
        if (large->SymbolDisped()) {
            EXPECT_EQ(large->Pxmag(), 2);
        }
    };
    // Before any pass has run, so this sees only what creating the controls has done.
    keepsToItsBox("at creation");
    // The registers have not been written yet: the pass meets an empty text.
    display.Timer1Timer();
    keepsToItsBox("after the first pass with no text");
    // 90 letters are past the 78 of version 4, so both symbols grow to version 5.
    writeLetters(host.words(), kTextWord, 50, 90, 'a');
    display.Timer1Timer();
    EXPECT_EQ(large->Version(), 5);
    EXPECT_EQ(large->Pxmag(), 2) << "version 5 is 45 modules: 2 pixels each in 100";
    // Back to version 3, so that clearing the text below starts from a small symbol that is on
    // show.
    writeLetters(host.words(), kTextWord, 50, 5, 'b');
    display.Timer1Timer();
    // keepsToItsBox compares the module size only while a symbol is shown. This assert makes sure
    // that the comparison really happens for the small element in the next call.
    ASSERT_TRUE(small->SymbolDisped());
    keepsToItsBox("with a short text");
    // Length 0 writes zeros into all 50 words of the field; the letter is not used.
    writeLetters(host.words(), kTextWord, 50, 0, 'c');
    display.Timer1Timer();
    // Confirms that the pass took over the empty text, so the last check looks at the cleared
    // state and not at the symbol before it.
    EXPECT_TRUE(small->Code().isEmpty());
    keepsToItsBox("after the text is cleared");
}

} // namespace
