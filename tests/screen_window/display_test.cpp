// The screen window: one control per element with its name and place, the per-kind set-up, the
// first pass and its read scheme, the hover highlight and the function key release.
#include "tests/screen_window/fake_host.h"

#include "screen_model/element_kinds.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/qr_control/qr_code.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/element_image.h"
#include "screen_runtime/screen_window/element_list_view.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "shell/orvex/main_window_messages.h"
#include "tests/support/project_builder/project_builder.h"
#include "tests/support/project_builder/samples.h"

#include <QLabel>
#include <QMovie>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace screen_window_test {
namespace {

namespace pb = project_builder;
using namespace screen_model;
using orvex::TOPDisplay;
using orvex::TTntImage;

// The fixture owns a fake host and a plain panel widget. A test first fills the host's model with
// decode(), then builds the window with create(), and after that steers it through the host and
// the element table. The window sets itself up from the table when it is made, so decode() has to
// come before create().
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { hostPanel.resize(1024, 768); }

    // Decodes a screen of these elements into the host's model.
    void decode(std::vector<pb::Element> elements, uint8_t popUpFlag = 0, pb::PopUp popUp = {})
    {
        pb::Project project;
        project.screens = {pb::Screen{.number = 1, .title = "One;One", .popUpFlag = popUpFlag, .popUp = popUp,
                                      .elements = std::move(elements)}};
        const auto image = pb::LoadedImage(project);
        // Decoding goes through a loaded project image, so the slots, kinds and places in the
        // table are the decoder's own and not values set by hand.
        const auto decoded = DecodeScreen(host.model(), image, 1, SettingsFromHeader(image));
        // The ASSERT macros return from the function they stand in, which is why this helper
        // returns void. A failure leaves decode() and not the test that called it.
        ASSERT_TRUE(decoded.has_value());
        ASSERT_FALSE(decoded->cutShort);
    }

    // The window has hostPanel as its Qt parent but is owned by the returned pointer. It is
    // deleted before the fixture's panel, and Qt then takes it out of the parent's child list, so
    // it is not deleted twice.
    std::unique_ptr<TOPDisplay> create() { return std::make_unique<TOPDisplay>(&hostPanel); }

    // This is the host's live table, not a copy. Tests write to it after create() to change what
    // the next pass or drawing does.
    ElementTable &table() { return host.model().ElementTable; }

    FakeHost host;
    QWidget hostPanel;
};

// The control each kind gets, by the slot it was placed in.
QString expectedName(int kind, int slot)
{
    // An empty name means that the slot has no control at all. The four table kinds are numbered
    // from kFirstListSlot, so the first list slot gives MyList0, while the other names carry the
    // slot number itself.
    switch (kind) {
    case ekRecordTable:
    case ekRecipeTable:
    case ekAlarmHistoryTable:
    case ekActiveAlarmTable:
        return QStringLiteral("MyList%1").arg(slot - kFirstListSlot);
    case ekMemo:
        return QStringLiteral("NewMemo%1").arg(slot);
    case ekGallopLamp:
        return QStringLiteral("NewRzMar%1").arg(slot);
    case ekQRCode:
        return QStringLiteral("NewQRCode%1").arg(slot);
    case ekNone:
    case ekIgnored17:
    case ekSound:
    case ekLine:
        return {};
    default:
        return QStringLiteral("NImage%1").arg(slot);
    }
}

TEST_F(DisplayTest, BuiltScreenGetsTheControlsOfItsElementsWithNamesAndGeometry)
{
    decode(pb::OneOfEachKind());
    const auto display = create();
    int checked = 0;
    // The loop walks every slot of the table and not the list of elements that went in, because
    // the decoder decides which slot an element gets.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const auto s = static_cast<size_t>(slot);
        const int kind = table().Kind[s];
        const QString name = expectedName(kind, slot);
        if (kind == ekNone)
            continue;
        // These kinds fill a slot, but the window must hold no control for them.
        if (name.isEmpty()) {
            EXPECT_EQ(display->ElementControl(slot), nullptr) << "kind " << kind;
            continue;
        }
        // The control must sit directly in the window. One nested inside another widget would not
        // be found, even under the right name.
        QWidget *control = display->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
        ASSERT_NE(control, nullptr) << name.toStdString();
        EXPECT_EQ(display->ElementControl(slot), control);
        if (kind == ekQRCode) {
            // The QR control takes the size of its symbol.
            EXPECT_EQ(control->pos(), QPoint(table().Left[s], table().Top[s])) << name.toStdString();
        } else if (kind != ekGif) {
            // The geometry is compared with the table after the window was made, since the window
            // may have corrected the table. A GIF is checked for its name and its slot, not for
            // its place or size.
            EXPECT_EQ(control->geometry(), QRect(table().Left[s], table().Top[s], table().Width[s], table().Height[s]))
                << name.toStdString();
        }
        ++checked;
    }
    // 46 kinds less three gives 43. The count also keeps the test from passing when the table is
    // empty and the loop has nothing to compare.
    EXPECT_EQ(checked, 43) << "kinds 1 to 46 but 17, 27 and 45, which have no control";
    EXPECT_NE(display->findChild<orvex::TQRCode *>(), nullptr);
    EXPECT_NE(display->findChild<QTextEdit *>(), nullptr);
    EXPECT_EQ(display->findChildren<orvex::ElementListView *>().size(), 4);
    // A line has no control of its own, but its slot is still noted in the global list.
    EXPECT_EQ(orvex::runtimeGlobals().LineSlots.size(), 1u);
}

TEST_F(DisplayTest, ElementOutsideTheWindowIsMovedInAndCutAndTheTableKeepsIt)
{
    // This element starts beyond a 320 by 240 window in both directions and is larger than it, so
    // it is moved to 6, 6 and cut to 320 by 240. The second one ends at 40, 60, fits, and must
    // come through unchanged.
    const pb::Head far{.left = 500, .top = 300, .width = 400, .height = 250};
    const pb::Head inside{.left = 10, .top = 20, .width = 30, .height = 40};
    decode({pb::RegisterElement{.head = far}, pb::RegisterElement{.head = inside}});
    const auto display = create();
    EXPECT_EQ(display->ScreenSize(), QSize(320, 240)) << "screen size entry 0";
    EXPECT_EQ(display->ElementControl(0)->geometry(), QRect(6, 6, 320, 240));
    // The corrected values are written back, so code that reads the table afterwards works with
    // the same rectangle as the control.
    EXPECT_EQ(table().Left[0], 6);
    EXPECT_EQ(table().Width[0], 320);
    EXPECT_EQ(display->ElementControl(1)->geometry(), QRect(10, 20, 30, 40));
}

TEST_F(DisplayTest, PopUpScreenTakesItsOwnSizeOr200By100)
{
    decode({}, 1, pb::PopUp{.width = 150, .height = 90});
    EXPECT_EQ(create()->ScreenSize(), QSize(150, 90));
    // One entry that is not a number is enough for both width and height to fall back: 150 by 90
    // becomes 200 by 100. The model is not decoded again, so the second window reads the altered
    // string.
    host.model().ScreenStrings[102].assign("x");
    EXPECT_EQ(create()->ScreenSize(), QSize(200, 100));
}

// The screen window and the pop-up window read their sizes, place and colour by this one parser.
TEST(ScreenPropertyNumber, DecimalOrNone)
{
    const auto model = std::make_unique<screen_model::ScreenModel>();
    struct Case {
        const char *text;
        std::optional<int> number;
    } const cases[] = {
        {"150", 150}, {"-12", -12}, {"0", 0}, {"", std::nullopt}, {"x", std::nullopt},
        {"12px", std::nullopt}, {"0x10", std::nullopt}, {"99999999999", std::nullopt},
    };
    // The whole text has to be a decimal number: "12px" gives none rather than 12. A number too
    // large for an int also gives none and is not wrapped or clamped.
    for (const Case &c : cases) {
        model->ScreenStrings[104].assign(c.text);
        EXPECT_EQ(orvex::ScreenPropertyNumber(*model, 104), c.number) << '"' << c.text << '"';
    }
}

TEST_F(DisplayTest, TrendsAreNumberedAndOnlyTenGifsAnimate)
{
    std::vector<pb::Element> elements;
    for (int i = 0; i < 21; ++i)
        elements.push_back(pb::RecordTrendElement{.trend = {.head = {.width = 100, .height = 60}}});
    // The trends take slots 0 to 20, so the eleven GIFs land in slots 21 to 31.
    for (int i = 0; i < 11; ++i)
        elements.push_back(pb::GifElement{.picture = static_cast<uint8_t>(i)});
    decode(std::move(elements));
    const auto display = create();
    std::vector<int32_t> numbers;
    // For a trend, the Tag of its control holds the trend's number, counted from 1 and held at 20.
    for (int slot = 0; slot < 21; ++slot)
        numbers.push_back(display->Controls()[static_cast<size_t>(slot)].Tag);
    EXPECT_EQ(numbers.front(), 1);
    EXPECT_EQ(numbers[19], 20);
    EXPECT_EQ(numbers[20], 20) << "the 21st trend is numbered 20 again";
    EXPECT_NE(display->findChild<QScrollBar *>(QStringLiteral("NScroll20")), nullptr);
    // Each animated GIF has a QMovie, so counting the movies shows where the limit falls. The
    // eleventh GIF, in slot 31, goes without one.
    EXPECT_EQ(display->findChildren<QMovie *>().size(), 10);
    EXPECT_NE(display->ElementImage(31), nullptr) << "the eleventh GIF still has its image";
}

TEST_F(DisplayTest, TableIndexesAreSetAndAnotherWindowResetsThem)
{
    decode({pb::RecordTableElement{}, pb::RecordTableElement{}, pb::AlarmTableElement{.kind = 14},
            pb::AlarmTableElement{.kind = 15}});
    auto display = create();
    // The reference is to the one global object, so the checks further down see what the second
    // window wrote there.
    const auto &g = orvex::runtimeGlobals();
    // The four tables share one run of indexes: the record tables have 0 and 1, kind 14 has 2 and
    // kind 15 has 3. An entry without a table holds -1.
    EXPECT_EQ(g.RecordListIndex[0], 0);
    EXPECT_EQ(g.RecordListIndex[1], 1);
    EXPECT_EQ(g.RecordListIndex[2], -1);
    EXPECT_EQ(g.AlarmListIndex, 2);
    EXPECT_EQ(g.ActiveAlarmListIndex, 3);
    EXPECT_EQ(display->RecordTableCount, 2);

    decode({});
    // The new window is built before the assignment deletes the old one. The indexes must
    // therefore be reset by the time both steps are done, whichever order the two windows' code
    // runs in.
    display = create();
    EXPECT_EQ(g.RecordListIndex[0], -1);
    EXPECT_EQ(g.AlarmListIndex, -1);
}

TEST_F(DisplayTest, FirstPassInPanelModeSendsTheSchemeAndTheScreenReport)
{
    // Start mode 1 together with a link is what lets the first pass send. The screen number 4 is
    // the value expected in the report below.
    host.startMode_ = 1;
    host.connected_ = true;
    host.screen_ = 4;
    host.header_.screenReportEnable = true;
    host.header_.screenReportRegister = 300;
    decode({pb::RegisterElement{.address = 10, .areaFormat = 0x11}});
    const auto display = create();
    EXPECT_TRUE(display->ReadSchemePending());
    // The first pass sends both messages and the second must add none, so two passes still leave
    // two messages.
    display->Timer1Timer();
    display->Timer1Timer();
    ASSERT_EQ(host.sent_.size(), 2u) << "once per screen";
    // The element's 0x11 appears here as area 1 and a length of two words, starting at its address
    // 10.
    EXPECT_EQ(std::get<link_frames::MsgReadScheme>(host.sent_[0]).link1,
              (std::vector<link_frames::SchemeEntry>{{0, 1, 10, 2}}));
    // The report writes the host's current screen number, 4, to register 300 from the project
    // header.
    EXPECT_EQ(std::get<link_frames::MsgRegisterBlock>(host.sent_[1]), (link_frames::MsgRegisterBlock{0, 300, {4}}));
}

// The event of an element that cannot be made is worded in the interface language of the moment
// the window is made: Chinese, English, Chinese, nothing of the language before.
TEST_F(DisplayTest, AnElementThatCannotBeMadeIsReportedInTheInterfaceLanguage)
{
    host.failTrendLoads_ = true;
    decode({pb::RecordTrendElement{.trend = {.head = {.width = 100, .height = 60}}}});
    for (const bool chinese : {true, false, true}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        host.chinese_ = chinese;
        // Events pile up in the host, so they are cleared for each language. The single event left
        // then belongs to the window just made.
        host.events_.clear();
        const auto display = create();
        ASSERT_EQ(host.events_.size(), 1u);
        const QString event = host.events_.front();
        const QString wanted = chinese ? QStringLiteral("画面 1: 第 0 号元素 (类型 %1) 无法建立, 不予显示")
                                       : QStringLiteral("Screen 1: the element in slot 0 (kind %1) could not be made and is not shown");
        EXPECT_EQ(event, wanted.arg(table().Kind[0])) << event.toStdString();
    }
}

TEST_F(DisplayTest, AnElementThatCannotBeMadeIsSkippedAndTheRestOfTheScreenRuns)
{
    host.startMode_ = 1;
    host.connected_ = true;
    host.failTrendLoads_ = true;
    decode({pb::RegisterElement{.address = 10},
            pb::RecordTrendElement{.trend = {.head = {.width = 100, .height = 60}}},
            pb::RegisterElement{.address = 12}});
    // The test depends on the failing trend being in the middle slot, with a working element on
    // either side, so this is settled before the window is made.
    ASSERT_EQ(table().Kind[1], ekLSTrend);
    const auto display = create();
    EXPECT_EQ(display->ElementControl(1), nullptr);
    EXPECT_EQ(display->findChild<QScrollBar *>(QStringLiteral("NScroll1")), nullptr) << "nor its scroll bar";
    EXPECT_NE(display->ElementImage(0), nullptr);
    EXPECT_NE(display->ElementImage(2), nullptr) << "the elements after it are made";
    ASSERT_EQ(host.events_.size(), 1u);
    EXPECT_TRUE(host.events_[0].contains(QStringLiteral("slot 1"))) << host.events_[0].toStdString();

    // The value is written after the window was made, so the 7 found in slot 2 at the end can have
    // come only from a pass.
    host.words().write(0, 12, 7);
    display->Timer1Timer();
    display->Timer1Timer();
    EXPECT_EQ(host.events_.size(), 1u) << "one event for the element, not one more from the pass";
    ASSERT_FALSE(host.sent_.empty());
    // The scheme goes straight from slot 0 to slot 2. Addresses 10 and 12 are not adjacent and
    // stay two entries of one word each.
    EXPECT_EQ(std::get<link_frames::MsgReadScheme>(host.sent_[0]).link1,
              (std::vector<link_frames::SchemeEntry>{{0, 0, 10, 1}, {0, 0, 12, 1}}));
    // For a numeric element the Tag holds the value last read, not a running number as it does for
    // trends.
    EXPECT_EQ(display->Controls()[2].Tag, 7) << "refreshed";
}

TEST_F(DisplayTest, NoSchemeInSimulationModeNorWithoutALink)
{
    decode({pb::RegisterElement{.address = 10}});
    // The link is up here but the start mode is still the host's default, so it is the mode alone
    // that keeps the scheme from becoming pending.
    host.connected_ = true;
    auto display = create();
    EXPECT_FALSE(display->ReadSchemePending());
    display->Timer1Timer();

    host.startMode_ = 1;
    host.connected_ = false;
    display = create();
    // With no link the pass drops the pending scheme without sending it, so a later pass has
    // nothing left to send.
    display->Timer1Timer();
    EXPECT_FALSE(display->ReadSchemePending()) << "cleared all the same";
    EXPECT_TRUE(host.sent_.empty());
}

TEST_F(DisplayTest, PassShowsAndHidesTheElementControl)
{
    // A bar shown only while bit 4 of bit area 0 is set.
    decode({pb::BarElement{.head = {.width = 20, .height = 50}, .options = 0x02, .minimumRegister = 4}});
    const auto display = create();
    display->show();
    // The condition is put into the table after the window was made, which works because each pass
    // reads the table afresh. The 4 is the number of the bit written below.
    table().Opt2[0] = 1;
    table().Opt1[0] = 0;
    table().Param3[0] = 4;
    display->Timer1Timer();
    // The bit has not been set yet, so the pass hides the bar. isHidden() reports the control's
    // own state and does not depend on whether the panel around the window is shown.
    EXPECT_TRUE(display->ElementControl(0)->isHidden());
    host.bits().write(0, 4, 1);
    display->Timer1Timer();
    EXPECT_FALSE(display->ElementControl(0)->isHidden());
}

TEST_F(DisplayTest, HoverEndsWithItsTimerButNotWhileTheKeypadIsOpen)
{
    decode({pb::RegisterElement{.head = {.width = 20, .height = 20}}, pb::FunctionKeyElement{.head = {.width = 20, .height = 20}}});
    const auto display = create();
    // The timer handlers are called directly, so the test neither waits for the interval nor needs
    // an event loop.
    display->HoverHighlight(0);
    EXPECT_EQ(table().Hot[0], 1);
    EXPECT_EQ(display->HoverSlot(), 0);
    EXPECT_TRUE(display->Timer2.isActive());

    host.keypadVisible_ = true;
    display->Timer2Timer();
    EXPECT_EQ(table().Hot[0], 1);

    host.keypadVisible_ = false;
    // Slot 0 is still lit because the keypad held back the timer. Hovering slot 1 must put it out
    // at once, so that no two slots stay hot together.
    display->HoverHighlight(1);
    EXPECT_EQ(table().Hot[0], 0) << "a new hover ends the old one";
    EXPECT_EQ(display->HoverSlot(), 1);
    display->Timer2Timer();
    EXPECT_EQ(table().Hot[1], 0);
    // A hover slot of -1 means that nothing is highlighted, and the timer stops because it has
    // nothing left to end.
    EXPECT_EQ(display->HoverSlot(), -1);
    EXPECT_FALSE(display->Timer2.isActive());
}

TEST_F(DisplayTest, ReleasedFunctionKeyPostsItsNumberAndSlot)
{
    decode({pb::TextElement{}, pb::FunctionKeyElement{.head = {.left = 5, .top = 5, .width = 40, .height = 20},
                                                      .functionNumber = 0x1234}});
    const auto display = create();
    display->show();
    // A release with the right button and no press before it is enough to trigger the key.
    QTest::mouseRelease(display->ElementImage(1), Qt::RightButton, {}, QPoint(3, 3));
    // The message is posted and not sent, so it reaches the main window only when its queue is
    // delivered.
    QCoreApplication::sendPostedEvents(&host.main_);
    ASSERT_EQ(host.main_.messages.size(), 1u);
    EXPECT_EQ(host.main_.messages[0].number, orvex::WM_FUNCKEY);
    EXPECT_EQ(host.main_.messages[0].wParam, 0x1234);
    EXPECT_EQ(host.main_.messages[0].lParam, 2) << "slot 1, counted from 1";
}

TEST_F(DisplayTest, SunkenAndRaisedRimsDrawOnTheNamedImage)
{
    decode({pb::RegisterElement{.head = {.width = 10, .height = 8}}});
    const auto display = create();
    TTntImage *image = display->ElementImage(0);
    // The rim methods take a size but no image. They find their target through this global name,
    // so it must be set before they are called.
    orvex::runtimeGlobals().CurrentImageName = QStringLiteral("NImage0");
    const auto system = [](drawing::SystemColor c) { return drawing::DrawingColor(c).rgb(); };
    const QRgb white = QColor(Qt::white).rgb();
    display->EditGenusDrawRim(10, 8);
    // In a 10 by 8 image the outer rim ends at 9, 7 and the inner one, a pixel further in, at 8,
    // 6. One pixel from each rim's top left and bottom right tells all four colours apart.
    EXPECT_EQ(image->Picture().pixel(9, 7), white) << "sunken: light bottom right";
    EXPECT_EQ(image->Picture().pixel(0, 0), system(drawing::SystemColor::ButtonShadow));
    EXPECT_EQ(image->Picture().pixel(1, 1), system(drawing::SystemColor::DarkShadow3D));
    EXPECT_EQ(image->Picture().pixel(8, 6), system(drawing::SystemColor::ScrollBar));
    // The raised rim is drawn over the sunken one, so the four pixels must each take a new colour.
    display->EditGenusDrawRim2(10, 8);
    EXPECT_EQ(image->Picture().pixel(1, 1), white) << "raised: light inner top left";
    EXPECT_EQ(image->Picture().pixel(0, 0), system(drawing::SystemColor::ScrollBar));
    EXPECT_EQ(image->Picture().pixel(9, 7), system(drawing::SystemColor::DarkShadow3D));
    EXPECT_EQ(image->Picture().pixel(8, 6), system(drawing::SystemColor::ButtonShadow));
}

TEST_F(DisplayTest, KindSetUpBeforeTheFirstDrawing)
{
    decode({pb::LampElement{.head = {.width = 10, .height = 10, .background = 0x00FFFFFF, .foreground = 0}},
            pb::ArcElement{.head = {.width = 30, .height = 30}}, pb::AlarmLineElement{.head = {.width = 30, .height = 10}}});
    // A value other than zero is planted before the window is made, so the zero found at the end
    // proves that the set-up cleared it.
    table().Param4[2] = 9;
    const auto display = create();
    TTntImage *lamp = display->ElementImage(0);
    EXPECT_TRUE(lamp->Transparent);
    // Colours are stored as 0x00BBGGRR. The inverse of 0x00FFFFFF is 0, which is also the
    // foreground, so the key moves on to 0x00000001, a red of 1. With equal colours the lamp's own
    // ink would turn transparent.
    EXPECT_EQ(lamp->TransparentColor, QColor(1, 0, 0))
        << "the inverse of a white background is the black the lamp is drawn in when on: the next colour";
    EXPECT_EQ(table().Text1[1], "0") << "*** from the set-up makes the first drawing happen, which keeps its angle";
    EXPECT_EQ(table().Param4[2], 0);
}

// The columns of an image's pixels of that colour: the first and the last, or -1 when none.
std::pair<int, int> columnsOf(const QImage &picture, QRgb colour)
{
    int first = -1;
    int last = -1;
    // Columns are the outer loop and run upwards, so the first hit is the leftmost column and the
    // latest hit the rightmost.
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            // The mask drops the alpha byte, so the picture's format does not affect the
            // comparison.
            if ((picture.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu)) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
    }
    return {first, last};
}

TEST_F(DisplayTest, NumericDisplayDrawsItsValueTextOnItsBackground)
{
    // Red background (0x00BBGGRR), black text, value from word 5 of area 1, five digits.
    decode({pb::RegisterElement{.head = {.width = 80, .height = 24, .background = 0x000000FF, .foreground = 0},
                                .address = 5, .areaFormat = 0x10, .digits = 5}});
    host.words().write(1, 5, 42);
    const auto display = create();
    display->show();
    display->Timer1Timer();
    // This is a reference to the image's own picture and shows every later drawing. A state to
    // compare against must be taken with copy().
    const QImage &picture = display->ElementImage(0)->Picture();
    const QRgb red = QColor(255, 0, 0).rgb();
    EXPECT_EQ(picture.pixel(0, 0), red) << "the outline takes the background colour";
    EXPECT_EQ(picture.pixel(79, 23), red);
    // The outline is red at this point, so any black pixel belongs to the digits.
    const auto [left, right] = columnsOf(picture, QColor(Qt::black).rgb());
    ASSERT_GE(left, 3) << "left aligned text starts at x = 3";
    EXPECT_LT(left, 3 + 8);
    EXPECT_LT(right, 40);

    // Right alignment and frame mode 1: the text ends before W - 3, the outline turns black.
    table().Style[0] = static_cast<uint16_t>(0x1000 | (table().Style[0] & 0x0F00) | 0x0020);
    // RenderSlot draws from the table and the value already read, without a pass, so the changed
    // style shows at once.
    display->RenderSlot(0);
    EXPECT_EQ(picture.pixel(0, 0), QColor(Qt::black).rgb());
    EXPECT_EQ(picture.pixel(79, 23), QColor(Qt::black).rgb());
    // The outline is now black like the text and would be counted as ink. Cutting one pixel off
    // each side leaves 78 by 22.
    const auto inner = picture.copy(1, 1, 78, 22);
    const auto [rightLeft, rightRight] = columnsOf(inner, QColor(Qt::black).rgb());
    EXPECT_GT(rightLeft, 40);
    // Columns in the cut picture are one lower than in the full one, so 1 is added back before
    // comparing with 77.
    EXPECT_LE(rightRight + 1, 80 - 3);

    // A new value is drawn by the next pass.
    const QImage before = picture.copy();
    // 42 and 47 differ in their last digit, which is enough to change the pixels.
    host.words().write(1, 5, 47);
    display->Timer1Timer();
    EXPECT_NE(picture, before);
}

// What a block of the link changed is drawn when the main window hands it over, before the next
// pass; a window whose pass was stopped for a pop-up draws nothing of it.
TEST_F(DisplayTest, ABlockThatChangesANumericsWordIsDrawnBeforeTheNextPass)
{
    decode({pb::RegisterElement{.head = {.width = 80, .height = 24, .background = 0x000000FF, .foreground = 0},
                                .address = 5, .areaFormat = 0x10, .digits = 5}});
    host.words().write(1, 5, 42);
    const auto display = create();
    display->show();
    display->Timer1Timer();
    const QImage &picture = display->ElementImage(0)->Picture();
    // The tick count is kept to show later that the drawing came from DrawChanged and not from a
    // pass.
    const uint8_t ticks = display->Pass().TickCount;
    // The lambda writes one word as the link would and returns what changed. The accessor goes out
    // of scope with the lambda, before DrawChanged starts.
    const auto block = [&](uint16_t value) {
        auto access = host.words().lockBlocks();
        const uint16_t values[] = {value};
        EXPECT_TRUE(access.writeLinkBlock(1, 5, values));
        return registers::ImageChanged{access.changed(), {}};
    };

    const QImage before = picture.copy();
    // Slot 9 is not the slot being drawn. If DrawChanged left its own slot 0 in these globals, the
    // two checks below would show it.
    host.model().CurrentSlot = 9;
    orvex::runtimeGlobals().CurrentImageName = QStringLiteral("NImage9");
    display->DrawChanged(block(47));
    EXPECT_NE(picture, before);
    EXPECT_EQ(display->Pass().TickCount, ticks);
    EXPECT_EQ(host.model().CurrentSlot, 9) << "the slot named before the drawing is named again";
    EXPECT_EQ(orvex::runtimeGlobals().CurrentImageName, QStringLiteral("NImage9"));
    const QImage drawn = picture.copy();
    display->RenderSlot(0);
    EXPECT_EQ(picture, drawn) << "what the renderer draws for 47";

    // A stopped Timer1 is how the window knows that its pass is held. The 50 is written to the
    // registers but the picture must keep showing 47.
    display->Timer1.stop();
    display->DrawChanged(block(50));
    EXPECT_EQ(picture, drawn);
    display->Timer1.start();
    display->DrawChanged(block(51));
    EXPECT_NE(picture, drawn);
}

TEST_F(DisplayTest, CharacterStringDrawsItsHintAndKeysOnItsOwnBackgroundWhileHot)
{
    decode({pb::RegisterElement{.head = {.width = 80, .height = 24, .background = 0x0000FF00, .foreground = 0}}});
    const auto display = create();
    table().Kind[0] = ekChText; // same element image; only the renderer differs
    // The table is altered after the set-up, so the explicit RenderSlot calls below are what bring
    // these values into the picture.
    table().Flags[0] = 1;
    table().Hot[0] = 1;
    display->Controls()[0].Hint = "AB";
    display->RenderSlot(0);
    TTntImage *image = display->ElementImage(0);
    EXPECT_TRUE(image->Transparent);
    // The element's background 0x0000FF00 is pure green, and green stays the transparent key
    // although the slot is hot.
    EXPECT_EQ(image->TransparentColor, QColor(0, 255, 0)) << "the background key, not the hot colour";
    image->FontColor = QColor(0, 0, 255); // apart from the hot background, whatever the project's hot colour
    display->RenderSlot(0);
    EXPECT_GE(columnsOf(image->Picture(), image->FontColor.rgb()).first, 3);

    display->Controls()[0].Hint.clear();
    // Rendering again must start from a clean background, or the ink of "AB" would still be found.
    display->RenderSlot(0);
    EXPECT_EQ(columnsOf(image->Picture(), image->FontColor.rgb()).first, -1) << "an empty string leaves no ink";
}

} // namespace
} // namespace screen_window_test
