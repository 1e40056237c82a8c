// The two loads of the main window, in this process with the offscreen platform: what they leave
// in the window, the registers and the loaded project, and how a failed load ends the program.
#include "tests/project_loading/package_folder.h"

#include "screen_model/font_steps.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/load_seams.h"
#include "shell/orvex/project_load.h"
#include "shell/orvex/recipe_runtime.h"
#include "shell/recipes/recipe_transfer.h"
#include "shell/registers/system_registers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFrame>
#include <QMenuBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>
#include <gtest/gtest.h>

#include <functional>

namespace {

namespace pb = project_builder;
using orvex::globals;
using orvex::loadedProject;

// Size of the retained file in 16-bit words, which makes 2 * 94931 = 189862 bytes.
constexpr int kRetainedWords = 94931;
constexpr int kSecondSection = 65001;   // words of section 1 before area base + 1

// Gives each test a temporary root folder and points the program's files there through environment
// variables. The globals, the loaded project and the register images live as long as the process,
// so SetUp puts back the ones these tests depend on. A test then writes its files, creates the
// forms with create() or createAfterDownload(), runs a load and reads window, registers and logs.
class LoadForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path();
        // Set before any form exists, so that the registry file, the archives and the logs are all
        // looked for under the temporary root.
        qputenv("ZEMLOR_ROOT", root_.toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", (root_ + "/messages.log").toUtf8());
        qputenv("ZEMLOR_EVENT_LOG", (root_ + "/events.log").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root_ + "/config").toUtf8());
        orvex::Globals &g = globals();
        g.forcedClose = false;
        g.chineseUI = false;
        g.CurrentScreen = 0;
        // A value that no load in these tests sets, so simulation mode's login to level 5 shows as
        // a change and its absence in panel mode shows too.
        g.currentAccessLevel = 255;
        loadedProject() = {};
        // The project language is a register word and not part of loadedProject(), so the reset
        // above does not reach it.
        orvex::wordImage().write(registers::kInternalArea, registers::kProjectLanguage, 0);
    }
    // The forms go first, while the variables still point to the temporary folder. Runs after a
    // failed ASSERT as well, hence the check that forms were created at all.
    void TearDown() override
    {
        if (created_)
            orvex::destroyForms();
        for (const char *name : {"ZEMLOR_ROOT", "ZEMLOR_MESSAGE_LOG", "ZEMLOR_EVENT_LOG", "XDG_CONFIG_HOME"})
            qunsetenv(name);
        globals().forcedClose = false;
    }

    // The forms as the program creates them, in the start mode of the registry's Flag.
    orvex::TMainForm &create(int flag)
    {
        // Has to be on disk before createForms, which takes the start mode from it: 0 is
        // simulation, 1 panel, 2 client.
        writeFile(root_ + "/registry/HKEY_LOCAL_MACHINE/Software/Zemlor.ini", "[Values]\nFlag=" + QByteArray::number(flag) + "\n");
        orvex::createForms(1);
        created_ = true;
        return *orvex::forms().MainForm;
    }
    // A panel or client window as it stands after a download: the run folder holds what came.
    orvex::TMainForm &createAfterDownload(int flag)
    {
        orvex::TMainForm &form = create(flag);
        globals().runFolder = runFolder();
        // The folder is made without an archive. The test puts Taverlin.vn6 there before it calls
        // NewConnectInitialize.
        QDir().mkpath(runFolder());
        return form;
    }
    void recreate(int flag)
    {
        orvex::destroyForms();
        created_ = false;
        create(flag);
    }

    QString runFolder() const { return root_ + "/drive_c/Windows/System32/Zemlor/Run1"; }
    // Simulation mode loads from here, while panel and client mode load the archive of the same
    // name in the run folder.
    QString simulationArchive() const { return root_ + "/drive_c/Taverlin.vn6"; }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        loading_test::writeBytes(path, loading_test::bytesOf(bytes));
    }
    // WriteArchive reports its error as text, empty on success. A failing ASSERT leaves only this
    // helper, so the calling test goes on and fails at its own check of the load.
    static void writeArchive(const QString &path, const pb::ProjectPackage &package)
    {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_EQ(pb::WriteArchive(path.toStdString(), pb::Members(package)), "");
    }
    // Link1.Dat in Orvex's layout with $8200 set.
    static void writeRetainedLanguage(const QString &path, uint16_t language)
    {
        QByteArray words(2 * kRetainedWords, '\0');
        // Registers count in words, so the section offset is added before doubling to bytes:
        // register 0 of this section would start at byte 2 * 65001 = 130002.
        const int at = 2 * (kSecondSection + registers::kProjectLanguage);
        // Words are stored low byte first and the high byte stays zero, so this holds languages up
        // to 255.
        words[at] = static_cast<char>(language);
        writeFile(path, words);
    }

    // A log that does not exist reads as empty text. A check that something is absent therefore
    // also passes when nothing was logged.
    QString log(const char *name) const
    {
        QFile f(root_ + "/" + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The forms work through timers and events, which run only while this thread processes them,
    // so a plain sleep would wait in vain. The condition is tested once more after the deadline,
    // so that a result from the last round still counts.
    static bool waitUntil(const std::function<bool()> &ready, int ms = 15000)
    {
        QDeadlineTimer deadline(ms);
        while (!ready() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return ready();
    }

    // The register that both the header's start language and Link1.Dat write; the later of the two
    // is what is read here.
    static uint16_t projectLanguage()
    {
        return orvex::wordImage().read(registers::kInternalArea, registers::kProjectLanguage);
    }

    QTemporaryDir dir_;
    QString root_;
    // True while forms exist. Code that calls destroyForms inside a test must clear it, or
    // TearDown would destroy them a second time.
    bool created_ = false;
};

// The project most tests load. Its values differ from the defaults set in SetUp, so each one found
// after a load must have come from the archive.
pb::ProjectPackage sizedProject()
{
    pb::ProjectPackage p = loading_test::oneScreenPackage();
    p.project.header.screenModel = 15;
    p.project.header.width15 = 800;
    p.project.header.height15 = 480;
    p.project.header.startLanguage = 1;
    p.project.header.hotColor = 0x00C0FF;
    p.project.header.superPassword = "Pass1234";
    // The start screen needs a record of its own, so screen 3 is added next to the one the base
    // package brings.
    p.project.startScreen = 3;
    p.project.screens.push_back(pb::Screen{.number = 3, .elements = {pb::TextElement{.text1 = "B"}}});
    p.project.fontTableStart = 4;
    p.project.extraLanguageCount = 1;
    std::vector<std::string> alarms;
    // 31 lines are expected back as an AlarmTextCount of 11: the count is not the number of lines.
    for (int i = 0; i < 31; ++i)
        alarms.push_back("alarm " + std::to_string(i));
    p.alarms = pb::TextFile{.lines = alarms};
    p.language3 = pb::TextFile{.lines = {"drei"}};
    // Two instructions in slot 0 are what MacroCounts[0] == 2 is checked against.
    p.macros[0] = pb::MacroFile{.instructions = {{.op = 28}, {.op = 28}}};
    return p;
}

// Nothing here calls the load: showing the form starts it through the event loop, so the archive
// has to be in place before create() and the test waits for loaded.
TEST_F(LoadForm, SimulationModeShapesTheWindowAsAPanelAndShowsTheStartScreen)
{
    writeArchive(simulationArchive(), sizedProject());
    orvex::TMainForm &form = create(0);
    form.show();
    ASSERT_TRUE(waitUntil([] { return loadedProject().loaded; }));

    EXPECT_FALSE(globals().forcedClose) << log("messages.log").toStdString();
    // 800 + 7 by 480 + 7.
    EXPECT_EQ(form.screenHost()->size(), QSize(807, 487)) << "screen size 15 from header bytes 109..112, plus 7";
    // 800 + 67 by 480 + 67, which leaves 60 more than the screen host each way.
    EXPECT_EQ(form.size(), QSize(867, 547)) << "the screen size plus 67 each way";
    EXPECT_TRUE(form.screenHost()->isVisibleTo(&form));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    // The middle of the 867 x 547 window.
    EXPECT_TRUE(form.mask().contains(QPoint(433, 273)));
    EXPECT_FALSE(form.mask().contains(QPoint(1, 1))) << "the corners are rounded off";
    EXPECT_EQ(globals().CurrentScreen, 3);
    // SetUp left 255 here, so the 5 comes from simulation mode's login.
    EXPECT_EQ(globals().currentAccessLevel, 5);
    EXPECT_EQ(projectLanguage(), 1);

    const orvex::LoadedProject &p = loadedProject();
    EXPECT_EQ(p.HotStateColor, 0x00C0FFu);
    EXPECT_EQ(p.ExtraLanguages, 1);
    EXPECT_EQ(p.fontSteps.FontSizes, screen_model::FontStepsFor(4).FontSizes);
    EXPECT_EQ(p.fontSteps.CharHeights[0], 10) << "step 2 for a table start of 4";
    EXPECT_EQ(p.AlarmTextCount, 11);
    EXPECT_EQ(p.Language3, QStringList{"drei"});
    EXPECT_EQ(p.macros.MacroCounts[0], 2);
    EXPECT_TRUE(p.SuperPassword.matches("Pass1234"));
}

// The round buttons and the marquee sit on the panel's rim as the load leaves the window: none
// of them over the screen area, none cut by the rounded corners.
TEST_F(LoadForm, SimulationModesDecorationsStayOnTheRimInsideTheCorners)
{
    writeArchive(simulationArchive(), sizedProject());
    orvex::TMainForm &form = create(0);
    form.show();
    ASSERT_TRUE(waitUntil([] { return loadedProject().loaded; }));
    QFrame *host = form.screenHost();
    // Once the layout has placed the screen host on its rim.
    ASSERT_TRUE(waitUntil([&] { return host->mapTo(&form, QPoint(0, 0)) == QPoint(30, 30); }))
        << host->mapTo(&form, QPoint(0, 0)).x() << "," << host->mapTo(&form, QPoint(0, 0)).y();
    // Mapped to the form, because the host and the decorations may have different parents, and the
    // mask is in form coordinates as well.
    const QRect screen(host->mapTo(&form, QPoint(0, 0)), host->size());
    const QRegion outline = form.mask();
    QStringList names = {"RoundButton1", "RoundButton2", "RoundButton3", "RzMarqueeStatus1"};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto *decoration = form.findChild<QWidget *>(name);
        ASSERT_NE(decoration, nullptr);
        EXPECT_TRUE(decoration->isVisibleTo(&form));
        const QRect at(decoration->mapTo(&form, QPoint(0, 0)), decoration->size());
        EXPECT_FALSE(at.intersects(screen)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        // Subtracting the outline leaves the pixels cut off by a corner. QRegion::contains with a
        // rectangle would not do, as it is already true for a partial overlap.
        EXPECT_TRUE(QRegion(at).subtracted(outline).isEmpty()) << at.x() << "," << at.y();
    }
}

struct LanguageCase {
    const char *name;
    int flag;
    // Whether a Link1.Dat with language 2 lies where this start mode reads it.
    bool retainedFile;
    uint16_t expected;
};

// Both sources write the same register, so the order of the steps in a load decides. Each case
// starts from 0, which tells a written 1 or 2 from a register left alone.
TEST_F(LoadForm, WhoseProjectLanguageWinsInEachStartMode)
{
    // The header says language 1, the retained registers say 2.
    const LanguageCase cases[] = {
        {"simulation: the start language comes after Link1.Dat and wins", 0, true, 1},
        {"panel: Link1.Dat from the server comes after the start language and wins", 1, true, 2},
        {"client: likewise", 2, true, 2},
        {"panel without Link1.Dat: the start language", 1, false, 1},
    };
    for (const LanguageCase &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the test and not for each case, so the project, the register, the
        // files and the forms of the case before are cleared here.
        loadedProject() = {};
        orvex::wordImage().write(registers::kInternalArea, registers::kProjectLanguage, 0);
        // Takes the simulation archive and the run folder together, since both lie below drive_c.
        // The Link1.Dat of simulation mode is in the program folder and goes separately.
        QDir(root_ + "/drive_c").removeRecursively();
        QFile::remove(root_ + "/program/Link1.Dat");
        if (created_) {
            orvex::destroyForms();
            created_ = false;
        }
        // Simulation mode loads by itself once shown, so its files are written before the form is
        // created and the result is awaited. The other modes load inside the call to
        // NewConnectInitialize, so loaded can be checked straight after it.
        if (c.flag == 0) {
            writeArchive(simulationArchive(), sizedProject());
            if (c.retainedFile)
                writeRetainedLanguage(root_ + "/program/Link1.Dat", 2);
            orvex::TMainForm &form = create(0);
            form.show();
            ASSERT_TRUE(waitUntil([] { return loadedProject().loaded; }));
        } else {
            orvex::TMainForm &form = createAfterDownload(c.flag);
            writeArchive(runFolder() + "/Taverlin.vn6", sizedProject());
            if (c.retainedFile)
                writeRetainedLanguage(runFolder() + "/Link1.Dat", 2);
            form.NewConnectInitialize();
            ASSERT_TRUE(loadedProject().loaded);
        }
        EXPECT_FALSE(globals().forcedClose);
        EXPECT_EQ(projectLanguage(), c.expected);
    }
}

TEST_F(LoadForm, PanelModeSizesTheScreenHostAndNamesTheHost)
{
    orvex::TMainForm &form = createAfterDownload(1);
    // The host text typed here is expected back in the connect event and in the tool tip of
    // GoToNew.
    form.findChild<QComboBox *>("ComboBox1")->setEditText("10.1.1.5");
    writeArchive(runFolder() + "/Taverlin.vn6", sizedProject());
    form.NewConnectInitialize();
    ASSERT_TRUE(loadedProject().loaded) << log("messages.log").toStdString();
    EXPECT_EQ(form.screenHost()->size(), QSize(807, 487));
    EXPECT_TRUE(form.screenHost()->isVisibleTo(&form));
    EXPECT_EQ(globals().CurrentScreen, 3);
    EXPECT_EQ(globals().currentAccessLevel, 255) << "only simulation mode logs in";
    EXPECT_TRUE(log("events.log").contains("Host[ 10.1.1.5 ]Connect success!")) << log("events.log").toStdString();
    EXPECT_EQ(form.findChild<QPushButton *>("GoToNew")->toolTip(), "10.1.1.5");
    // The test puts only the archive into the run folder. The register data of link 2 is not
    // required: the load succeeds and leaves this event.
    EXPECT_TRUE(log("events.log").contains("Link2.Dat Is no register data!"));
    EXPECT_FALSE(form.windowFlags() & Qt::FramelessWindowHint) << "only simulation mode shapes the window";
}

struct StartWindowCase {
    const char *name;
    int flag;
    bool fullScreen;
    const char *event;   // the one recent event naming the start mode, or none
};

TEST_F(LoadForm, EachStartModeShapesItsWindowAndAnUnknownOneRunsAsAPanel)
{
    // Full-screen display (the default without Orvex.ini) presses Connect: it finds this test's
    // server and no program to start.
    QTcpServer server;
    // Port 0 lets the system pick a free port, which is then handed to the program through
    // ZEMLOR_LINK_PORT.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    qputenv("ZEMLOR_LINK_PORT", QByteArray::number(server.serverPort()));
    // This folder is never created, so pressing Connect cannot start a real program from the test.
    qputenv("ZEMLOR_PROGRAM_FOLDER", (root_ + "/no-programs").toUtf8());
    const StartWindowCase cases[] = {
        {"panel mode with full-screen display", 1, true, nullptr},
        {"client mode keeps a sizeable border", 2, false, nullptr},
        {"an unknown Flag starts as panel mode and says so", 7, true, "Unknown start mode Flag=7: started in panel mode"},
    };
    for (const StartWindowCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the count of start mode events below belongs to this one
        // alone.
        QFile::remove(root_ + "/events.log");
        if (created_) {
            orvex::destroyForms();
            created_ = false;
        }
        orvex::TMainForm &form = create(c.flag);
        form.show();
        QToolBar *bar = form.findChild<QToolBar *>("ToolBar0");
        ASSERT_NE(bar, nullptr);
        // The window is examined only after the start timer has run, since the visible tool bar is
        // the sign that the start steps have taken place.
        ASSERT_TRUE(waitUntil([bar] { return bar->isVisible(); })) << "the start timer showed the commands";
        EXPECT_TRUE(form.menuBar()->isVisible());
        // Flag 7 becomes mode 1, so later code that asks for the start mode sees panel mode and
        // not the unknown number.
        EXPECT_EQ(globals().startMode, c.flag == 2 ? 2 : 1);
        EXPECT_EQ(form.isFullScreen(), c.fullScreen);
        EXPECT_FALSE(form.windowFlags() & Qt::FramelessWindowHint);
        if (!c.fullScreen) {
            EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
        }
        const QStringList modeEvents = log("events.log").split('\n').filter("start mode");
        if (c.event) {
            ASSERT_EQ(modeEvents.size(), 1) << log("events.log").toStdString();
            // Only the end of the line is compared, which leaves room for whatever the log puts in
            // front of the text.
            EXPECT_TRUE(modeEvents[0].endsWith(c.event)) << modeEvents[0].toStdString();
        } else {
            EXPECT_TRUE(modeEvents.isEmpty()) << log("events.log").toStdString();
        }
    }
    // TearDown does not cover these two variables, and a later test must not be sent to the port
    // of a server that is gone.
    qunsetenv("ZEMLOR_LINK_PORT");
    qunsetenv("ZEMLOR_PROGRAM_FOLDER");
}

// Notes what the recipe tick would put on the link.
class SentFrames final : public recipes::TransferHost {
public:
    // Copies the bytes, because the span only views the sender's buffer and may not outlive the
    // call.
    void send(std::span<const uint8_t> frame) override { frames.emplace_back(frame.begin(), frame.end()); }
    void sendUploadScheme(std::span<const link_frames::SchemeEntry>) override { ++schemes; }
    void rebuildScreenScheme() override {}
    // Always 0, and the setter below keeps nothing, so no block position carries over from one
    // tick to the next.
    int32_t lastBlockEnd() const override { return 0; }
    void setLastBlockEnd(int32_t) override {}

    std::vector<std::vector<uint8_t>> frames;
    int schemes = 0;
};

// Ticks of the recipe section as a panel-mode Orvex runs them, long enough for a whole download.
SentFrames recipeTicks(int ticks)
{
    SentFrames sent;
    // The runtime belongs to the process and not to this call: a second call continues where the
    // first stopped, while the returned frames are those of its own ticks only.
    orvex::RecipeRuntime &runtime = orvex::recipeRuntime();
    for (int i = 0; i < ticks; ++i)
        runtime.transfers.Tick(orvex::wordImage(), runtime.RecipeSettings, recipes::LinkRole::Panel, sent);
    return sent;
}

// Runs two loads in the same forms. The second package has no extend part, so settings, pending
// requests and transfer state of the first must be cleared by the load itself and not by new
// values overwriting them.
TEST_F(LoadForm, AProjectWithoutRecipesAfterOneWithThemSendsNoRecipe)
{
    orvex::TMainForm &form = createAfterDownload(1);
    pb::ProjectPackage withRecipes = sizedProject();
    withRecipes.extend = pb::ExtendFile{.recipes = {.on = 1,
                                                    .mode = 2,              // download after each load
                                                    .wordsPerRecipe = 10,
                                                    .recipeCount = 5,
                                                    .downloadAllowed = 1,
                                                    .uploadAllowed = 1,
                                                    .downloadAddress = 300}};
    writeArchive(runFolder() + "/Taverlin.vn6", withRecipes);
    form.NewConnectInitialize();
    ASSERT_TRUE(loadedProject().loaded) << log("messages.log").toStdString();
    // The handler is called directly in place of waiting for its timer. The recipe settings are
    // checked only after it has run.
    form.ExtendSendDlyTimer();
    ASSERT_TRUE(orvex::recipeRuntime().RecipeSettings.recipesOn());
    // Shows that the recipe section really sends in this setup; without it, the empty result after
    // the second load would prove nothing.
    EXPECT_EQ(recipeTicks(30).frames.size(), 1u) << "the first project downloads its current recipe";
    // A download and an upload asked for just before the next project arrives.
    orvex::wordImage().write(registers::kInternalArea, registers::kRecipeControl, 3);

    // Emptying the folder stands for a new download, so that no file of the first project can be
    // read again.
    QDir(runFolder()).removeRecursively();
    QDir().mkpath(runFolder());
    writeArchive(runFolder() + "/Taverlin.vn6", sizedProject());
    form.NewConnectInitialize();
    ASSERT_TRUE(loadedProject().loaded);
    form.ExtendSendDlyTimer();
    EXPECT_EQ(orvex::recipeRuntime().RecipeSettings, recipes::RecipeSettings{});
    // 200 ticks against the 30 in which the first project sent its frame, so a transfer that is
    // merely delayed would show as well.
    const SentFrames after = recipeTicks(200);
    EXPECT_TRUE(after.frames.empty()) << "nothing of the first project's recipes reaches the second PLC";
    EXPECT_EQ(after.schemes, 0) << "nor does its upload change the read scheme";
    // Masked to the two request bits; the test makes no claim about the others in this register.
    EXPECT_EQ(orvex::wordImage().read(registers::kInternalArea, registers::kRecipeControl) & 3, 0);
}

// One piece of what a load brings: set while project A runs, then read after project B is loaded.
struct PerLoadCase {
    const char *name;
    // Also reads the value back, so a case whose setup had no effect stops the test and cannot
    // pass by comparing a default with a default.
    std::function<bool()> setByA;          // true when A's value is really in place
    std::function<void(const std::string &name)> readsBsOrDefault;
};

// Bits count from 0 and alarms from 1, so bit 2 is expected as alarm number kAlarmBit + 1 = 3.
constexpr int kAlarmBit = 2;   // alarm 3 of each project

// Runs one alarm scan on the loaded header and the live register images, using the scan state of
// the current load. It changes that state, so checks of a fresh scan have to come before the first
// call.
periodic::AlarmTick alarmTick()
{
    const project::ProjectHeader &header = loadedProject().header;
    const periodic::AlarmInputs in{header, orvex::wordImage(), orvex::bitImage(),
                                   shell::LinkProtocols{header.link1.protocol, header.link2.protocol},
                                   loadedProject().AlarmTextCount, false, {10, 20, 30}};
    return orvex::currentLoad().alarms.Tick(in);
}

// Fills each piece that project B leaves out or sets differently: screen 5, recipes, macro slots 1
// and 4, Language4 and another alarm mode. When a piece is added to what a load brings, give it a
// value here and a case in the test below.
pb::ProjectPackage projectA()
{
    pb::ProjectPackage p = sizedProject();
    // Replaces the 3 from sizedProject; the test moves to other screens itself.
    p.project.startScreen = 1;
    p.project.screens.push_back(pb::Screen{.number = 5, .elements = {pb::TextElement{.text1 = "A5"}}});
    p.project.header.alarmMode = 1;
    p.project.header.alarmPerBit = 1;
    p.project.header.alarmCount = 5;
    p.extend = pb::ExtendFile{.recipes = {.on = 1, .mode = 1, .wordsPerRecipe = 10, .recipeCount = 5,
                                          .downloadAllowed = 1, .uploadAllowed = 1, .downloadAddress = 300}};
    p.macros[1] = pb::MacroFile{.instructions = {{.op = 28}}};   // Clock.bin
    p.macros[4] = pb::MacroFile{.instructions = {{.op = 28}, {.op = 28}, {.op = 28}}};
    p.language4 = pb::TextFile{.lines = {"vier A"}};
    return p;
}

// Starts on the system menu, so that no project screen of its own is noted before 返回; sounds
// its alarms; has no recipes, no Clock or sub-macros, no fifth screen and no Language4.bin.
pb::ProjectPackage projectB()
{
    pb::ProjectPackage p = loading_test::oneScreenPackage();
    p.project.startScreen = 255;
    p.project.header.alarmMode = 2;
    p.project.header.alarmPerBit = 1;
    p.project.header.alarmCount = 5;
    p.project.header.alarmSoundInterval = 5;
    // Eight lines are expected as an AlarmTextCount of 4, against 11 for project A.
    p.alarms = pb::TextFile{.lines = {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"}};
    return p;
}

// Nothing of project A survives into project B by being left out of a reset: each piece of what
// a load brings reads B's value or its default, and an alarm already on when B arrives is B's news.
TEST_F(LoadForm, EveryPieceOfAProjectLoadIsProjectBsAfterProjectA)
{
    orvex::TMainForm &form = createAfterDownload(1);
    // Set before A is loaded and left on across both loads, so that B finds an alarm that did not
    // change while B was running.
    orvex::bitImage().write(0, kAlarmBit, 1);
    const PerLoadCase cases[] = {
        {"alarm scan: newest alarm, active list and state bytes",
         [] {
             const periodic::AlarmTick tick = alarmTick();
             // A reference, so the checks see the state as the tick above left it.
             const auto &scan = orvex::currentLoad().alarms;
             return tick.append == kAlarmBit + 1 && scan.NewestAlarm == kAlarmBit + 1 && scan.ActiveAlarms.size() == 1
                    && scan.states[kAlarmBit] == 1;
         },
         [](const std::string &name) {
             const auto &scan = orvex::currentLoad().alarms;
             // The reset state is read before this case ticks the scan itself, because that tick
             // fills in the newest alarm and the list again.
             EXPECT_EQ(scan.NewestAlarm, 0) << name;
             EXPECT_TRUE(scan.ActiveAlarms.empty()) << name;
             EXPECT_EQ(scan.states, (std::array<uint8_t, periodic::kAlarmStates>{})) << name;
             EXPECT_EQ(scan.ActiveAlarmCount, -1) << name;
             // The bit that stayed on is B's alarm 3: recorded and, in B's alarm mode, sounded.
             const periodic::AlarmTick tick = alarmTick();
             EXPECT_EQ(tick.append, std::optional<uint16_t>(kAlarmBit + 1)) << name;
             EXPECT_EQ(tick.sound, std::optional<int>(kAlarmBit + 1)) << name;
             EXPECT_EQ(scan.NewestAlarm, kAlarmBit + 1) << name;
         }},
        {"recipe settings and transfers",
         [&form] {
             form.ExtendSendDlyTimer();
             // Put in by hand so that there is something other than 0 to be reset, without running
             // a real transfer.
             orvex::recipeRuntime().transfers.LoadedRecipe = 4;
             return orvex::recipeRuntime().RecipeSettings.recipesOn();
         },
         [&form](const std::string &name) {
             form.ExtendSendDlyTimer();
             EXPECT_EQ(orvex::recipeRuntime().RecipeSettings, recipes::RecipeSettings{}) << name;
             EXPECT_EQ(orvex::recipeRuntime().transfers.LoadedRecipe, 0) << name;
             EXPECT_FALSE(orvex::recipeRuntime().transfers.RecipeUploadActive) << name;
         }},
        {"macro slots and the Clock macro's tick counter",
         [] {
             // One run brings the counter from 0 to 1. The slot sizes are those of project A: one
             // instruction in slot 1 and three in slot 4.
             orvex::RunClockMacro();
             const orvex::MacroRuntime &m = orvex::currentLoad().macros;
             return m.MacroTickCounter == 1 && m.macros[1].size() == 1 && m.macros[4].size() == 3;
         },
         [](const std::string &name) {
             const orvex::MacroRuntime &m = orvex::currentLoad().macros;
             EXPECT_EQ(m.MacroTickCounter, 0u) << name;
             EXPECT_TRUE(m.macros[1].empty()) << name;
             EXPECT_TRUE(m.macros[4].empty()) << name;
             EXPECT_EQ(loadedProject().macros.MacroCounts[4], 0) << name;
             EXPECT_FALSE(m.clockStopped) << name;
             EXPECT_EQ(m.clockOverruns, 0) << name;
         }},
        {"previous screen and where 返回 goes",
         [&form] {
             globals().CurrentScreen = 5;
             orvex::currentLoad().PreviousScreen = 1;
             // Showing screen 5 is what enters it in the back history; assigning CurrentScreen
             // alone would not.
             form.PageRefresh();
             return orvex::currentLoad().backHistory.projectScreen == 5;
         },
         [](const std::string &name) {
             EXPECT_EQ(globals().CurrentScreen, 255) << name;
             EXPECT_EQ(orvex::currentLoad().PreviousScreen, 0) << name;
             EXPECT_EQ(orvex::currentLoad().backHistory.projectScreen, 0) << name << ": B has shown no screen of its own";
         }},
        {"the screen that could not be shown, told once",
         [&form] {
             globals().CurrentScreen = 7;   // A has no screen 7
             form.PageRefresh();
             // The refused number is remembered so that the same failure is not reported at each
             // refresh. Left over from A, it would silence B's own first report.
             return orvex::currentLoad().refusedScreen == 7;
         },
         [](const std::string &name) {
             EXPECT_FALSE(orvex::currentLoad().refusedScreen.has_value())
                 << name << ": B's first request for screen 7 is told again";
         }},
        {"screens kept from the load",
         [] { return loadedProject().screenTables().Show(screen_model::OrvexScreenModel(), 5).has_value(); },
         [](const std::string &name) {
             const auto five = loadedProject().screenTables().Show(screen_model::OrvexScreenModel(), 5);
             // Must be fatal, since error() below may only be read when there is no value. It ends
             // this lambda alone, and the remaining cases still run.
             ASSERT_FALSE(five.has_value()) << name;
             EXPECT_EQ(five.error().fault, screen_model::DecodeFault::ScreenNotFound) << name;
             // Screen 1 comes with B's base package. Finding it shows that the tables were filled
             // from B and not merely emptied.
             EXPECT_TRUE(loadedProject().screenTables().Show(screen_model::OrvexScreenModel(), 1).has_value()) << name;
         }},
        {"text lists and header values",
         [] { return loadedProject().Language4 == QStringList{"vier A"} && loadedProject().AlarmTextCount == 11; },
         [](const std::string &name) {
             EXPECT_TRUE(loadedProject().Language4.isEmpty()) << name;
             EXPECT_EQ(loadedProject().AlarmTextCount, 4) << name;
             EXPECT_EQ(loadedProject().header.startScreen, 255) << name;
             EXPECT_EQ(loadedProject().header.alarmMode, 2) << name;
             EXPECT_EQ(loadedProject().ExtraLanguages, 0) << name;
         }},
    };

    writeArchive(runFolder() + "/Taverlin.vn6", projectA());
    form.NewConnectInitialize();
    ASSERT_TRUE(loadedProject().loaded) << log("messages.log").toStdString();
    // All setups run first, in list order and on the same load, so a later one may change what an
    // earlier one set: the fifth case moves CurrentScreen from 5 to 7. Each setup therefore
    // confirms its own value at once.
    for (const PerLoadCase &c : cases)
        ASSERT_TRUE(c.setByA()) << c.name << ": project A's value is not in place";

    QDir(runFolder()).removeRecursively();
    QDir().mkpath(runFolder());
    writeArchive(runFolder() + "/Taverlin.vn6", projectB());
    form.NewConnectInitialize();
    ASSERT_TRUE(loadedProject().loaded) << log("messages.log").toStdString();
    ASSERT_FALSE(globals().forcedClose) << log("messages.log").toStdString();
    // The same order after B is loaded. The first case ticks the alarm scan again, so a new case
    // that needs an untouched scan has to stand before it.
    for (const PerLoadCase &c : cases)
        c.readsBsOrDefault(c.name);
    EXPECT_EQ(orvex::bitImage().read(0, kAlarmBit), 1) << "the register images outlive the load";
    // SetUp does not clear the bit image, so the alarm would otherwise still be on for the tests
    // that follow.
    orvex::bitImage().write(0, kAlarmBit, 0);
}

struct FailureCase {
    const char *name;
    // Receives the path at which the load will look for the archive. It may write a bad file there
    // or leave the place empty.
    std::function<void(const QString &archive)> prepare;
    const char *message;
    // The expected forcedClose. A missing or empty archive leaves the program running, while an
    // archive that is there but cannot be used ends it.
    bool closes;
    const char *event;
};

// Each case loads a good project, keeps a copy of its image, replaces the archive and loads again.
// Comparing the two images shows that a load which fails halfway, after the archive was opened,
// has not yet touched the project in memory.
TEST_F(LoadForm, AFailedLoadAfterADownloadEndsTheProgramAndKeepsTheProjectInMemory)
{
    const FailureCase cases[] = {
        {"no archive: a warning, the window stays", [](const QString &) {}, "text=Can not find the file!", false, nullptr},
        // What a fresh machine's server sends: it has no project, and says where it looks for one.
        {"an empty archive: the window stays and names the missing project",
         [](const QString &a) { writeFile(a, ""); }, "text=The server has no project to send: ", false,
         "/drive_c/Taverlin.vn6 is missing!"},
        {"a damaged archive", [](const QString &a) { writeFile(a, "7z\xBC\xAF\x27\x1C broken"); }, "text=Fail to open the file!",
         true, nullptr},
        {"a header field past its table",
         [](const QString &a) {
             pb::ProjectPackage p = sizedProject();
             // Overwrites byte 12 of the finished header with 40, a link 1 protocol past the end
             // of the list.
             p.project.header.pokes = {{12, 40}};
             writeArchive(a, p);
         },
         "text=Initialize failure!", true, "Project not loaded: project header byte 12"},
        {"a GUI.bin that is only a header",
         [](const QString &a) {
             pb::ProjectPackage p = sizedProject();
             // Leaves out the GUI.bin the builder would make, so that the 128 zero bytes added
             // below are the only member of that name.
             p.withGuiBin = false;
             p.extra.push_back({"GUI.bin", std::vector<uint8_t>(128, 0)});
             writeArchive(a, p);
         },
         "text=Initialize failure!", true, "holds no screen record"},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(root_ + "/messages.log");
        QFile::remove(root_ + "/events.log");
        if (created_) {
            orvex::destroyForms();
            created_ = false;
        }
        // The case before may have set this, and a case that must not close the program would then
        // fail for the wrong reason.
        globals().forcedClose = false;
        // A good project first, then the download that fails.
        orvex::TMainForm &form = createAfterDownload(1);
        writeArchive(runFolder() + "/Taverlin.vn6", loading_test::oneScreenPackage());
        form.NewConnectInitialize();
        ASSERT_TRUE(loadedProject().loaded);
        const std::vector<uint8_t> before = loadedProject().image();
        // Without this the good archive would still lie there, and the case with no archive would
        // load it again.
        QDir(runFolder()).removeRecursively();
        QDir().mkpath(runFolder());

        c.prepare(runFolder() + "/Taverlin.vn6");
        form.NewConnectInitialize();
        const QString messages = log("messages.log");
        // Both logs were removed at the start of the case, and the good load comes before the
        // failing one, so this text can only belong to the current case.
        EXPECT_TRUE(messages.contains(c.message)) << messages.toStdString();
        EXPECT_FALSE(messages.contains("Exit or not")) << "the close that follows asks nothing";
        EXPECT_EQ(globals().forcedClose, c.closes);
        EXPECT_EQ(loadedProject().image(), before) << "a failed load changes nothing of the loaded project";
        if (c.event) {
            EXPECT_TRUE(log("events.log").contains(c.event)) << log("events.log").toStdString();
        }
    }
}

// The event of a failed load says why in the interface language at the time of the load: Chinese,
// then English, in one process. "Initialize failure!" stays as it is in both.
TEST_F(LoadForm, AFailedLoadsReasonFollowsTheInterfaceLanguage)
{
    const struct {
        bool chineseUI;
        const char *event;
        // A word found only in the other language's reason, so a text put together from both
        // languages fails as well.
        const char *otherLanguage;
    } steps[] = {
        {true, "工程加载失败: 工程文件头第 12 字节: 连接 1 的协议超出协议列表", "protocol"},
        {false, "Project not loaded: project header byte 12: link 1 protocol past the protocol list", "协议"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.event);
        QFile::remove(root_ + "/messages.log");
        QFile::remove(root_ + "/events.log");
        if (created_) {
            orvex::destroyForms();
            created_ = false;
        }
        globals().forcedClose = false;
        // Set before the forms are created and the load runs. The second step switches back in the
        // same process, so a reason text fixed at first use would show up here.
        globals().chineseUI = step.chineseUI;
        orvex::TMainForm &form = createAfterDownload(1);
        pb::ProjectPackage p = sizedProject();
        // The same bad byte in both steps, so that the language is the only thing that differs
        // between the two events.
        p.project.header.pokes = {{12, 40}};
        writeArchive(runFolder() + "/Taverlin.vn6", p);
        form.NewConnectInitialize();
        EXPECT_TRUE(log("messages.log").contains("text=Initialize failure!")) << log("messages.log").toStdString();
        const QString events = log("events.log");
        // The literals hold Chinese text as UTF-8, so they are decoded explicitly before the
        // comparison.
        EXPECT_TRUE(events.contains(QString::fromUtf8(step.event))) << events.toStdString();
        EXPECT_FALSE(events.contains(QString::fromUtf8(step.otherLanguage))) << events.toStdString();
    }
    globals().chineseUI = false;
}

} // namespace
