// The macros in Orvex: the Initial macro after a simulation-mode load, the Clock macro on the
// 100 ms tick, and a broken macro file reported as a recent event.
#include "tests/project_loading/package_folder.h"
#include "tests/support/project_builder/demo_project.h"

#include "shell/orvex/forms.h"
#include "shell/orvex/load_seams.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/project_load.h"
#include "shell/registers/retained_file.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace {

namespace pb = project_builder;
using orvex::globals;
using orvex::loadedProject;

// Runs the real forms against a temporary folder. The environment variables, the globals and the
// word image belong to the whole process, so each test sets up what it relies on and must not
// count on what an earlier one left.
class MacroWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path();
        qputenv("ZEMLOR_ROOT", root_.toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", (root_ + "/messages.log").toUtf8());
        qputenv("ZEMLOR_EVENT_LOG", (root_ + "/events.log").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root_ + "/config").toUtf8());
        globals().forcedClose = false;
        globals().chineseUI = false;
        loadedProject() = {};
        // These are the words the tests read back. A value left by an earlier test could otherwise
        // pass for the work of the macro under test.
        for (const int address : {100, 500})
            orvex::wordImage().write(0, address, 0);
    }
    void TearDown() override
    {
        // A test may end before any form exists. When there are forms, they are destroyed while
        // the variables still point into the temporary folder.
        if (created_)
            orvex::destroyForms();
        for (const char *name : {"ZEMLOR_ROOT", "ZEMLOR_MESSAGE_LOG", "ZEMLOR_EVENT_LOG", "XDG_CONFIG_HOME"})
            qunsetenv(name);
        globals().forcedClose = false;
    }

    // Orvex in simulation mode with the package as C:\Taverlin.vn6, until the load is done.
    void simulate(const pb::ProjectPackage &package)
    {
        const QString archive = root_ + "/drive_c/Taverlin.vn6";
        QDir().mkpath(QFileInfo(archive).path());
        // The writer returns an error text, and an empty one means success.
        ASSERT_EQ(pb::WriteArchive(archive.toStdString(), pb::Members(package)), "");
        loading_test::writeBytes(root_ + "/registry/HKEY_LOCAL_MACHINE/Software/Zemlor.ini",
                                 loading_test::bytesOf("[Values]\nFlag=0\n"));
        orvex::createForms(1);
        // Set before the wait below, so that TearDown destroys the forms even when the load times
        // out.
        created_ = true;
        orvex::forms().MainForm->show();
        ASSERT_TRUE(waitUntil([] { return loadedProject().loaded; }));
    }

    // A log that cannot be opened reads as empty, so a test can poll for an event before the file
    // has been created.
    QString log(const char *name) const
    {
        QFile f(root_ + "/" + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The load and the 100 ms tick need the event loop, so waiting has to process events and not
    // merely sleep. The condition is asked once more after the deadline, so one met in the last
    // round still counts.
    static bool waitUntil(const std::function<bool()> &ready, int ms = 15000)
    {
        QDeadlineTimer deadline(ms);
        while (!ready() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return ready();
    }

    QTemporaryDir dir_;
    QString root_;
    bool created_ = false;
};

// SetUp cleared the word, so 250 can only have arrived with this load.
TEST_F(MacroWindow, TheDemoInitialMacroSetsTheSetPoint)
{
    simulate(pb::DemoProject());
    EXPECT_FALSE(globals().forcedClose) << log("messages.log").toStdString();
    EXPECT_EQ(orvex::wordImage().read(0, 100), 250) << "D100 := 25.0 with one decimal";
}

// The retained file has to be in place before the load starts. Words take two bytes each with area
// 0 first, so D100 is at offset 200, and 444 = 0x01BC is stored as 0xBC, 0x01.
TEST_F(MacroWindow, TheDemoInitialMacroKeepsASetPointTheImageAlreadyHolds)
{
    // What an operator set on another copy, or before a reconnect, comes back through Link1.Dat.
    std::vector<uint8_t> link1(registers::orvexLayout().bytes(), 0);
    link1[2 * 100] = 444 & 0xFF;       // D100 = 44.4, little-endian
    link1[2 * 100 + 1] = 444 >> 8;
    loading_test::writeBytes(root_ + "/program/Link1.Dat", link1);
    simulate(pb::DemoProject());
    EXPECT_FALSE(globals().forcedClose) << log("messages.log").toStdString();
    EXPECT_EQ(orvex::wordImage().read(0, 100), 444) << "the load leaves a set point the PLC already holds";
}

// One run gives 1, so waiting for at least 3 proves that the macro is run repeatedly.
TEST_F(MacroWindow, TheClockMacroRunsOnEveryTick)
{
    pb::ProjectPackage p = loading_test::oneScreenPackage();
    // D500 := D500 + 1
    p.macros[1] = pb::MacroFile{.instructions = {{.op = 1, .code1 = 1, .value1 = 500, .code2 = 1, .value2 = 500,
                                                  .code3 = 0, .value3 = 1}}};
    simulate(p);
    EXPECT_TRUE(waitUntil([] { return orvex::wordImage().read(0, 500) >= 3; }));
}

// Declared here because the next test needs it and the definition stands further down.
void putMacrosInPlace(project::MacroSlotFiles &files);

// The macro jumps back for ever, so each run ends at a bound and not by itself. Four such runs are
// reported before the stop, and the stop is reported once.
TEST_F(MacroWindow, AClockMacroThatKeepsOverrunningIsStoppedSayingSoOnce)
{
    pb::ProjectPackage p = loading_test::oneScreenPackage();
    // label 1: D500 := D500 + 1, jump to label 1
    p.macros[1] = pb::MacroFile{.instructions = {{.op = 26, .value1 = 1},
                                                 {.op = 1, .code1 = 1, .value1 = 500, .code2 = 1, .value2 = 500,
                                                  .code3 = 0, .value3 = 1},
                                                 {.op = 25, .value1 = 1}}};
    simulate(p);
    const QString stopped = QStringLiteral("no longer runs until the next project load");
    const QString ended = QStringLiteral("; the run was ended");
    ASSERT_TRUE(waitUntil([&] { return log("events.log").contains(stopped); })) << log("events.log").toStdString();
    EXPECT_EQ(log("events.log").count(stopped), 1);
    EXPECT_EQ(log("events.log").count(ended), 4) << "one event for each run that reached a bound before the stop";

    // A value other than 0 shows that the loop did its work before it was stopped. From here on
    // the test calls the macro directly without processing events, so no timer tick can alter the
    // word or the event counts.
    const uint16_t before = orvex::wordImage().read(0, 500);
    ASSERT_NE(before, 0);
    for (int tick = 0; tick < 3; ++tick)
        orvex::RunClockMacro();
    EXPECT_EQ(orvex::wordImage().read(0, 500), before) << "a stopped Clock macro stays stopped";
    EXPECT_EQ(log("events.log").count(stopped), 1);

    // The next load brings the Clock macro back.
    project::MacroSlotFiles again = loadedProject().macros;
    // Works on a copy, because putting a load in place replaces the loaded project the macros came
    // from. The single run after it reaches the bound again, which takes the count of ended runs
    // from 4 to 5.
    putMacrosInPlace(again);
    orvex::RunClockMacro();
    EXPECT_NE(orvex::wordImage().read(0, 500), before);
    EXPECT_EQ(log("events.log").count(ended), 5);
}

// A short macro file does not fail the load: the one whole instruction is kept, counted and run,
// and the event names the file.
TEST_F(MacroWindow, ABrokenMacroFileKeepsItsWholeInstructionsAndSaysSo)
{
    pb::ProjectPackage p = loading_test::oneScreenPackage();
    // Three declared, one present: D100 := 7.
    p.macros[0] = pb::MacroFile{.instructions = {{.op = 11, .code1 = 1, .value1 = 100, .value2 = 7}},
                                .declaredCount = 3};
    simulate(p);
    EXPECT_EQ(loadedProject().macros.MacroCounts[0], 1);
    EXPECT_EQ(orvex::wordImage().read(0, 100), 7);
    EXPECT_TRUE(log("events.log").contains("Initial.bin")) << log("events.log").toStdString();
}

// The QByteArray copies the bytes, so it stays valid after the local vector is gone.
QByteArray fileOf(const pb::MacroFile &file)
{
    const std::vector<uint8_t> bytes = pb::EncodeMacroFile(file);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The macros of a load put in place, as a project load does with everything it brings.
void putMacrosInPlace(project::MacroSlotFiles &files)
{
    orvex::ProjectLoad next;
    // This comes before the copy into the project because it also fills in the counts in files.
    // Copied earlier, the project would carry the old ones.
    orvex::LoadMacros(next.macros, files);
    next.project.macros = files;
    orvex::putInPlace(std::move(next));
}

// Needs no window, as the macros are put in place and run directly. File 0 is the Initial macro
// and sub-macro n is file n + 1, so the call to 3 reaches file 4.
TEST(MacroLoads, ASubMacroMissingFromTheNextProjectIsGone)
{
    // The Initial macro calls sub-macro 3, which sets D600 := 5.
    project::MacroSlotFiles first;
    first.files[0] = fileOf({.instructions = {{.op = 27, .value1 = 3}}});
    first.files[4] = fileOf({.instructions = {{.op = 11, .code1 = 1, .value1 = 600, .value2 = 5}}});
    putMacrosInPlace(first);
    EXPECT_EQ(first.MacroCounts[4], 1);

    project::MacroSlotFiles second;
    second.files[0] = first.files[0];
    putMacrosInPlace(second);
    EXPECT_EQ(second.MacroCounts[4], 0);
    // Starts the word at 0, so that a 5 could come only from an instruction left over in slot 4.
    orvex::wordImage().write(0, 600, 0);
    orvex::RunMacro(0);
    EXPECT_EQ(orvex::wordImage().read(0, 600), 0) << "slot 4 keeps nothing of the first project";

    // Putting the first project back must make the same call write 5. This shows that the 0 above
    // came from the missing sub-macro and not from a call that does nothing.
    putMacrosInPlace(first);
    orvex::RunMacro(0);
    EXPECT_EQ(orvex::wordImage().read(0, 600), 5);
}

} // namespace
