// Orvex's main window changing screens: the screen window in the screen host, the pop-up window,
// the PLC's switch request, a function key, and the remote shutdown.
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/element_image.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "screen_runtime/screen_window/window_ch.h"
#include "platform/ini_file.h"
#include "platform/machine_root.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/project_load.h"
#include "shell/orvex/recent_events.h"
#include "shell/loading/builtin_screens.h"
#include "shell/registers/system_registers.h"
#include "tests/support/project_builder/project_builder.h"

#include <QApplication>
#include <QFile>
#include <QWindow>
#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

namespace pb = project_builder;
using orvex::TOPDisplay;

// Address of the switch register, put into the header by loadProject and written in area 0 by the
// PLC test. It differs from addresses 10 and 11, which the screens' own register elements show.
constexpr uint16_t kSwitchRegister = 40;

// Fixture that gives each test its own directory, newly created forms and the same four-screen
// project. The form and popup pointers are borrowed from orvex::forms(), so use them only between
// createForms and destroyForms.
class MainWindowTest : public ::testing::Test {
protected:
    // The environment is set before createForms, so that whatever looks up the root, the
    // configuration or the message log from then on finds the temporary directory. The project
    // comes last; no screen is shown until a test asks for one.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        qputenv("ZEMLOR_ROOT", dir_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir_.path() + "/config").toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", messageLog().toUtf8());
        orvex::createForms(1);
        form = orvex::forms().MainForm;
        popup = orvex::forms().WindowCh;
        loadProject();
    }
    // The forms go first, while the variables and the directory they were created under still
    // exist. dir_ is deleted with the fixture, after this method, so the variables are unset here
    // to keep a later test from inheriting a path that is gone.
    void TearDown() override
    {
        orvex::destroyForms();
        for (const char *name : {"ZEMLOR_ROOT", "XDG_CONFIG_HOME", "ZEMLOR_MESSAGE_LOG"})
            qunsetenv(name);
    }

    QString messageLog() const { return dir_.path() + "/messages.log"; }

    // Fills the loaded project in memory, without a project file. Screens 1 and 3 are normal and 2
    // and 4 are pop-ups, which the tests rely on by number. The function key is the second element
    // of screen 1, so tests reach it as index 1. On screen 3 the key with flag 0x08 and function
    // number 65530 is the one pressBack looks for.
    static void loadProject()
    {
        const pb::Head key{.left = 10, .top = 10, .width = 40, .height = 20};
        pb::Project project;
        project.screens = {
            pb::Screen{.number = 1, .elements = {pb::RegisterElement{.address = 10},
                                                 pb::FunctionKeyElement{.head = key, .flags = 0x04, .targetScreen = 3,
                                                                        .functionNumber = 9}}},
            pb::Screen{.number = 2, .title = "Two;Zwei", .popUpFlag = 1,
                       .popUp = {.positionMode = 0, .width = 150, .height = 80, .titleStyle = 2},
                       .elements = {pb::RegisterElement{.address = 11}}},
            pb::Screen{.number = 3, .elements = {pb::TextElement{}, pb::FunctionKeyElement{.head = key, .flags = 0x08,
                                                                                           .functionNumber = 65530}}},
            pb::Screen{.number = 4, .popUpFlag = 1, .popUp = {.positionMode = 1, .width = 100, .height = 50, .left = 30, .top = 40, .titleStyle = 1},
                       .elements = {pb::TextElement{}, pb::TextElement{}}},
        };
        orvex::LoadedProject &loaded = orvex::loadedProject();
        loaded.setImage(pb::LoadedImage(project));
        // The header is parsed from the image just set, so setImage must come first. The two
        // switch settings below are changed in the parsed header only; parsing the image again
        // would lose them.
        loaded.header = project::parseProjectHeader(loaded.image()).value();
        loaded.header.screenSwitchEnable = true;
        loaded.header.screenSwitchRegister = kSwitchRegister;
        loaded.loaded = true;
    }

    // Changes screen the way the tests need it: the current number is saved as the previous one
    // before it is overwritten, then PageRefresh acts on the new one. PageRefresh may put
    // CurrentScreen back, as it does for a missing screen, and a pop-up that follows a pop-up
    // opens only once the form's posted message is delivered.
    void show(int screen)
    {
        orvex::Globals &g = orvex::globals();
        orvex::currentLoad().PreviousScreen = g.CurrentScreen;
        g.CurrentScreen = screen;
        form->PageRefresh();
    }

    QTemporaryDir dir_;
    orvex::TMainForm *form = nullptr;
    orvex::TWindowCh *popup = nullptr;
};

TEST_F(MainWindowTest, NormalScreenAppearsInTheScreenHost)
{
    show(1);
    TOPDisplay *display = form->CurrentDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->parentWidget(), form->screenHost());
    EXPECT_EQ(display->Tag(), 1);
    EXPECT_TRUE(display->Timer1.isActive());
    EXPECT_NE(display->ElementImage(1), nullptr);
}

// Follows one pop-up from opening through folding and unfolding to closing. While it is open the
// main screen window stays in place but its timer is stopped and the host is disabled; closing
// builds a new main screen window and enables the host again.
TEST_F(MainWindowTest, PopUpScreenOpensInThePopUpWindowAndTheMainWindowStopsRefreshing)
{
    show(1);
    TOPDisplay *main = form->CurrentDisplay();
    show(2);
    ASSERT_TRUE(popup->isVisible());
    TOPDisplay *shown = orvex::runtimeGlobals().PopupDisplay;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->parentWidget(), popup->Panel1);
    // The panel is 3 pixels larger each way than the pop-up's 150 by 80, hence 153 by 83. The same
    // 83 comes back below, where the unfolded window is the 25 pixel title bar plus the panel, 108
    // in all.
    EXPECT_EQ(popup->Panel1->size(), QSize(153, 83));
    // The title is stored as "Two;Zwei"; the label shows only the part before the semicolon.
    EXPECT_EQ(popup->Label1->text(), QStringLiteral("Two"));
    for (QToolButton *button : {popup->Image1, popup->Image2, popup->Image3})
        EXPECT_TRUE(button->isVisibleTo(popup)) << "title style 2 has all three buttons";
    EXPECT_EQ(form->CurrentDisplay(), main);
    EXPECT_FALSE(main->Timer1.isActive());
    EXPECT_TRUE(shown->Timer1.isActive());
    EXPECT_FALSE(form->screenHost()->isEnabled());
    const QWidget *host = form->screenHost();
    const QPoint centred = host->mapToGlobal(QPoint(0, 0))
                           + QPoint((host->width() - popup->width()) / 2, (host->height() - popup->height()) / 2);
    EXPECT_EQ(popup->pos(), centred) << "position mode 0 centres it over the screen host";

    popup->Image1->click();
    EXPECT_EQ(popup->height(), 25) << "folded to its title bar";
    popup->Image2->click();
    EXPECT_EQ(popup->height(), 25 + 83);

    popup->Image3->click();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(orvex::globals().CurrentScreen, 1) << "back to the main screen window's screen";
    ASSERT_NE(form->CurrentDisplay(), nullptr);
    EXPECT_NE(form->CurrentDisplay(), main);
    EXPECT_TRUE(form->CurrentDisplay()->Timer1.isActive());
    EXPECT_TRUE(form->screenHost()->isEnabled());
}

// A pop-up asked for while another is open takes two steps: PageRefresh closes the window, and a
// message posted to the main form opens it again with the new screen.
TEST_F(MainWindowTest, NextPopUpReopensThePopUpWindowWithItsScreen)
{
    show(1);
    show(2);
    show(4);
    EXPECT_FALSE(popup->isVisible()) << "closed until its message comes";
    // Delivers what is posted to the form at once, without running the event loop, so no timer
    // tick can come in between the two checks.
    QCoreApplication::sendPostedEvents(form);
    ASSERT_TRUE(popup->isVisible());
    TOPDisplay *shown = orvex::runtimeGlobals().PopupDisplay;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->ScreenSize(), QSize(100, 50));
    EXPECT_FALSE(popup->Image1->isVisibleTo(popup)) << "title style 1 has only the close button";
    EXPECT_TRUE(popup->Image3->isVisibleTo(popup));
    // Position mode 1 takes left 30 and top 40 from the screen host's corner, so they are mapped
    // to global coordinates before being compared with the window's position.
    EXPECT_EQ(popup->pos(), form->screenHost()->mapToGlobal(QPoint(30, 40)));
}

// The screen windows whose refresh pass runs: after any change exactly one, or the blink, flow
// and sound counters of the shared element table step more than once a tick.
std::vector<TOPDisplay *> runningDisplays()
{
    // Looks through all widgets of the application rather than just the host and the panel, so a
    // screen window left behind elsewhere with a running timer is counted too. The order of
    // allWidgets is not defined; the callers compare with a list of one, where it does not matter.
    std::vector<TOPDisplay *> running;
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *display = qobject_cast<TOPDisplay *>(widget); display != nullptr && display->Timer1.isActive())
            running.push_back(display);
    return running;
}

// One way to close the pop-up: the name goes into the failure trace, and the function acts on the
// window as a user or the window manager would.
struct PopUpClose {
    const char *name;
    std::function<void(orvex::TWindowCh &)> close;
};

// Runs three ways of closing with two pop-ups each, six rounds on the same forms, so a round also
// fails on state that an earlier one left behind.
TEST_F(MainWindowTest, EveryWayOfClosingThePopUpGivesTheMainScreenBack)
{
    const PopUpClose ways[] = {
        {"its close button", [](orvex::TWindowCh &w) { w.Image3->click(); }},
        {"Escape", [](orvex::TWindowCh &w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"the window manager's close", [](orvex::TWindowCh &w) {
             // An ASSERT inside a lambda leaves only the lambda. The test goes on, and the
             // visibility check after the call then fails as well.
             ASSERT_NE(w.windowHandle(), nullptr);
             w.windowHandle()->close();
         }},
    };
    for (const PopUpClose &way : ways) {
        SCOPED_TRACE(way.name);
        show(1);
        for (const int popUpScreen : {2, 4}) {
            SCOPED_TRACE(popUpScreen);
            show(popUpScreen);
            // Lets a pop-up whose opening was put off to a message appear, so the check below
            // holds whether it opened at once or not.
            QCoreApplication::sendPostedEvents(form);
            ASSERT_TRUE(popup->isVisible());
            // Comparing whole lists checks two things at once: the pop-up's screen window runs,
            // and the main screen's has stopped.
            ASSERT_EQ(runningDisplays(), std::vector<TOPDisplay *>{orvex::runtimeGlobals().PopupDisplay.data()});

            way.close(*popup);
            EXPECT_FALSE(popup->isVisible());
            EXPECT_EQ(orvex::runtimeGlobals().PopupDisplay, nullptr);
            EXPECT_EQ(orvex::globals().CurrentScreen, 1);
            ASSERT_NE(form->CurrentDisplay(), nullptr);
            EXPECT_TRUE(form->screenHost()->isEnabled());
            EXPECT_EQ(runningDisplays(), std::vector<TOPDisplay *>{form->CurrentDisplay()});
        }
    }
}

// Closing by a screen change must not act like the close button, which returns to the main
// screen's number: after 1, 2 and 3 the current screen has to be 3, not 1. The second half
// replaces pop-up 4 by pop-up 2 over screen 3.
TEST_F(MainWindowTest, ScreenChangeWhileAPopUpIsShownLeavesOnlyTheNewScreenRunning)
{
    show(1);
    show(2);
    show(3);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(orvex::globals().CurrentScreen, 3) << "the change is not taken back to the main screen's";
    ASSERT_NE(form->CurrentDisplay(), nullptr);
    EXPECT_EQ(form->CurrentDisplay()->Tag(), 3);
    EXPECT_TRUE(form->screenHost()->isEnabled());
    EXPECT_EQ(runningDisplays(), std::vector<TOPDisplay *>{form->CurrentDisplay()});

    show(4);
    show(2);
    QCoreApplication::sendPostedEvents(form);
    ASSERT_TRUE(popup->isVisible()) << "a pop-up after a pop-up opens again";
    EXPECT_FALSE(form->screenHost()->isEnabled());
    EXPECT_EQ(runningDisplays(), std::vector<TOPDisplay *>{orvex::runtimeGlobals().PopupDisplay.data()});
}

TEST_F(MainWindowTest, PopUpEndsTheMainScreensHoverHighlight)
{
    orvex::loadedProject().header.hotColor = 0x0000FF;   // red, apart from the key's own colour
    show(1);
    TOPDisplay *main = form->CurrentDisplay();
    ASSERT_NE(main->ElementImage(1), nullptr);
    // Kept as a copy of the image, so it still holds the plain key after the element is drawn
    // again, and can be compared with both the highlighted and the restored picture.
    const QImage plain = main->ElementImage(1)->Picture();
    main->HoverHighlight(1);
    ASSERT_EQ(main->HoverSlot(), 1);
    ASSERT_TRUE(main->Timer2.isActive());
    ASSERT_NE(main->ElementImage(1)->Picture(), plain) << "the key is drawn in its hover colour";
    show(2);
    EXPECT_EQ(main->HoverSlot(), -1);
    EXPECT_FALSE(main->Timer2.isActive()) << "its end would draw the pop-up's element into the main screen";
    EXPECT_EQ(main->ElementImage(1)->Picture(), plain) << "the key is drawn back before the pop-up opens";
}

// The project has no screen 99. The refusal puts CurrentScreen back to 1, keeps the very same
// screen window instead of building it again, and records an event that names the number.
TEST_F(MainWindowTest, MissingScreenKeepsThePreviousOne)
{
    show(1);
    TOPDisplay *display = form->CurrentDisplay();
    show(99);
    EXPECT_EQ(orvex::globals().CurrentScreen, 1);
    EXPECT_EQ(form->CurrentDisplay(), display);
    const auto &events = orvex::forms().OccurrenceFrm->events();
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(events.back().text.contains(QStringLiteral("99")));
}

// After a load the screen before the first one is screen 0, which the project lacks: back leaves
// the first screen in place and says nothing, and a screen that is missing when asked for is
// still told.
void pressBack(orvex::TMainForm &form);

TEST_F(MainWindowTest, BackFromTheFirstScreenAfterALoadStaysWithoutAWord)
{
    // Set by hand instead of through show(), which would store the current number as
    // PreviousScreen; the test needs the 0 that a load leaves there.
    orvex::globals().CurrentScreen = 3;
    orvex::currentLoad().PreviousScreen = 0;
    form->PageRefresh();
    ASSERT_EQ(form->CurrentDisplay()->Tag(), 3);
    const size_t before = orvex::forms().OccurrenceFrm->events().size();
    pressBack(*form);
    EXPECT_EQ(orvex::globals().CurrentScreen, 3);
    EXPECT_EQ(form->CurrentDisplay()->Tag(), 3);
    EXPECT_EQ(orvex::forms().OccurrenceFrm->events().size(), before);
    show(99);
    EXPECT_EQ(orvex::forms().OccurrenceFrm->events().size(), before + 1) << "a screen asked for is news";
}

// A switch register that keeps asking for a missing screen asks at every tick: the event came 84
// times in 8 s. It is told once until a screen shows or another missing one is asked for.
TEST_F(MainWindowTest, AMissingScreenAskedForAgainAndAgainIsToldOnce)
{
    // Counts the events whose text contains the number's digits. Use numbers such as 98 and 99
    // that do not occur inside other event texts, or the count comes out too high.
    const auto told = [](int screen) {
        int count = 0;
        for (const auto &event : orvex::forms().OccurrenceFrm->events())
            count += event.text.contains(QString::number(screen)) ? 1 : 0;
        return count;
    };
    show(1);
    for (int tick = 0; tick < 5; ++tick)
        show(99);
    EXPECT_EQ(told(99), 1) << "asked for five times in a row";
    show(98);
    EXPECT_EQ(told(98), 1) << "another missing screen is told";
    show(99);
    EXPECT_EQ(told(99), 2) << "and the first again after it";
    show(3);
    ASSERT_EQ(form->CurrentDisplay()->Tag(), 3);
    show(99);
    EXPECT_EQ(told(99), 3) << "a screen shown in between makes the next refusal news";
    EXPECT_EQ(orvex::globals().CurrentScreen, 3);
}

// 250 is not a screen of this project but a request to redraw. The register has to return to 0, or
// the next tick would find the same request again.
TEST_F(MainWindowTest, PlcRequest250ResetsTheRegisterAndRedrawsTheSameScreen)
{
    show(1);
    // A QPointer turns null when its widget is deleted, so a new screen window that happens to get
    // the old address still counts as different.
    const QPointer<TOPDisplay> before = form->CurrentDisplay();
    orvex::wordImage().write(0, kSwitchRegister, 250);
    form->startTimer100ms();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->CurrentDisplay() != before.data(); }, 3000));
    EXPECT_EQ(orvex::wordImage().read(0, kSwitchRegister), 0);
    EXPECT_EQ(orvex::globals().CurrentScreen, 1);
    EXPECT_EQ(form->CurrentDisplay()->Tag(), 1);
}

TEST_F(MainWindowTest, ReleasedFunctionKeyShowsItsScreen)
{
    show(1);
    TOPDisplay *display = form->CurrentDisplay();
    // Only the release is sent, with no press before it, so the release alone must trigger the
    // key. The point (5, 5) lies inside the 40 by 20 key. The change itself comes through a
    // message to the form, hence sendPostedEvents.
    QTest::mouseRelease(display->ElementImage(1), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::sendPostedEvents(form);
    EXPECT_EQ(orvex::globals().CurrentScreen, 3);
    EXPECT_EQ(orvex::currentLoad().PreviousScreen, 1);
    EXPECT_EQ(form->CurrentDisplay()->Tag(), 3);
}

TEST_F(MainWindowTest, RemoteShutdownValueClosesOrvexWithoutAQuestion)
{
    platform::IniFile ini(platform::programFolder() + QStringLiteral("Orvex.ini"));
    // Both settings are saved before the timer starts. The 7 stored here is the value the shutdown
    // register must hold, and the same 7 is written to it below.
    ini.writeInteger(QStringLiteral("Configure"), QStringLiteral("InjStop"), 1);
    ini.writeInteger(QStringLiteral("Configure"), QStringLiteral("InjStopDV"), 7);
    ASSERT_TRUE(ini.save());
    // A start mode of none of the three keeps the start timer from loading or connecting.
    orvex::globals().startMode = 3;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));

    form->startTimer100ms();
    // Gives the timer time to run with the register not yet written, so a close that ignores the
    // value would show up here.
    QTest::qWait(300);
    EXPECT_TRUE(form->isVisible()) << "not before $8255 holds the value";
    orvex::wordImage().write(registers::kInternalArea, registers::kRemoteShutdown, 7);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 5000));
    // The value is cleared when it is acted on, so the request does not stay in the register.
    EXPECT_EQ(orvex::wordImage().read(registers::kInternalArea, registers::kRemoteShutdown), 0);
    QFile log(messageLog());
    // Passes when the log is missing or empty. The streamed part runs only on failure, which is
    // when the file is opened and its text added to the message.
    EXPECT_FALSE(log.exists() && log.size() > 0) << "no question was asked, nor anything said: "
                                                  << (log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : "");
}

// The back key of the shown screen, as the screen window hands it to FunKeyManage.
void pressBack(orvex::TMainForm &form)
{
    screen_model::ScreenModel &model = screen_model::OrvexScreenModel();
    const auto &t = model.ElementTable;
    for (int slot = 0; slot < screen_model::kFirstListSlot; ++slot) {
        const auto s = static_cast<size_t>(slot);
        if (t.Kind[s] == screen_model::ekFunKey && (t.Flags[s] & 0x08) != 0 && t.Param1[s] == 65530) {
            // FunKeyManage receives only the function number, so the slot of the key is put into
            // the model before the call.
            model.CurrentSlot = slot;
            form.FunKeyManage(65530);
            return;
        }
    }
    // This failure does not stop the caller; its own checks on the screen number still run
    // afterwards.
    ADD_FAILURE() << "screen " << orvex::globals().CurrentScreen << " has no back key";
}

struct BackCase {
    const char *name;
    std::vector<int> route;   // the screens shown after project screen 1, in order
    int backTo;
};

// Back must lead to the last project screen, however many built-in screens came between. With
// route {255, 253}, show() leaves 255 as PreviousScreen, yet back is expected to give 1; with {3,
// 255, 253} it gives 3. So PreviousScreen alone cannot decide the target.
TEST_F(MainWindowTest, BackOnEveryBuiltInScreenReturnsToTheProject)
{
    const auto builtin = project::builtin::BuiltinScreenRecords();
    // Works on a copy, because setImage replaces the whole image. The built-in records are added
    // at the end, and the header parsed in loadProject stays as it is, with its switch settings.
    std::vector<uint8_t> image = orvex::loadedProject().image();
    image.insert(image.end(), builtin.begin(), builtin.end());
    orvex::loadedProject().setImage(std::move(image));
    const BackCase cases[] = {
        {"from the system menu", {255}, 1},
        {"from the network settings opened from the menu", {255, 253}, 1},
        {"from the user settings opened from the menu", {255, 251}, 1},
        {"from the menu after a round through the settings", {255, 253, 255, 251, 255}, 1},
        {"from a settings screen after another project screen", {3, 255, 253}, 3},
    };
    for (const BackCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from project screen 1, so the screen an earlier case ended on
        // does not affect it.
        show(1);
        for (const int screen : c.route)
            show(screen);
        pressBack(*form);
        EXPECT_EQ(orvex::globals().CurrentScreen, c.backTo);
        EXPECT_EQ(form->CurrentDisplay()->Tag(), c.backTo);
    }
}

} // namespace
