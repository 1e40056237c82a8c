// Operator input on the screen window's element images: which clicks act, the checks' messages,
// the input panels and what each kind writes and sends.
#include "tests/screen_window/fake_host.h"

#include "screen_model/element_kinds.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/element_image.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "shell/orvex/main_window_messages.h"
#include "tests/support/project_builder/project_builder.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace screen_window_test {
namespace {

namespace pb = project_builder;
using namespace screen_model;
using link_frames::MsgBitBlock;
using link_frames::MsgRegisterBlock;
using orvex::InputPanel;
using orvex::TOPDisplay;

// An input panel that records what it saw when it opened and then closes by itself.
class ScriptedPanel : public QDialog {
public:
    // What the panel does once it is open. A test replaces it to look at the state meanwhile or to
    // accept; left alone, the panel is cancelled.
    std::function<void(ScriptedPanel &)> onShow = [](ScriptedPanel &p) { p.reject(); };
    int opened = 0;

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        ++opened;
        // The zero timer runs the script from the event loop after the show event has ended, so it
        // finds the panel open and can close it. With the panel as context object, the call is
        // dropped if the panel is destroyed first.
        QTimer::singleShot(0, this, [this] { onShow(*this); });
    }
};

// Puts one element on a real display widget over a fake host, sends it mouse events and then looks
// at three places: the host's word and bit images, the messages it sent and the log of message
// boxes.
class DisplayInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Sends the message boxes' captions and texts to a file of this test's own directory,
        // which messages() reads back. It has to be set before the first click that can raise a
        // message.
        qputenv("ZEMLOR_MESSAGE_LOG", (dir_.path() + "/messages.log").toUtf8());
        hostPanel.resize(1024, 768);
        // Start mode 1 with the link up is the normal case. Start mode 0 is the simulation, in
        // which the access check lets every click through.
        host.startMode_ = 1;
        host.connected_ = true;
        // The host only gets pointers; the panels belong to the fixture and keep their counters
        // and scripts when decodeOne is called again.
        for (size_t i = 0; i < panels.size(); ++i)
            host.panels_[i] = &panels[i];
    }
    // The environment belongs to the whole process, so the variable would otherwise carry over
    // into the tests that run after this one.
    void TearDown() override { qunsetenv("ZEMLOR_MESSAGE_LOG"); }

    // One element of that kind in slot 0, 200 x 30 at (10, 10), its fields set by the test.
    void decodeOne(uint8_t kind, const std::function<void(ElementTable &)> &fields = {})
    {
        // The project always holds a register element, which fixes the place and size. Its kind is
        // overwritten in the decoded table afterwards, so any kind can be tested without building
        // its own project record.
        pb::Project project;
        project.screens = {pb::Screen{.number = 1, .elements = {pb::RegisterElement{.head = {.left = 10, .top = 10, .width = 200, .height = 30}}}}};
        const auto image = pb::LoadedImage(project);
        ASSERT_TRUE(DecodeScreen(host.model(), image, 1, SettingsFromHeader(image)).has_value());
        ElementTable &e = table();
        // Entry, flags and Param3 are cleared before the test's own fields are set, so what the
        // register element decoded to does not leak into another kind. Fields not named here or by
        // the test keep their decoded values.
        e.Kind[0] = kind;
        e.Opt1[0] = 0;
        e.Flags[0] = 0;
        e.Param3[0] = 0;
        if (fields)
            fields(e);
        // The display is built after the fields are final. A second call replaces the first
        // display, so a pointer from image() must not be kept across calls.
        display = std::make_unique<TOPDisplay>(&hostPanel);
        display->show();
    }

    ElementTable &table() { return host.model().ElementTable; }
    orvex::TTntImage *image() { return display->ElementImage(0); }
    ScriptedPanel &panel(InputPanel which) { return panels[static_cast<size_t>(which)]; }
    void click(QPoint at = QPoint(5, 5), Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseClick(image(), button, keys, at);
    }
    // A mouse move as the platform delivers it to a widget that tracks the mouse.
    static void move(QWidget *widget, QPoint at)
    {
        // No button is given as pressed, so the element sees a hover and not a drag.
        QMouseEvent event(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    // Returns the whole log so far, or an empty string when no message has been written yet. A
    // test that looks for the same text twice has to remove the file in between.
    QString messages() const
    {
        QFile f(dir_.path() + "/messages.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir_;
    FakeHost host;
    QWidget hostPanel;
    std::array<ScriptedPanel, 4> panels;
    // Declared last and so destroyed first, while the panels, the host panel and the host still
    // exist.
    std::unique_ptr<TOPDisplay> display;
};

// Makes a state text that takes entries on word 40 of area 2. The area starts at bit 2 of Flags,
// so the two low bits stay free for options such as the access check, which a test below adds with
// 0x02.
void stateText(ElementTable &e)
{
    e.Opt1[0] = 1;
    e.AreaFormat[0] = 3;
    e.Flags[0] = 2 << 2;   // area 2
    e.Address[0] = 40;
}

struct ClickCase {
    const char *name;
    Qt::MouseButton button;
    Qt::KeyboardModifiers keys;
    uint16_t after;
};

// All rows click the same element over the same register. The refused clicks come first and must
// leave it at 0, so the last row's 1 is the only step that was taken.
TEST_F(DisplayInputTest, OnlyAPressOfTheLeftButtonAloneActs)
{
    decodeOne(ekDText, stateText);
    const ClickCase cases[] = {
        {"Ctrl held", Qt::LeftButton, Qt::ControlModifier, 0},
        {"Shift held", Qt::LeftButton, Qt::ShiftModifier, 0},
        {"Alt held", Qt::LeftButton, Qt::AltModifier, 0},
        {"right button", Qt::RightButton, {}, 0},
        {"middle button", Qt::MiddleButton, {}, 0},
        {"left button alone", Qt::LeftButton, {}, 1},
    };
    for (const ClickCase &c : cases) {
        click(QPoint(5, 5), c.button, c.keys);
        EXPECT_EQ(host.words().read(2, 40), c.after) << c.name;
    }
}

TEST_F(DisplayInputTest, SecondPressOfADoubleClickDoesNothingButItsReleaseActs)
{
    decodeOne(ekDText, stateText);
    // Press, release, then the double-click press and its release, as the platform sends them.
    QTest::mousePress(image(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(table().Hot[0], 1);
    QTest::mouseRelease(image(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(table().Hot[0], 0);
    // The second press of a double-click arrives as an event type of its own, not as another
    // press, so it is built and sent by hand.
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(5, 5), image()->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image(), &second);
    EXPECT_EQ(host.words().read(2, 40), 1) << "one step for the whole double-click";
    EXPECT_EQ(table().Hot[0], 0);
    // Switched to momentary only now, while the register holds 1, so that the 0 written by the
    // coming release can be seen. The two messages counted below are the first step and this
    // return.
    table().Opt2[0] = 1;   // momentary: the release returns the state to 0
    QTest::mouseRelease(image(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(host.words().read(2, 40), 0);
    EXPECT_EQ(host.sent_.size(), 2u);
}

TEST_F(DisplayInputTest, DoubleClickOnAFunctionKeyPostsOnEachRelease)
{
    // The value has a bit set above the low 16, so the expected 0x21 shows that the upper part is
    // cut off: 0x10021 & 0xFFFF = 0x21.
    decodeOne(ekFunKey, [](ElementTable &e) { e.Param1[0] = 0x10021; });
    QTest::mouseClick(image(), Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(5, 5), image()->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image(), &second);
    QTest::mouseRelease(image(), Qt::LeftButton, {}, QPoint(5, 5));
    // A function key acts on the release of any button with any modifier, unlike the state text
    // above, which needs the left button alone.
    QTest::mouseClick(image(), Qt::RightButton, Qt::ControlModifier, QPoint(5, 5));
    // The key posts its message instead of calling the main window, so the queue must be emptied
    // before anything can be counted.
    QCoreApplication::sendPostedEvents(&host.main_);
    ASSERT_EQ(host.main_.messages.size(), 3u) << "both releases of the double-click and the modified click";
    for (const auto &m : host.main_.messages) {
        EXPECT_EQ(m.number, orvex::WM_FUNCKEY);
        EXPECT_EQ(m.wParam, 0x21) << "the low 16 bits of Param1";
    }
}

TEST_F(DisplayInputTest, FunctionKeyPressInvertsItsPictureUnlessItsFlagSaysNo)
{
    decodeOne(ekFunKey);
    image()->Picture().fill(QColor(10, 20, 30));
    QTest::mousePress(image(), Qt::LeftButton, {}, QPoint(5, 5));
    // Each part becomes 255 minus itself: 10, 20, 30 turns into 245, 235, 225.
    EXPECT_EQ(QColor(image()->Picture().pixel(3, 3)), QColor(245, 235, 225));
    QTest::mouseRelease(image(), Qt::LeftButton, {}, QPoint(5, 5));

    table().Flags[0] = 0x01;
    // Painted afresh, so the result does not depend on what the first press and release left in
    // the picture.
    image()->Picture().fill(QColor(10, 20, 30));
    QTest::mousePress(image(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(QColor(image()->Picture().pixel(3, 3)), QColor(10, 20, 30));
}

TEST_F(DisplayInputTest, AccessRefusalShowsItsMessageAndChangesNothing)
{
    decodeOne(ekDText, [](ElementTable &e) {
        stateText(e);
        // Bit 1 of Flags turns the access check on, and Style then holds the level it compares
        // with. The area bits set by stateText are kept.
        e.Flags[0] |= 0x02;
        e.Style[0] = 0;
    });
    click();
    EXPECT_EQ(host.words().read(2, 40), 0);
    EXPECT_TRUE(host.sent_.empty());
    EXPECT_TRUE(messages().contains("caption=Hint | text=Operation authority is not enough, not operation!"))
        << messages().toStdString();
    // The log still holds the English message from the first click. The Chinese wording can only
    // come from this second one.
    host.chinese_ = true;
    click();
    EXPECT_TRUE(messages().contains("caption=提示 | text=操作权限不够,不能操作 ！"));

    host.accessLevel_ = 0;
    click();
    EXPECT_EQ(host.words().read(2, 40), 1) << "level 0 meets level 0";
    // The level is moved off the 0 that just passed, so this click depends on the start mode. The
    // register goes on from 1 to 2.
    host.accessLevel_ = 255;
    host.startMode_ = 0;
    click();
    EXPECT_EQ(host.words().read(2, 40), 2) << "simulation refuses nothing";
}

TEST_F(DisplayInputTest, NumericElementOpensTheKeypadHotAndSendsTheValueEvenWhenCancelled)
{
    decodeOne(ekRegister, [](ElementTable &e) {
        e.Opt1[0] = 1;
        // The high nibble is the area and the low one the format: 0x30 is area 3 with plain 16-bit
        // values.
        e.AreaFormat[0] = 0x30;
        e.Address[0] = 12;
    });
    host.words().write(3, 12, 777);
    int hotWhileOpen = -1;
    int slotWhileOpen = -1;
    // Runs while the panel is open, which is the only time the element is hot; once click() has
    // returned, the highlight is gone again.
    panel(InputPanel::NumericKey).onShow = [&](ScriptedPanel &p) {
        hotWhileOpen = table().Hot[0];
        slotWhileOpen = host.model().CurrentSlot;
        p.reject();
    };
    click();
    EXPECT_EQ(panel(InputPanel::NumericKey).opened, 1);
    EXPECT_EQ(hotWhileOpen, 1);
    EXPECT_EQ(slotWhileOpen, 0);
    EXPECT_EQ(table().Hot[0], 0);
    ASSERT_EQ(host.sent_.size(), 1u);
    // The panel was cancelled and changed nothing, so the message carries the 777 that was in the
    // register before.
    EXPECT_EQ(std::get<MsgRegisterBlock>(host.sent_[0]), (MsgRegisterBlock{3, 12, {777}}));

    // Only the connection is taken away here, without the host refusing entries, so the keypad
    // still opens and just the sending is left out.
    host.connected_ = false;
    click();
    EXPECT_EQ(panel(InputPanel::NumericKey).opened, 2);
    EXPECT_EQ(host.sent_.size(), 1u) << "nothing goes out without the link";

    table().Opt1[0] = 0;
    click();
    EXPECT_EQ(panel(InputPanel::NumericKey).opened, 2) << "an element without entry opens nothing";
}

TEST_F(DisplayInputTest, StringElementSendsItsWordsAfterTheTextKeyboard)
{
    decodeOne(ekChText, [](ElementTable &e) {
        e.Opt1[0] = 1;
        e.AreaFormat[0] = 5;   // five characters: three words
        // The area sits above the two low bits, so this is area 1.
        e.Flags[0] = 1 << 2;
        e.Address[0] = 30;
    });
    QVariant tag;
    panel(InputPanel::TextKey).onShow = [&](ScriptedPanel &p) {
        tag = p.property("Tag");
        p.accept();
    };
    click();
    EXPECT_EQ(tag.toInt(), 0) << "the keyboard is told the slot";
    ASSERT_EQ(host.sent_.size(), 1u);
    EXPECT_EQ(std::get<MsgRegisterBlock>(host.sent_[0]).values.size(), 3u);
}

TEST_F(DisplayInputTest, SliderClickSetsTheValueAtThePointer)
{
    decodeOne(ekTrackBar, [](ElementTable &e) {
        e.AreaFormat[0] = 0x00;
        e.Address[0] = 8;
        e.Style[0] = 20;
        e.Param1[0] = 100;
        e.Param2[0] = 0;
    });
    // The pointer's place across the 200-pixel image becomes a value within the range: x 115, a
    // little past the middle, gives 58. The word is written to the image here and also sent to the
    // server.
    click(QPoint(115, 10));
    EXPECT_EQ(host.words().read(0, 8), 58);
    ASSERT_EQ(host.sent_.size(), 1u);
    EXPECT_EQ(std::get<MsgRegisterBlock>(host.sent_[0]), (MsgRegisterBlock{0, 8, {58}}));
}

TEST_F(DisplayInputTest, TouchDisabledElementRefusesWithItsMessage)
{
    decodeOne(ekMultiStateSwitch, [](ElementTable &e) {
        e.Opt2[0] = 1;
        // Param4 names the bit that allows the touch, here bit 5 of area 0. It is still 0 at the
        // first click, which is therefore refused with a message.
        e.Param4[0] = 5;
        e.Opt3[0] = 1;
        e.Param1[0] = 8;
        e.Address[0] = 3;
    });
    click();
    EXPECT_EQ(host.words().read(0, 3), 0);
    EXPECT_TRUE(messages().contains("caption=Hint | text=The touch control is not allowed, can not operate!"));
    host.bits().write(0, 5, 1);
    std::vector<int> seen;
    // With the bit set, each click doubles the value from 1 up to the 8 in Param1, and the click
    // after that returns it to 0. The return to 0 is sent like the others, which makes five
    // messages.
    for (int i = 0; i < 5; ++i) {
        click();
        seen.push_back(host.words().read(0, 3));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 8, 0}));
    EXPECT_EQ(host.sent_.size(), 5u);
}

TEST_F(DisplayInputTest, DropDownWritesTheChosenItemAndNothingWithoutAChoice)
{
    decodeOne(ekDropDownBox, [](ElementTable &e) {
        e.Flags[0] = 4;   // area 4
        e.Address[0] = 6;
        e.Param2[0] = 80;
    });
    QRect placed;
    panel(InputPanel::DownList).onShow = [&](ScriptedPanel &p) {
        // Taken while the list is open: it is as wide as the element, as high as Param2 says, and
        // its top left corner sits at the element's lower edge, 30 pixels down.
        placed = p.geometry();
        p.reject();
    };
    // A value that is neither 0 nor the choice made later, so any write by the cancelled list
    // would show.
    host.words().write(4, 6, 9);
    click();
    EXPECT_EQ(host.words().read(4, 6), 9) << "closed without a choice";
    EXPECT_TRUE(host.sent_.empty());
    EXPECT_EQ(placed.size(), QSize(200, 80));
    EXPECT_EQ(placed.topLeft(), image()->mapToGlobal(QPoint(0, 30)));

    panel(InputPanel::DownList).onShow = [](ScriptedPanel &p) {
        // The list hands the chosen item back in its Tag property, and accepting it makes the
        // choice count.
        p.setProperty("Tag", 2);
        p.accept();
    };
    click();
    EXPECT_EQ(host.words().read(4, 6), 2);
    ASSERT_EQ(host.sent_.size(), 1u);
}

struct RefusedEntry {
    const char *name;
    uint8_t kind;
    std::function<void(ElementTable &)> fields;
    // The register or bit the entry writes.
    std::function<int(FakeHost &)> target;
};

// With the link down an entry would change only the images here and be drawn as the PLC's value:
// each entering kind refuses the click with its reason and changes nothing.
TEST_F(DisplayInputTest, WhileTheLinkIsDownEveryEntryIsRefusedWithItsReason)
{
    const RefusedEntry cases[] = {
        {"numeric keypad", ekRegister,
         [](ElementTable &e) {
             e.Opt1[0] = 1;
             e.AreaFormat[0] = 0x30;
             e.Address[0] = 12;
         },
         [](FakeHost &h) { return int(h.words().read(3, 12)); }},
        {"state text", ekDText, stateText, [](FakeHost &h) { return int(h.words().read(2, 40)); }},
        {"bit button", ekBitManipulation,
         [](ElementTable &e) {
             e.Param5[0] = 1;
             e.Flags[0] = 33;
             e.Style[0] = 0x0000;   // set
         },
         [](FakeHost &h) { return int(h.bits().read(0, 33)); }},
        {"string", ekChText,
         [](ElementTable &e) {
             e.Opt1[0] = 1;
             e.AreaFormat[0] = 4;
             e.Flags[0] = 1 << 2;
             e.Address[0] = 50;
         },
         [](FakeHost &h) { return int(h.words().read(1, 50)); }},
    };
    for (const RefusedEntry &c : cases) {
        SCOPED_TRACE(c.name);
        // The host, the log and the panels outlive a row, so each row starts by clearing what the
        // one before left behind. Without this, an old message could pass for the one expected
        // here.
        QFile::remove(dir_.path() + "/messages.log");
        host.sent_.clear();
        host.connected_ = false;
        // The refusal has its own switch on the host. With only the connection off, as in the
        // keypad test above, the panel would still open.
        host.entriesRefused_ = true;
        host.chinese_ = false;
        decodeOne(c.kind, c.fields);
        // Read after decoding and before the click. The test compares with this value because the
        // images keep what earlier rows wrote.
        const int before = c.target(host);
        click();
        EXPECT_TRUE(messages().contains("caption=Orvex | text=The link to the server is down: the entry was not taken!"))
            << messages().toStdString();
        for (const ScriptedPanel &p : panels)
            EXPECT_EQ(p.opened, 0) << "no panel opens for an entry that cannot be sent";
        EXPECT_EQ(c.target(host), before) << "nothing is drawn that the PLC never got";
        EXPECT_TRUE(host.sent_.empty());

        host.chinese_ = true;
        click();
        EXPECT_TRUE(messages().contains("text=与服务器的连接已断开，输入未被接受 ！")) << messages().toStdString();

        // The link is back: the same click acts again.
        host.connected_ = true;
        host.entriesRefused_ = false;
        // The panels run their default script and cancel, yet the keypad and string rows still
        // send, since closing the panel sends the current words either way.
        click();
        EXPECT_FALSE(host.sent_.empty()) << "the entry goes out once the link is back";
        // The next row expects that no panel has opened, so the panels opened by this last click
        // must not count there.
        for (ScriptedPanel &p : panels)
            p.opened = 0;
    }
}

// The date and time entry sets the PC's clock and writes no register: the link has no part in it.
TEST_F(DisplayInputTest, WhileTheLinkIsDownTheDateAndTimeEntriesStillOpen)
{
    for (const uint8_t kind : {ekDate, ekTime}) {
        SCOPED_TRACE(int(kind));
        QFile::remove(dir_.path() + "/messages.log");
        host.connected_ = false;
        host.entriesRefused_ = true;
        decodeOne(kind, [](ElementTable &e) { e.Opt1[0] = 1; });
        // Both kinds use the same panel, so the count starts again for the second one.
        panel(InputPanel::ClockInput).opened = 0;
        click();
        EXPECT_EQ(panel(InputPanel::ClockInput).opened, 1);
        EXPECT_FALSE(messages().contains("link to the server is down")) << messages().toStdString();
        EXPECT_TRUE(host.sent_.empty());
    }
}

struct MomentaryCase {
    const char *name;
    uint8_t kind;
    std::function<void(ElementTable &)> fields;
    std::function<int(FakeHost &)> target;
    std::function<void(FakeHost &)> setTarget;   // the PLC holds 1 there
};

// A momentary press refused while the link is down wrote 0 on its release all the same: over a
// 1 the PLC had set, and sent when the link was back before the button was let go.
TEST_F(DisplayInputTest, AMomentaryPressRefusedWhileTheLinkIsDownLeavesItsReleaseNothingToDo)
{
    const MomentaryCase cases[] = {
        {"momentary bit button on a bit of area 0", ekBitManipulation,
         [](ElementTable &e) {
             e.Param5[0] = 1;
             e.Flags[0] = 33;
             // This style bit makes the button momentary; with 0x0000, as in the table above, a
             // press just sets the bit.
             e.Style[0] = 0x2000;
         },
         [](FakeHost &h) { return int(h.bits().read(0, 33)); }, [](FakeHost &h) { h.bits().write(0, 33, 1); }},
        {"momentary state text", ekDText,
         [](ElementTable &e) {
             stateText(e);
             e.Opt2[0] = 1;
         },
         [](FakeHost &h) { return int(h.words().read(2, 40)); }, [](FakeHost &h) { h.words().write(2, 40, 1); }},
    };
    for (const MomentaryCase &c : cases) {
        SCOPED_TRACE(c.name);
        host.sent_.clear();
        host.connected_ = false;
        host.entriesRefused_ = true;
        decodeOne(c.kind, c.fields);
        // The target holds 1 before the first click, so a release that wrongly writes its 0 shows
        // at once.
        c.setTarget(host);

        click();
        EXPECT_EQ(c.target(host), 1) << "released with the link still down";

        // Press and release are split so that the link can return in between. The release has to
        // go by what became of its own press, not by the state of the link at that moment.
        QTest::mousePress(image(), Qt::LeftButton, {}, QPoint(5, 5));
        host.connected_ = true;
        host.entriesRefused_ = false;
        QTest::mouseRelease(image(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(c.target(host), 1) << "released after the link came back";
        EXPECT_TRUE(host.sent_.empty());

        // A press that was taken still ends with its release.
        QTest::mousePress(image(), Qt::LeftButton, {}, QPoint(5, 5));
        // The target was already 1, so it is the 0 from this release that shows. The two messages
        // are the press and the release.
        QTest::mouseRelease(image(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(c.target(host), 0);
        EXPECT_EQ(host.sent_.size(), 2u);
    }
}

TEST_F(DisplayInputTest, MomentaryBitButtonSetsOnPressAndClearsOnRelease)
{
    decodeOne(ekBitManipulation, [](ElementTable &e) {
        e.Param5[0] = 1;
        e.Flags[0] = 33;
        e.Style[0] = 0x2000;
    });
    QTest::mousePress(image(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(host.bits().read(0, 33), 1);
    QTest::mouseRelease(image(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(host.bits().read(0, 33), 0);
    ASSERT_EQ(host.sent_.size(), 2u);
    // The messages keep the order of the actions: bit 33 of area 0 goes to 1 first and back to 0
    // after it. Sent the other way round, the bit would stay set.
    EXPECT_EQ(std::get<MsgBitBlock>(host.sent_[0]), (MsgBitBlock{0, 33, {1}}));
    EXPECT_EQ(std::get<MsgBitBlock>(host.sent_[1]), (MsgBitBlock{0, 33, {0}}));
}

TEST_F(DisplayInputTest, ReleaseOverARecordTrendMovesItsCursor)
{
    // A buffer longer than a page: the trend's refreshes keep the cursor where it was put.
    (*host.trendStore_.slot(1))[6] = 1000;
    decodeOne(ekLSTrend);
    // The cursor is kept in Address as a pixel column, and the last column of the 200-pixel image
    // is 199.
    EXPECT_EQ(table().Address[0], 199) << "the cursor starts at the right edge";
    // A release alone is enough, with no press before it and with the right button. The cursor
    // takes the x of the pointer, 37.
    QTest::mouseRelease(image(), Qt::RightButton, {}, QPoint(37, 5));
    EXPECT_EQ(table().Address[0], 37);
}

TEST_F(DisplayInputTest, HoverShowsTheRangeAndHighlights)
{
    decodeOne(ekRegister, [](ElementTable &e) {
        // Param1 is the upper end, Param2 the lower one and Param3 the number of decimals: 10 and
        // 500 with one decimal show as 1.0 and 50.0.
        e.Opt1[0] = 1;
        e.Param1[0] = 500;
        e.Param2[0] = 10;
        e.Param3[0] = 1;
    });
    move(image(), QPoint(6, 6));
    EXPECT_EQ(image()->toolTip(), QStringLiteral(" 设定范围:\r\r 1.0~50.0"));
    EXPECT_EQ(table().Hot[0], 1);
    EXPECT_EQ(display->HoverSlot(), 0);
    // The point lies outside the element, which ends at x 210 and y 40, so the display itself gets
    // the move and clears the slot to -1.
    move(display.get(), QPoint(500, 400));
    EXPECT_EQ(table().Hot[0], 0) << "the window background ends the highlight";
    EXPECT_EQ(display->HoverSlot(), -1);
}

TEST_F(DisplayInputTest, HoverOverAStateTextListsItsStates)
{
    // Built without decodeOne because the state texts must come from the project itself; setting
    // fields in the table afterwards would not supply them.
    pb::Project project;
    pb::StateTextElement states{.head = {.left = 10, .top = 10, .width = 100, .height = 20}, .options = 0x01,
                                .items = {{.text1 = "Stop"}, {.text1 = "Run"}}};
    project.screens = {pb::Screen{.number = 1, .elements = {states}}};
    const auto bytes = pb::LoadedImage(project);
    ASSERT_TRUE(DecodeScreen(host.model(), bytes, 1, SettingsFromHeader(bytes)).has_value());
    display = std::make_unique<TOPDisplay>(&hostPanel);
    display->show();
    int slot = -1;
    // Looks the element up by its kind, so the test does not rely on the slot the decoder gives
    // it. The check below stops the test before -1 could be used as an index.
    for (int s = 0; s < kSlotCount; ++s)
        slot = table().Kind[static_cast<size_t>(s)] == ekDText ? s : slot;
    ASSERT_GE(slot, 0);
    // Here AreaFormat is the number of states, so the tip lists items 0 and 1.
    table().AreaFormat[static_cast<size_t>(slot)] = 2;
    move(display->ElementImage(slot), QPoint(3, 3));
    EXPECT_EQ(display->ElementImage(slot)->toolTip(), QStringLiteral(" 0.Stop\r 1.Run")) << "without their line numbers";
}

} // namespace
} // namespace screen_window_test
