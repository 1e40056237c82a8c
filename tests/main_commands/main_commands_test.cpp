// Every command of the main window: its item, its key, its guard with nobody logged in and with a
// logged-in user, and what the command visibly does.
#include "tests/main_commands/command_fixture.h"

#include "platform/programs.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/key_pad_form/simulate_ker_frm.h"
#include "screen_runtime/screen_window/drawing_options.h"
#include "shell/orvex/about_form.h"
#include "shell/orvex/annal_buffer_form.h"
#include "shell/orvex/recent_events.h"
#include "shell/orvex/send_path.h"
#include "shell/orvex/tsc_ctrl_form.h"
#include "shell/orvex/xls_mdb_form.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTcpSocket>

#include <functional>

namespace {

using command_fixture::MainWindowCommands;

// Triggers the main window's actions one by one and judges each from outside: by the message, tool
// and shell-open logs, check marks, visible widgets, the modal window's name and the project
// language word. The large table test takes each row through reset, optional preparation, access
// level, trigger and two checks, one for the refusal text and one for the effect. Later tests
// cover what one trigger cannot show, such as cycling, switching back, closing and absent
// programs. Forms, globals and logs outlive a row, so the order reset, level, trigger matters. The
// about window tests at the end do without the fixture.
constexpr uint8_t kNobody = 255;
constexpr uint8_t kLoggedIn = 0;
const char *const kGuardText = "The administrator has not logged in, can not operate!";

// A LoggedIn row must be refused at kNobody and work at kLoggedIn; a None row must work at both
// levels.
enum class Guard { None, LoggedIn };

// The effect is evaluated on refused runs too and has to be false there. A row therefore needs a
// starting state in which its effect does not already hold; where the common reset cannot give
// that, the row brings its own prepare.
struct CommandCase {
    const char *name;
    const char *item;            // object name of the menu item or button
    // Compared for equality, so a row with an empty sequence also asserts that the item has no
    // shortcut.
    QKeySequence key;
    Guard guard;
    // The effect, seen after the command ran; `modal` is the modal window it opened.
    std::function<bool(MainWindowCommands &, const QString &modal)> seen;
    // Puts the state the effect is seen against in place, after the common reset.
    std::function<void(MainWindowCommands &)> prepare = {};
};

class CommandTable : public MainWindowCommands {
protected:
    // The result of action() is used without a null check, so the name must belong to an item
    // outside the screen windows.
    bool isChecked(const char *name) const { return action(name)->isChecked(); }
    bool visible(QWidget *w) const { return w != nullptr && w->isVisible(); }

    // The state every row starts from.
    void reset()
    {
        // The logs are searched as whole files, so a line left by an earlier run would pass for
        // this one. A missing file reads as empty text.
        QFile::remove(messageLog());
        QFile::remove(shellOpenLog());
        QFile::remove(toolLog());
        orvex::OrvexForms &f = orvex::forms();
        // These windows stay open after the command that showed them. Without hiding them, the
        // refused run of the lookup table button would still see the table that N21 opened one row
        // before.
        for (QWidget *w : std::initializer_list<QWidget *>{f.OccurrenceFrm, f.AnnalBufferFrm, f.XlsMdbFrm, f.TSCCtrlFrm,
                                                           form->findChild<QFrame *>("Panel8")})
            w->hide();
        // Each toggle starts opposite to what its row expects: S1 starts off and must end on, T1
        // starts on and its bar must end hidden. setChecked emits toggled but not triggered, so
        // this does not count as choosing the item.
        const std::pair<const char *, bool> states[] = {{"S1", false},     {"FullShow", true}, {"T1", true},
                                                        {"N8", true},      {"F6", true},       {"W2", true},
                                                        {"SoftKey", false}, {"PrintManage", false}, {"N23", true}};
        for (const auto &[name, on] : states)
            action(name)->setChecked(on);
        orvex::forms().SimulateKerFrm->setVisible(true);
        // The row for N11 wants both the stored entry and the check mark, so both are put back
        // here.
        platform::removeAutostartCommand("Orvex");
        action("N11")->setChecked(false);
        // Writing the word does not by itself move the menu marks; ApplyLanguageMenus afterwards
        // brings them in line with language 0.
        orvex::wordImage().write(registers::kInternalArea, registers::kProjectLanguage, 0);
        form->ApplyLanguageMenus();
    }

    // Succeeds when the window has connected to the loopback server and the link has dropped
    // again. The pending check covers a connection the event loop had already accepted during the
    // trigger, which the wait for a new one would miss.
    bool connectionArrived()
    {
        if (!server_.waitForNewConnection(3000) && !server_.hasPendingConnections())
            return false;
        // The server side closes again, so that the next press meets a link at rest.
        delete server_.nextPendingConnection();
        return QTest::qWaitFor([] { return !orvex::linkConnected(); }, 3000);
    }
};

// When no modal window opened the noted name is empty, so the comparison fails, as a refused run
// requires. The lambda keeps the bare pointer, so pass a string literal.
const auto modalIs = [](const char *name) {
    return [name](MainWindowCommands &, const QString &modal) { return modal == QLatin1String(name); };
};

TEST_F(CommandTable, EveryCommandWithItsKeyGuardAndEffect)
{
    // The effects work through this reference and not through their MainWindowCommands parameter:
    // the helpers are protected, and C++ lets a derived class reach them only through its own
    // type. isChecked and visible are also not members of the base.
    auto &t = *this;
    const auto messageSays = [&t](const char *text) { return [&t, text](MainWindowCommands &, const QString &) {
        return t.messages().contains(QLatin1String(text)); }; };
    const auto toolRuns = [&t](const char *tool) { return [&t, tool](MainWindowCommands &, const QString &) {
        return t.toolStarted(QLatin1String(tool)); }; };
    // Takes a function instead of a pointer, so that the widget is looked up after the command has
    // run.
    const auto shows = [&t](std::function<QWidget *()> widget) { return [&t, widget](MainWindowCommands &, const QString &) {
        return t.visible(widget()); }; };
    const auto languageIs = [&t](int language, const char *item) {
        return [&t, language, item](MainWindowCommands &, const QString &) {
            return t.projectLanguage() == language && t.isChecked(item); };
    };
    // Changes the word and leaves the menus alone. Project language 1 needs it: after reset the
    // word is 0 and N33 is checked, which is already that row's effect. Starting from 2, a refused
    // run keeps 2 and fails the check, while a granted run has to bring the word back to 0.
    const auto startLanguage = [](int language) { return [language](MainWindowCommands &) {
        orvex::wordImage().write(registers::kInternalArea, registers::kProjectLanguage, static_cast<uint16_t>(language)); }; };

    const CommandCase cases[] = {
        {"connect", "N3", Qt::Key_F5, Guard::None, [&t](auto &, auto &) { return t.connectionArrived(); }},
        {"recent events", "N20", Qt::Key_F6, Guard::None, shows([] { return orvex::forms().OccurrenceFrm; })},
        {"page setup without a printer", "N4", Qt::Key_F9, Guard::None, messageSays("You Did Not Install Printer?")},
        {"login", "N31", {}, Guard::None, modalIs("EntryFrm")},
        {"user management", "N32", {}, Guard::LoggedIn, modalIs("UserTabFrm")},
        {"record buffers", "N14", Qt::Key_F8, Guard::None, shows([] { return orvex::forms().AnnalBufferFrm; })},
        {"lookup table", "N21", {}, Guard::LoggedIn, shows([] { return orvex::forms().XlsMdbFrm; })},
        {"lookup table button", "LookupButton", {}, Guard::LoggedIn, shows([] { return orvex::forms().XlsMdbFrm; })},
        {"label printer", "N22", {}, Guard::LoggedIn, shows([] { return orvex::forms().TSCCtrlFrm; })},
        {"label printer button", "LabelButton", {}, Guard::LoggedIn, shows([] { return orvex::forms().TSCCtrlFrm; })},
        {"start with the session", "N11", {}, Guard::LoggedIn,
         [&t](auto &, auto &) { return platform::autostartCommand("Orvex").has_value() && t.isChecked("N11"); }},
        {"power off at exit", "S1", {}, Guard::LoggedIn, [&t](auto &, auto &) { return t.isChecked("S1"); }},
        {"full screen", "FullShow", {}, Guard::LoggedIn,
         [&t](auto &, auto &) { return !t.isChecked("FullShow") && t.messages().contains("When the software is restarted"); }},
        {"standard bar", "T1", {}, Guard::None, [&t](auto &, auto &) { return !t.bar("ToolBar0")->isVisible(); }},
        {"address bar", "N8", {}, Guard::None, [&t](auto &, auto &) { return !t.bar("ToolBar1")->isVisible(); }},
        {"simulated key pad", "N23", {}, Guard::None, [](auto &, auto &) { return !orvex::forms().SimulateKerFrm->isVisible(); }},
        {"font optimisation", "F6", {}, Guard::None,
         [&t](auto &, auto &) { return !t.isChecked("F6") && !t.isChecked("W2") && !orvex::drawingOptions().FontOptimised; }},
        {"its twin", "W2", {}, Guard::None,
         [&t](auto &, auto &) { return !t.isChecked("F6") && !t.isChecked("W2") && !orvex::drawingOptions().FontOptimised; }},
        {"run options", "N26", Qt::Key_F3, Guard::LoggedIn, modalIs("IPaddListFrm")},
        {"run options button", "OptionsButton", {}, Guard::LoggedIn, modalIs("IPaddListFrm")},
        {"memo book", "N24", Qt::Key_F4, Guard::None, modalIs("BWLFrm")},
        {"memo book button", "MemoButton", {}, Guard::None, modalIs("BWLFrm")},
        {"video capture", "N37", Qt::Key_F7, Guard::None, toolRuns("guvcview")},
        {"soft keyboard", "SoftKey", {}, Guard::None, [&t](auto &, auto &) { return t.isChecked("SoftKey"); }},
        {"print through Folivo", "PrintManage", {}, Guard::None, [&t](auto &, auto &) { return t.isChecked("PrintManage"); }},
        {"system information", "N38", {}, Guard::None, toolRuns("hardinfo")},
        {"task manager", "N39", {}, Guard::None, toolRuns("gnome-system-monitor")},
        {"device manager", "N40", {}, Guard::None, toolRuns("hardinfo")},
        {"disk management", "N41", {}, Guard::None, toolRuns("gnome-disks")},
        {"control panel", "N42", {}, Guard::None, toolRuns("gnome-control-center")},
        {"source extraction", "N25", {}, Guard::None, modalIs("ExDS6Frm")},
        {"help opens the help file", "N43", Qt::Key_F1, Guard::None,
         [&t](auto &, auto &) { return t.toolStarted("xchm") && read(t.toolLog()).contains("Build.chm"); }},
        {"contact mail", "N44", {}, Guard::None,
         [&t](auto &, auto &) { return read(t.shellOpenLog()).contains("mailto:support@zemlor.example"); }},
        {"home page", "N45", {}, Guard::None,
         [&t](auto &, auto &) { return read(t.shellOpenLog()).contains("https://zemlor.example"); }},
        {"about", "N46", {}, Guard::None, modalIs("ZemDebugAboutFrm")},
        {"about with its key", "N47", Qt::Key_F2, Guard::None, modalIs("ZemDebugAboutFrm")},
        {"project language 1", "N33", {}, Guard::LoggedIn, languageIs(0, "N33"), startLanguage(2)},
        {"project language 2", "N34", {}, Guard::LoggedIn, languageIs(1, "N34")},
        {"project language 3", "N35", {}, Guard::LoggedIn, languageIs(2, "N35")},
        {"project language 4", "N36", {}, Guard::LoggedIn, languageIs(3, "N36")},
        {"language button", "LangBut", {}, Guard::LoggedIn, languageIs(1, "N34")},
        {"volume button", "VolumeButton", {}, Guard::None,
         shows([&t] { return t.form->findChild<QFrame *>("Panel8"); })},
    };

    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.name);
        QAction *command = action(c.item);
        ASSERT_NE(command, nullptr) << c.item;
        EXPECT_EQ(command->shortcut(), c.key);
        // User management, for example, gives refused = true in the first pass and false in the
        // second; recent events gives false in both.
        for (const uint8_t level : {kNobody, kLoggedIn}) {
            const bool refused = c.guard == Guard::LoggedIn && level == kNobody;
            SCOPED_TRACE(level == kNobody ? "nobody logged in" : "logged in");
            reset();
            if (c.prepare)
                c.prepare(*this);
            orvex::globals().currentAccessLevel = level;
            // A modal command does not return from trigger() until its window closes. The helper
            // queues a zero timer beforehand, which fires inside the modal window's own event
            // loop, notes the object name and closes it.
            const QString modal = triggerNotingModal(command);
            EXPECT_EQ(messages().contains(kGuardText), refused) << messages().toStdString();
            // Effects that poll, such as toolRuns with its 5 seconds, stand on unguarded rows. On
            // a guarded row the refused pass would wait out the whole limit before giving false.
            EXPECT_EQ(c.seen(*this, modal), !refused) << "modal: " << modal.toStdString();
        }
    }
}

// Each of them ends the window, so each gets a window of its own.
TEST_F(CommandTable, ExitCommandsAskAndClose)
{
    for (const char *item : {"N19", "N1", "ExitButton"}) {
        SCOPED_TRACE(item);
        // Replaces the forms and the form pointer, so the action is looked up again afterwards.
        // The log is removed after this call to drop anything written during the start.
        startWindow();
        QFile::remove(messageLog());
        orvex::globals().currentAccessLevel = kNobody;
        action(item)->trigger();
        EXPECT_TRUE(messages().contains("Exit or not")) << messages().toStdString();
        EXPECT_FALSE(form->isVisible());
    }
}

TEST_F(CommandTable, LanguageButtonCyclesThroughTheProjectsLanguages)
{
    // Loaded before reset, so that the menus are applied with the new count of extra languages.
    loadProject(2);
    orvex::globals().currentAccessLevel = kLoggedIn;
    reset();
    // The word counts from 0 and the captions from 1, so word 1 reads "Language 2". The fourth
    // step wraps from 3 to 0, and the fifth shows that the cycle goes on from there.
    const struct {
        int language;
        const char *item;
        const char *caption;
    } steps[] = {{1, "N34", "Language 2"}, {2, "N35", "Language 3"}, {3, "N36", "Language 4"}, {0, "N33", "Language 1"},
                 {1, "N34", "Language 2"}};
    for (const auto &step : steps) {
        action("LangBut")->trigger();
        EXPECT_EQ(projectLanguage(), step.language);
        EXPECT_EQ(action("LangBut")->text(), QLatin1String(step.caption));
        // Checks all four items, so a mark left behind on the previous language fails as well.
        for (const char *item : {"N33", "N34", "N35", "N36"})
            EXPECT_EQ(isChecked(item), std::string(item) == step.item) << item << " after language " << step.language;
    }
}

TEST_F(CommandTable, LanguageMenusFollowALoadedLanguageWithoutARedraw)
{
    showScreen();
    const orvex::TOPDisplay *before = form->CurrentDisplay();
    orvex::wordImage().write(registers::kInternalArea, registers::kProjectLanguage, 3);
    form->ApplyLanguageMenus();
    EXPECT_TRUE(isChecked("N36"));
    EXPECT_FALSE(isChecked("N33"));
    EXPECT_EQ(action("LangBut")->text(), QStringLiteral("Language 4"));
    EXPECT_EQ(form->CurrentDisplay(), before) << "a load applies the menus without drawing the screen again";
}

TEST_F(CommandTable, TogglesActAtOnceAndBackAgain)
{
    orvex::globals().currentAccessLevel = kLoggedIn;
    reset();
    // SetUp points XDG_CONFIG_HOME into the temporary folder, which keeps the entry out of the
    // real session's autostart.
    const QString entry = dir_.path() + "/config/autostart/Orvex.desktop";
    action("N11")->trigger();
    ASSERT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(read(entry).contains("Exec=\"" + QCoreApplication::applicationFilePath() + "\"")) << read(entry).toStdString();
    action("N11")->trigger();
    EXPECT_FALSE(QFile::exists(entry)) << "a second click removes the entry";
    EXPECT_FALSE(isChecked("N11"));

    for (const auto &[item, barName] : {std::pair{"T1", "ToolBar0"}, std::pair{"N8", "ToolBar1"}}) {
        action(item)->trigger();
        EXPECT_FALSE(bar(barName)->isVisible()) << item;
        action(item)->trigger();
        EXPECT_TRUE(bar(barName)->isVisible()) << item;
    }

    showScreen();
    // Kept for comparing addresses and not dereferenced, since the redraw puts another screen
    // window in its place.
    const orvex::TOPDisplay *before = form->CurrentDisplay();
    action("W2")->trigger();
    EXPECT_FALSE(isChecked("F6"));
    EXPECT_NE(form->CurrentDisplay(), before) << "the screen is drawn again with the new setting";
    // Pressing the other twin switches the setting back on, and the mark on W2 must follow: the
    // two items stand for one setting.
    action("F6")->trigger();
    EXPECT_TRUE(isChecked("W2"));
    EXPECT_TRUE(orvex::drawingOptions().FontOptimised);
}

TEST_F(CommandTable, RefusedTogglesKeepTheirState)
{
    reset();
    orvex::globals().currentAccessLevel = kNobody;
    // Qt flips a checkable action before it emits triggered, so a refusal has to put the mark
    // back. FullShow starts on and the other two off, which covers both directions.
    for (const char *item : {"N11", "S1", "FullShow"}) {
        const bool before = isChecked(item);
        action(item)->trigger();
        EXPECT_EQ(isChecked(item), before) << item;
    }
    EXPECT_FALSE(platform::autostartCommand("Orvex"));
}

TEST_F(CommandTable, LinkIconStartsTheRemoteDesktop)
{
    auto *icon = form->findChild<QLabel *>("LAN_i1");
    ASSERT_NE(icon, nullptr);
    QTest::mousePress(icon, Qt::LeftButton);
    EXPECT_TRUE(toolStarted("remmina"));
}

TEST_F(CommandTable, ConnectedHostIsTheHostOfTheLink)
{
    EXPECT_TRUE(form->connectedHost().isEmpty());
    action("N3")->trigger();
    // The accepted socket is left pending, not deleted as in connectionArrived, so the link is
    // still up for the host check.
    ASSERT_TRUE(server_.waitForNewConnection(3000) || server_.hasPendingConnections());
    EXPECT_TRUE(orvex::linkConnected());
    EXPECT_EQ(form->connectedHost(), QStringLiteral("127.0.0.1"));
}

TEST_F(CommandTable, CloseDisconnectsAndFreesTheScreenWindowBeforeSaving)
{
    showScreen();
    action("N3")->trigger();
    ASSERT_TRUE(server_.waitForNewConnection(3000) || server_.hasPendingConnections());
    QTcpSocket *peer = server_.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(orvex::linkConnected());
    // A QPointer turns null when its object is destroyed. CurrentDisplay must be null right after
    // close, while the object itself may be deleted a little later from the event loop.
    QPointer<orvex::TOPDisplay> display = form->CurrentDisplay();
    form->close();
    EXPECT_FALSE(orvex::linkConnected());
    EXPECT_EQ(form->CurrentDisplay(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return display.isNull(); }, 2000)) << "the screen window is freed";
    // The state is tested first because waitForDisconnected returns false on a socket that is
    // already unconnected.
    EXPECT_TRUE(peer->state() == QAbstractSocket::UnconnectedState || peer->waitForDisconnected(3000));
    EXPECT_TRUE(QFile::exists(platform::programFolder() + "Orvex.ini"));
    EXPECT_TRUE(QFile::exists(platform::programFolder() + "Link1.Dat")) << "a shown project keeps its registers";
}

// SetUp asks installTools and then sets PATH to the tool folder alone, which stays empty here, so
// programs installed on the machine are not found either.
class CommandsWithoutPrograms : public MainWindowCommands {
protected:
    bool installTools() const override { return false; }
};

// A greyed menu item shows no hint: the item stays offered, and choosing it says what is missing.
TEST_F(CommandsWithoutPrograms, ItemsWithoutAProgramSayWhyWhenPointedAtAndChosen)
{
    // Pairs each item with the key that both its status tip and its message must name; the message
    // must name Orvex.ini too.
    const std::pair<const char *, const char *> items[] = {
        {"N37", "VideoCapture"}, {"N38", "SystemInformation"}, {"N39", "TaskManager"}, {"N40", "DeviceManager"},
        {"N41", "DiskManagement"}, {"N42", "ControlPanel"}, {"N43", "HelpViewer"}};
    for (const auto &[item, key] : items) {
        QAction *command = action(item);
        EXPECT_TRUE(command->isEnabled()) << item;
        EXPECT_TRUE(command->statusTip().contains(QLatin1String(key))) << item << ": " << command->statusTip().toStdString();
        QFile::remove(messageLog());
        command->trigger();
        const QString said = messages();
        EXPECT_TRUE(said.contains("Orvex.ini") && said.contains(QLatin1String(key))) << item << ": " << said.toStdString();
    }
    EXPECT_FALSE(QFile::exists(toolLog())) << "no program was started";
}

} // namespace

namespace {

// The about window has no frame: a click on it is its only close, and a drag moves it instead.
TEST(AboutWindow, AClickClosesItEvenWhenTheHandTremblesAndADragMovesIt)
{
    struct Case {
        const char *name;
        QPoint travel;   // how far the held mouse moves between press and release
        bool closes;
    };
    const Case cases[] = {
        {"a still click", {0, 0}, true},
        {"a click that trembles a pixel", {1, 1}, true},
        {"a drag", {40, 25}, false},
    };
    for (const Case &c : cases) {
        orvex::TZemDebugAboutFrm about(nullptr);
        about.move(100, 100);
        about.show();
        const QPoint at(20, 20);
        QTest::mousePress(&about, Qt::LeftButton, {}, at);
        // Built by hand so that the event carries the left button as held. For the drag, the local
        // point (20,20) plus (40,25) gives (60,45), and the window must go from (100,100) to
        // (140,125). A travel of (1,1) must still count as a click.
        QMouseEvent move(QEvent::MouseMove, QPointF(at + c.travel), about.mapToGlobal(QPointF(at + c.travel)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&about, &move);
        QTest::mouseRelease(&about, Qt::LeftButton, {}, at + c.travel);
        EXPECT_EQ(!about.isVisible(), c.closes) << c.name;
        if (!c.closes) {
            EXPECT_EQ(about.pos(), QPoint(100, 100) + c.travel) << c.name;
        }
    }
}

// The frameless about window closes from a button of its own, in the interface language the
// language file gives it.
TEST(AboutWindow, ItsCloseButtonClosesIt)
{
    orvex::TZemDebugAboutFrm about(nullptr);
    about.show();
    auto *close = about.findChild<QPushButton *>("CloseButton");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("关闭"));
    EXPECT_TRUE(close->isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
}

} // namespace
