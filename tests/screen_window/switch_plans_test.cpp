// What the lamp, key and switch kinds draw, read from their plans without a window: lamp states
// and cells, captions and picture numbers by project language, the multi-state rule, failures.
#include "screen_model/element_kinds.h"
#include "screen_model/element_table.h"
#include "screen_model/text_table.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/screen_window/switch_plans.h"
#include "screen_runtime/screen_window/text_plans.h"
#include "shell/project/project_header.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace screen_model;
using orvex::TextSetting;

// The slot for elements that keep their texts in their own columns.
constexpr size_t kSlot = 3;
constexpr size_t kListSlot = 140;     // a list slot: its items are in the text table
constexpr uint16_t kFont3 = 0x0300;   // characters 6 wide, 12 high with table start 6
constexpr uint32_t kRed = 0x0000FF;   // 0x00BBGGRR
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
// In this byte order the value is red plus green, that is yellow. It differs from the slot
// colours, so a background taken from the header cannot pass for BackColor or ForeColor.
constexpr uint32_t kHot = 0x00FFFF;

// Converts the stored byte order to a QColor, the type in which the plans report their colours.
QColor colour(uint32_t bgr) { return drawing::DrawingColor(bgr); }
// Gives a marker string for a missing text, so a failed look-up can be compared and printed like
// any other result without dereferencing an empty optional.
QString textOf(const std::optional<orvex::ElementText> &t) { return t ? t->text : QStringLiteral("<none>"); }

// GoogleTest builds a new fixture for each test, so columns changed in one test do not reach the
// next. Within a test they do persist from step to step, and several tests rely on that.
class SwitchPlans : public ::testing::Test {
protected:
    SwitchPlans()
    {
        // The character size stated for kFont3 holds with this table start; the origins expected
        // in the tests are computed from 6 x 12 characters.
        header.fontTableStart = 6;
        header.hotColor = kHot;
        // Both slots get the same style, size and colours. The alignment bits (0x0030) and frame
        // mode bits (0xF000) start at zero, and tests add them with OR so that the font bits stay
        // in place.
        for (size_t s : {kSlot, kListSlot}) {
            e.Style[s] = kFont3;
            e.Width[s] = 100;
            e.Height[s] = 30;
            e.BackColor[s] = static_cast<int32_t>(kRed);
            e.ForeColor[s] = static_cast<int32_t>(kBlue);
        }
    }

    TextSetting setting(int language = 0) const
    {
        // The size must match the Width and Height set in the constructor, as the aligned origins
        // are worked out for 100 x 30. fontOptimised is read at the moment of the call, so a test
        // has to change it first.
        return TextSetting{header, language, fontOptimised, QColor(Qt::black), 100, 30};
    }
    // Items of project language 1 (language 0) and 2 (1) of the list slot.
    void items(int language, const std::vector<std::string> &texts)
    {
        // Writes items from index 0 upwards and leaves later ones as they were. The result of
        // StateTextEntry is dereferenced unchecked, so the language and the item number must be
        // ones the table has.
        for (size_t i = 0; i < texts.size(); ++i)
            (*table)[*orvex::StateTextEntry(static_cast<int>(kListSlot), language, static_cast<int>(i))].assign(texts[i]);
    }

    project::ProjectHeader header{};
    bool fontOptimised = true;
    // elements has to be declared before e, because members are initialised in declaration order
    // and e binds to the object it owns.
    std::unique_ptr<ElementTable> elements = std::make_unique<ElementTable>();
    ElementTable &e = *elements;
    std::unique_ptr<TextTable> table = std::make_unique<TextTable>();
    QStringList memo{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four"),
                     QStringLiteral("five")};
};

// inverted goes to Opt2, and lit lists the lamps from left to right, starting with bit 0 of the
// tag.
struct RowCase {
    const char *name;
    uint8_t inverted;
    int32_t tag;
    std::vector<bool> lit;
};

TEST_F(SwitchPlans, RowLampLightsTheBitsOfItsTagInvertedByOpt2)
{
    // The low digit picks the shape and the high digit is the lamp count less one: 0x32 gives 3 +
    // 1 = 4 ellipses, and 0xF3 further down gives 15 + 1 = 16 rectangles.
    e.Param5[kSlot] = 0x32;   // a row of 4 ellipses
    e.Param4[kSlot] = 4;      // gap
    // Tag 5 is binary 0101, so bits 0 and 2 light lamps 1 and 3. Inverted it becomes 1010, which
    // lights lamps 2 and 4.
    const RowCase cases[] = {
        {"tag 5 lights lamps 1 and 3", 0, 5, {true, false, true, false}},
        {"inverted, tag 5 lights lamps 2 and 4", 1, 5, {false, true, false, true}},
        {"inverted, tag 0 lights all", 1, 0, {true, true, true, true}},
        {"bit 3 alone", 0, 8, {false, false, false, true}},
    };
    for (const RowCase &c : cases) {
        e.Opt2[kSlot] = c.inverted;
        const orvex::LampDrawing d = orvex::LampPlan(e, kSlot, c.tag, header);
        // ASSERT stops the test here, since the loop below indexes four cells and would read past
        // a shorter list.
        ASSERT_EQ(d.cells.size(), 4u) << c.name;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(d.cells[i].on, c.lit[i]) << c.name << ", lamp " << i;
    }
    // Opt2 is 0 again after the last case, so tag 1 lights the first lamp alone. That gives one
    // lit and one dark cell for the colour checks.
    const orvex::LampDrawing d = orvex::LampPlan(e, kSlot, 1, header);
    EXPECT_EQ(d.shape, orvex::LampShape::Ellipse);
    // (100 - 3 x 4) div 4 = 22 wide, every 26 pixels.
    EXPECT_EQ(d.cells[0].rect, QRect(0, 0, 22, 30));
    // The fourth lamp starts at 3 x 26 = 78 and ends exactly at the element's width of 100.
    EXPECT_EQ(d.cells[3].rect, QRect(78, 0, 22, 30));
    EXPECT_EQ(d.cells[0].pen, colour(kRed)) << "on: pen BackColor";
    EXPECT_EQ(d.cells[0].brush, colour(kBlue)) << "on: brush ForeColor";
    EXPECT_EQ(d.cells[1].pen, colour(kBlue)) << "off: pen ForeColor";
    EXPECT_EQ(d.cells[1].brush, colour(kRed)) << "off: brush BackColor";

    e.Param5[kSlot] = 0xF3;   // 16 rectangles with gaps wider than the element
    // The gap must be read as unsigned. The width is (100 - 15 x 60000) div 16, well below zero;
    // read as a signed 16-bit number the gap would be -5536 and the width would come out positive.
    e.Param4[kSlot] = 60000;
    const orvex::LampDrawing narrow = orvex::LampPlan(e, kSlot, 1, header);
    EXPECT_EQ(narrow.shape, orvex::LampShape::Rectangle);
    EXPECT_EQ(narrow.cells.size(), 16u);
    // The plan passes the negative width on and keeps all 16 cells; it is DrawLamp that skips such
    // a lamp.
    EXPECT_LT(narrow.cells[0].rect.width(), 0) << "nothing to draw, nothing divided by zero";
}

struct SingleCase {
    const char *name;
    uint8_t inverted;
    int32_t tag;
    bool on;
};

TEST_F(SwitchPlans, SingleLampIsOnByTagAndOpt2)
{
    // Tag 32768 has bit 0 clear and must still light the lamp, so testing the lowest bit alone
    // would not be enough.
    const SingleCase cases[] = {
        {"bit set", 0, 1, true},
        {"word bit 15 set", 0, 32768, true},
        {"bit clear", 0, 0, false},
        {"inverted lamp on while its bit is 0", 1, 0, true},
        {"inverted lamp off while its bit is 1", 1, 1, false},
    };
    for (const SingleCase &c : cases) {
        // Shapes 0 and 1 both give a single cell over the whole element, and the shape must not
        // change the on rule.
        for (uint8_t shape : {0, 1}) {
            e.Param5[kSlot] = shape;
            e.Opt2[kSlot] = c.inverted;
            const orvex::LampDrawing d = orvex::LampPlan(e, kSlot, c.tag, header);
            ASSERT_EQ(d.cells.size(), 1u) << c.name;
            EXPECT_EQ(d.cells[0].on, c.on) << c.name << ", shape " << int(shape);
            EXPECT_EQ(d.cells[0].rect, QRect(0, 0, 100, 30)) << c.name;
        }
    }
    // For these shape numbers the plan returns an empty cell list, so code that reads cells.at(0)
    // must check the shape or the list first.
    for (uint8_t shape : {6, 7}) {
        e.Param5[kSlot] = shape;
        const orvex::LampDrawing d = orvex::LampPlan(e, kSlot, 1, header);
        EXPECT_EQ(d.shape, orvex::LampShape::None);
        EXPECT_TRUE(d.cells.empty());
    }
}

TEST_F(SwitchPlans, TextLampSwitchesTextAndColoursWithItsBit)
{
    e.Param5[kSlot] = 4;
    // A text lamp takes its font index from Flags, not from the font bits in Style.
    e.Flags[kSlot] = 3;   // font index 3: 12 high
    e.Text1[kSlot].assign("STOP");
    e.Text2[kSlot].assign("RUN");
    // Tag 0 selects Text1 and the off colours: pen ForeColor, brush BackColor. The text is drawn
    // in the pen colour on the brush colour, hence blue on red.
    orvex::LampDrawing d = orvex::LampPlan(e, kSlot, 0, header);
    EXPECT_EQ(d.shape, orvex::LampShape::Text);
    ASSERT_TRUE(d.text);
    EXPECT_EQ(d.text->text.text, QStringLiteral("STOP"));
    EXPECT_EQ(d.text->origin, QPoint(2, (30 - 12) / 2));
    EXPECT_EQ(d.text->colour, colour(kBlue)) << "the text takes the pen colour";
    EXPECT_EQ(d.cells.at(0).brush, colour(kRed));
    EXPECT_EQ(d.fontIndex, 3);

    // With the bit set the two colours change places along with the text, giving red on blue.
    d = orvex::LampPlan(e, kSlot, 1, header);
    EXPECT_EQ(d.text->text.text, QStringLiteral("RUN"));
    EXPECT_EQ(d.text->colour, colour(kRed));
    EXPECT_EQ(d.text->background, colour(kBlue));

    // An index outside the font tables is replaced by 14 instead of being used for a look-up.
    e.Flags[kSlot] = 999;
    EXPECT_EQ(orvex::LampPlan(e, kSlot, 1, header).fontIndex, 14) << "a font index past the tables";
}

TEST_F(SwitchPlans, PictureLampNamesThePictureOfItsText)
{
    // The whole text has to be a number. Trailing letters, a leading space, an empty text and a
    // value too large for 32 bits all give 6, while zero and negative numbers pass through
    // unchanged.
    const std::pair<const char *, int64_t> cases[] = {
        {"12", 12}, {"0", 0}, {"-3", -3}, {"", 6}, {"1a", 6}, {"lamp", 6}, {" 7", 6}, {"99999999999", 6},
    };
    for (const auto &[text, number] : cases)
        EXPECT_EQ(orvex::LampPictureNumber(text), number) << '"' << text << '"';
    // Shape 5 reads the number from Text1 when off and from Text2 when on, so "on" takes the
    // fallback while "21" is used as it stands.
    e.Param5[kSlot] = 5;
    e.Text1[kSlot].assign("21");
    e.Text2[kSlot].assign("on");
    EXPECT_EQ(orvex::LampPlan(e, kSlot, 0, header).picture, 21);
    EXPECT_EQ(orvex::LampPlan(e, kSlot, 1, header).picture, 6) << "a text that is not a number shows picture 6";
}

// language counts from 0, so 2 stands for project language 3. The two line numbers are separate
// columns, and a case sets both although its language reads at most one of them.
struct KeyTextCase {
    const char *name;
    int language;
    uint16_t address;   // line of Language3
    uint16_t param3;    // line of Language4
    QString text;       // <none>: the look-up failed
    QPoint origin;
};

TEST_F(SwitchPlans, FunctionKeyTextByLanguageWithAlignment)
{
    e.Style[kSlot] = kFont3 | 0x0020;   // right
    e.Text1[kSlot].assign("Go");
    e.Text2[kSlot].assign("Start");
    // Right alignment puts the text at x = 100 - width - 3, with 6 pixels per character: "Go" is
    // 12 wide and starts at 85, "Start" is 30 wide and starts at 67. Vertically (30 - 12) / 2
    // gives 9.
    const KeyTextCase cases[] = {
        {"language 1: Text1, right-aligned", 0, 0, 0, QStringLiteral("Go"), {100 - 12 - 3, 9}},
        {"language 2: Text2", 1, 0, 0, QStringLiteral("Start"), {100 - 30 - 3, 9}},
        {"language 3: line Address, right-aligned as the others", 2, 3, 0, QStringLiteral("three"), {100 - 30 - 3, 9}},
        {"language 4: line Param3, right-aligned", 3, 0, 5, QStringLiteral("five"), {100 - 24 - 3, 9}},
        {"language 3, line 0 fails", 2, 0, 0, QStringLiteral("<none>"), {}},
        {"language 4, past the last line fails", 3, 0, 6, QStringLiteral("<none>"), {}},
    };
    for (const KeyTextCase &c : cases) {
        e.Address[kSlot] = c.address;
        e.Param3[kSlot] = c.param3;
        const orvex::FunKeyDrawing d = orvex::FunKeyPlan(e, kSlot, setting(c.language), memo);
        EXPECT_EQ(textOf(d.base.text), c.text) << c.name;
        // A missing memo line has to set failed as well as leave the text empty, because
        // DrawFunKey reads that flag to stop after the background.
        EXPECT_EQ(d.base.failed, c.text == QStringLiteral("<none>")) << c.name;
        // The failing cases have no text and therefore no meaningful origin to compare.
        if (d.base.text) {
            EXPECT_EQ(d.base.origin, c.origin) << c.name;
        }
    }
}

TEST_F(SwitchPlans, FunctionKeyFrameModesPictureAndTransparency)
{
    // Has to come before the first setting() call. With optimisation off a plain face is thinned,
    // and the gradient key below is the exception.
    fontOptimised = false;
    e.Text1[kSlot].assign("K");
    // Frame mode 3 stands for two things at once, the gradient face and the raised rim.
    e.Style[kSlot] = kFont3 | 0x3000;
    orvex::FunKeyDrawing d = orvex::FunKeyPlan(e, kSlot, setting(), memo);
    EXPECT_TRUE(d.gradient);
    EXPECT_TRUE(d.raisedRim);
    EXPECT_FALSE(d.base.sunkenRim);
    EXPECT_FALSE(d.base.thin) << "the gradient face is not thinned";
    EXPECT_FALSE(d.base.transparent);
    EXPECT_FALSE(d.picture);

    e.Style[kSlot] = kFont3 | 0x2000;
    // Flag 0x40 makes this a picture key. The number is 0x00050007 masked to its low 16 bits,
    // which is 7; without the mask the function number 5 would be part of it.
    e.Flags[kSlot] = 0x40;
    e.Param1[kSlot] = 0x00050007;   // function 5, picture 7 in the low 16 bits
    e.Hot[kSlot] = 1;
    d = orvex::FunKeyPlan(e, kSlot, setting(), memo);
    EXPECT_FALSE(d.gradient);
    EXPECT_TRUE(d.raisedRim) << "frame mode 2 is raised on a key";
    EXPECT_FALSE(d.base.sunkenRim);
    EXPECT_TRUE(d.base.thin);
    EXPECT_EQ(d.picture, 7);
    EXPECT_TRUE(d.base.transparent) << "a picture key";
    // While Hot is set the background comes from the header's hot colour. The transparent key has
    // to follow it, or the background would no longer match the colour that is keyed out.
    EXPECT_EQ(d.base.background, colour(kHot)) << "pressed";
    EXPECT_EQ(d.base.transparentKey, colour(kHot));

    // Frame mode 1 gives a black frame without a raised rim. With Hot cleared, background and key
    // fall back to BackColor.
    e.Style[kSlot] = kFont3 | 0x1000;
    e.Flags[kSlot] = 0x01;
    e.Hot[kSlot] = 0;
    d = orvex::FunKeyPlan(e, kSlot, setting(), memo);
    EXPECT_FALSE(d.raisedRim);
    EXPECT_EQ(d.base.framePen, QColor(0, 0, 0));
    EXPECT_TRUE(d.base.transparent) << "Flags bit 0";
    EXPECT_EQ(d.base.transparentKey, colour(kRed));
}

// tag 0 is the off state and selects Text1 or ShortText1; tag 1 selects Text2 or ShortText2.
struct ButtonCaptionCase {
    const char *name;
    int language;
    int32_t tag;
    QString caption;
};

TEST_F(SwitchPlans, BitButtonWithBuiltInPictureByStateAndLanguage)
{
    e.Param4[kSlot] = 1;
    // Param1 is the background of the on state and Param2 its font colour. The off state uses
    // BackColor and ForeColor, so the expected pairs are blue on red for off and red on green for
    // on.
    e.Param1[kSlot] = static_cast<int32_t>(kGreen);
    e.Param2[kSlot] = static_cast<int32_t>(kRed);
    // 12 characters follow each caption: the two picture numbers and the two memo lines.
    e.Text1[kSlot].assign("Off" "0102" "00030004");
    e.Text2[kSlot].assign("On" "0304" "00000002");
    // The language 2 captions come from their own columns and carry no suffix, so they are used
    // whole.
    e.ShortText1[kSlot].assign("Aus");
    e.ShortText2[kSlot].assign("Ein");
    const ButtonCaptionCase cases[] = {
        {"language 1, off: Text1 without its 12 last", 0, 0, QStringLiteral("Off")},
        {"language 1, on: Text2 without its 12 last", 0, 1, QStringLiteral("On")},
        {"language 2, off", 1, 0, QStringLiteral("Aus")},
        {"language 2, on", 1, 1, QStringLiteral("Ein")},
        {"language 3: digits 8..5 from the end", 2, 0, QStringLiteral("three")},
        {"language 4: the last 4 digits", 3, 0, QStringLiteral("four")},
        {"language 3, line 0 read as 1", 2, 1, QStringLiteral("one")},
        {"language 4, line 2", 3, 1, QStringLiteral("two")},
    };
    for (const ButtonCaptionCase &c : cases) {
        const orvex::BitButtonDrawing d = orvex::BitButtonPlan(e, kSlot, c.tag, setting(c.language), memo);
        EXPECT_EQ(d.mode, orvex::ButtonPicture::Library) << c.name;
        EXPECT_EQ(d.text ? d.text->text.text : QStringLiteral("<none>"), c.caption) << c.name;
        EXPECT_EQ(d.off, c.tag == 0) << c.name;
        EXPECT_EQ(d.background, colour(c.tag == 0 ? kRed : kGreen)) << c.name;
        EXPECT_EQ(d.fontColour, colour(c.tag == 0 ? kBlue : kRed)) << c.name;
        EXPECT_FALSE(d.transparent) << c.name;
    }
    const orvex::BitButtonDrawing ansi = orvex::BitButtonPlan(e, kSlot, 0, setting(), memo);
    // With alignment bits 0 the text starts 3 pixels from the left, and 9 centres 12 pixels of
    // height in 30.
    EXPECT_EQ(ansi.text->origin, QPoint(3, 9));
    EXPECT_EQ(ansi.text->background, colour(kRed)) << "the code-page text is drawn on the state's background";
}

TEST_F(SwitchPlans, BitButtonPictureNumbersTransparencyAndInvisibleButton)
{
    e.Text1[kSlot].assign("Caption" "0102" "00030004");
    // The black key begins at picture 12, so 11 and 12 test both sides of the limit. Captions end
    // earlier, after picture 2.
    const std::pair<uint16_t, bool> keyed[] = {{2, false}, {3, false}, {11, false}, {12, true}, {20, true}};
    for (const auto &[picture, blackKey] : keyed) {
        e.Param4[kSlot] = picture;
        const orvex::BitButtonDrawing d = orvex::BitButtonPlan(e, kSlot, 0, setting(), memo);
        EXPECT_EQ(d.library, picture);
        EXPECT_EQ(d.transparent, blackKey) << "picture " << picture;
        EXPECT_EQ(d.text.has_value(), picture <= 2) << "only pictures 1 and 2 have a caption";
        if (blackKey) {
            EXPECT_EQ(d.transparentKey, QColor(0, 0, 0));
        }
    }
    // A number beyond the library falls back to picture 1 instead of failing.
    e.Param4[kSlot] = 300;
    EXPECT_EQ(orvex::BitButtonPlan(e, kSlot, 0, setting(), memo).library, 1) << "past the library: a plain button";

    // Opt3 overrides the picture choice: Param4 still holds 300, yet the mode is Invisible. The
    // transparent key is white here, not the black of the library pictures.
    e.Opt3[kSlot] = 1;
    const orvex::BitButtonDrawing invisible = orvex::BitButtonPlan(e, kSlot, 1, setting(), memo);
    EXPECT_EQ(invisible.mode, orvex::ButtonPicture::Invisible);
    EXPECT_TRUE(invisible.transparent);
    EXPECT_EQ(invisible.transparentKey, QColor(255, 255, 255));
}

// file is the expected picture number, written in the text as two hexadecimal digits; 0 means that
// no number was found.
struct FileButtonCase {
    const char *name;
    const char *text1;
    int language;
    int64_t file;
    QString caption;
};

TEST_F(SwitchPlans, BitButtonWithPictureFileTakesNumberAndCaptionFromTheText)
{
    // Picture 0 in Param4 switches the button from the library to a picture file, whose number
    // sits in the text itself.
    e.Param4[kSlot] = 0;
    e.ShortText1[kSlot].assign("Pumpe");
    e.Style[kSlot] = kFont3 | 0x0010;
    const FileButtonCase cases[] = {
        {"language 1: digits 4 and 3 from the end, then cut", "Run" "0A0B" "00030004", 0, 10, QStringLiteral("Run")},
        {"language 2: the last two digits", "Run" "0A0B" "00030004", 1, 11, QStringLiteral("Pumpe")},
        {"language 3: the memo line of the suffix", "Run" "0A0B" "00030004", 2, 11, QStringLiteral("three")},
        {"language 4", "Run" "0A0B" "00030004", 3, 11, QStringLiteral("four")},
        {"a suffix without a Language3 line stays", "Run" "0A0B" "00000004", 0, 0, QStringLiteral("Run0A0B00000004")},
        {"picture 0 in language 1 cuts nothing", "Run" "000B", 0, 0, QStringLiteral("Run000B")},
        {"a short text", "7", 0, 0, QStringLiteral("7")},
    };
    for (const FileButtonCase &c : cases) {
        e.Text1[kSlot].assign(c.text1);
        const orvex::BitButtonDrawing d = orvex::BitButtonPlan(e, kSlot, 0, setting(c.language), memo);
        EXPECT_EQ(d.mode, orvex::ButtonPicture::File) << c.name;
        EXPECT_EQ(d.file, c.file) << c.name;
        EXPECT_EQ(d.boxText ? d.boxText->text.text : QStringLiteral("<none>"), c.caption) << c.name;
        // Picture-file buttons are keyed on white whatever the number, even for picture 0.
        EXPECT_TRUE(d.transparent) << c.name;
        EXPECT_EQ(d.transparentKey, QColor(255, 255, 255)) << c.name;
    }
    // The value 0x0030 is not a fourth horizontal position: it moves the text to the top left,
    // while the other three stay vertically centred.
    const std::pair<uint16_t, int> alignments[] = {
        {0x0000, Qt::AlignLeft | Qt::AlignVCenter},
        {0x0010, Qt::AlignHCenter | Qt::AlignVCenter},
        {0x0020, Qt::AlignRight | Qt::AlignVCenter},
        {0x0030, Qt::AlignLeft | Qt::AlignTop},
    };
    for (const auto &[style, alignment] : alignments) {
        e.Style[kSlot] = static_cast<uint16_t>(kFont3 | style);
        EXPECT_EQ(orvex::BitButtonPlan(e, kSlot, 0, setting(), memo).boxText->alignment, alignment) << style;
    }
}

// Shared by the drop-down and the multi-state tests; value is the raw value, before it is reduced
// to an item or a state.
struct ChoiceCase {
    const char *name;
    int language;
    uint16_t value;
    QString text;
};

TEST_F(SwitchPlans, DropDownShowsTheItemOfTheValueModuloTheCount)
{
    // AreaFormat holds the number of items and is the divisor of the modulo.
    e.AreaFormat[kListSlot] = 3;
    items(0, {"Auto0002", "Manual0000", "Off0004"});
    items(1, {"Automatik0005", "Hand0003", "Aus0001"});
    const ChoiceCase cases[] = {
        {"language 1 item 0 without its suffix", 0, 0, QStringLiteral("Auto")},
        {"value 4 of 3 items: item 1", 0, 4, QStringLiteral("Manual")},
        {"language 2", 1, 5, QStringLiteral("Aus")},
        {"language 3: the language-1 suffix", 2, 0, QStringLiteral("two")},
        {"language 3: suffix 0 read as line 1", 2, 1, QStringLiteral("one")},
        {"language 4: the language-2 suffix", 3, 0, QStringLiteral("five")},
    };
    for (const ChoiceCase &c : cases) {
        const orvex::ChoiceDrawing d = orvex::DropDownPlan(e, kListSlot, c.value, *table, setting(c.language), memo);
        EXPECT_FALSE(d.failed) << c.name;
        EXPECT_EQ(d.text ? d.text->text.text : QStringLiteral("<none>"), c.text) << c.name;
    }
    orvex::ChoiceDrawing d = orvex::DropDownPlan(e, kListSlot, 0, *table, setting(), memo);
    EXPECT_EQ(d.text->origin, QPoint(3, 9)) << "x = 3 whatever the alignment";
    EXPECT_TRUE(d.dropButton);
    // Without a frame mode the frame is drawn in BackColor, so it merges with the fill.
    EXPECT_EQ(d.framePen, colour(kRed));
    EXPECT_FALSE(d.transparent);

    e.Style[kListSlot] = kFont3 | 0x1000;
    e.Opt1[kListSlot] = 1;
    d = orvex::DropDownPlan(e, kListSlot, 0, *table, setting(), memo);
    EXPECT_EQ(d.framePen, QColor(0, 0, 0));
    EXPECT_TRUE(d.transparent);
    EXPECT_FALSE(d.sunkenRim);
    // Frame mode 2 is sunken on a drop-down, unlike on a function key or a multi-state switch,
    // where it gives a raised rim.
    e.Style[kListSlot] = kFont3 | 0x2000;
    EXPECT_TRUE(orvex::DropDownPlan(e, kListSlot, 0, *table, setting(), memo).sunkenRim);

    // A count of 0 has to be caught before the modulo, which would otherwise divide by zero. Opt1
    // is still 1 from above, so transparent remains set in the failed plan.
    e.AreaFormat[kListSlot] = 0;
    d = orvex::DropDownPlan(e, kListSlot, 0, *table, setting(), memo);
    EXPECT_TRUE(d.failed) << "no items: nothing after the background";
    EXPECT_TRUE(d.transparent) << "the background was set before the modulo";
    e.AreaFormat[kListSlot] = 3;
    items(0, {"Auto0009"});
    EXPECT_TRUE(orvex::DropDownPlan(e, kListSlot, 0, *table, setting(2), memo).failed) << "line past the memo";
    EXPECT_TRUE(orvex::DropDownPlan(e, kSlot, 0, *table, setting(), memo).failed) << "a slot without items";
}

// states is the divisor and may be 0; an empty state means that none can be chosen.
struct StateCase {
    const char *name;
    uint16_t value;
    int states;
    bool bitPosition;
    std::optional<int> state;
};

TEST_F(SwitchPlans, MultiStateOfTheValueAndTheBitPositionMode)
{
    // In bit position mode the state is the number of the single set bit counted from 1, so 8 (bit
    // 3) gives 4. Bit 15 gives 16, and 16 modulo 5 is 1. Zero or several set bits give state 0. In
    // plain mode the value itself is reduced: 7 modulo 3 is 1.
    const StateCase cases[] = {
        {"bit position: value 8 is state 4", 8, 5, true, 4},
        {"bit position: two bits set is state 0", 6, 5, true, 0},
        {"bit position: value 0", 0, 5, true, 0},
        {"bit position: value 1 is state 1", 1, 5, true, 1},
        {"bit position: bit 15 is 16, modulo the states", 32768, 5, true, 1},
        {"plain: 7 of 3 states", 7, 3, false, 1},
        {"no states", 7, 0, false, std::nullopt},
    };
    for (const StateCase &c : cases)
        EXPECT_EQ(orvex::MultiState(c.value, c.states, c.bitPosition), c.state) << c.name;
}

TEST_F(SwitchPlans, MultiStateCaptionPictureAndRim)
{
    e.AreaFormat[kListSlot] = 2;
    items(0, {"00000000Idle", "00030007Pump"});
    items(1, {"00000000Ruhe", "00040000Pumpe"});
    const ChoiceCase cases[] = {
        {"language 1 from character 9", 0, 1, QStringLiteral("Pump")},
        {"language 2 from character 9", 1, 1, QStringLiteral("Pumpe")},
        {"language 3: digits 1-4 of the language-1 item", 2, 1, QStringLiteral("three")},
        {"language 4: digits 1-4 of the language-2 item", 3, 1, QStringLiteral("four")},
        {"language 3: line 0 read as 1", 2, 0, QStringLiteral("one")},
    };
    for (const ChoiceCase &c : cases) {
        const orvex::ChoiceDrawing d = orvex::MultiStatePlan(e, kListSlot, c.value, *table, setting(c.language), memo);
        EXPECT_EQ(d.boxText ? d.boxText->text.text : QStringLiteral("<none>"), c.text) << c.name;
    }
    orvex::ChoiceDrawing d = orvex::MultiStatePlan(e, kListSlot, 1, *table, setting(1), memo);
    // The language 2 item has 0000 as its picture digits, so a picture read from the current
    // language's item would be missing here.
    EXPECT_EQ(d.picture, 7) << "the picture is always the language-1 item's";
    // The text is centred although the alignment bits of Style are 0, which mean left on a bit
    // button.
    EXPECT_EQ(d.boxText->alignment, int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_FALSE(d.dropButton);
    EXPECT_FALSE(d.raisedRim);
    d = orvex::MultiStatePlan(e, kListSlot, 0, *table, setting(), memo);
    // Picture digits of 0000 mean no picture, so the optional stays empty instead of holding 0.
    EXPECT_FALSE(d.picture);

    e.Style[kListSlot] = kFont3 | 0x2000;
    EXPECT_TRUE(orvex::MultiStatePlan(e, kListSlot, 0, *table, setting(), memo).raisedRim);
    // Zero states leave MultiState without a result, and the plan reports that as failed.
    e.AreaFormat[kListSlot] = 0;
    EXPECT_TRUE(orvex::MultiStatePlan(e, kListSlot, 0, *table, setting(), memo).failed);
}

} // namespace
