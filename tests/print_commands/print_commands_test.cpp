// The main window's print command (F10) and export button over a shown screen: the screen print,
// the focused table's list print and export, and what happens without a table or a printer.
#include "platform/clipboard.h"
#include "platform/machine_root.h"
#include "records/export_request/export_request.h"
#include "records/export_request/screen_image.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/registers/system_registers.h"
#include "tests/support/project_builder/project_builder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace pb = project_builder;

// Each test runs against a temporary folder of its own: SetUp points the environment there,
// creates the forms and loads a one-screen project; TearDown takes all of it back. The forms,
// registers and loaded project are shared by the whole process, so a test that changes more of
// that state must also reset it in TearDown.
class PrintCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // These settings go into the process environment, not into the fixture, so they would
        // outlive the temporary folder they name if TearDown did not unset them.
        qputenv("ZEMLOR_ROOT", dir_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir_.path() + "/config").toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", (dir_.path() + "/messages.log").toUtf8());
        const QString programs = dir_.path() + "/programs";
        QDir().mkpath(programs);
        // A script that ends at once with status 0 takes the place of Folivo, so it leaves the
        // request on the clipboard for the test to compare.
        QFile folivo(programs + "/Folivo");
        ASSERT_TRUE(folivo.open(QIODevice::WriteOnly));
        folivo.write("#!/bin/sh\nexit 0\n");
        // Closing writes out the buffered text. It also has to happen before any launch, since
        // Linux refuses to execute a file that is still open for writing.
        folivo.close();
        folivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("ZEMLOR_PROGRAM_FOLDER", programs.toUtf8());
        orvex::createForms(1);
        // The form belongs to the set made by createForms; this pointer must not be used after
        // destroyForms in TearDown.
        form = orvex::forms().MainForm;
        orvex::globals().dataFolder = platform::programFolder() + "RunDat/";
        orvex::globals().chineseUI = false;
        QDir().mkpath(orvex::globals().dataFolder);
        platform::clearClipboard();

        pb::Project project;
        // The title holds two languages separated by a semicolon: the tests expect "Main" or
        // "Haupt" alone in a request, never the whole text.
        project.screens = {pb::Screen{.number = 1, .title = "Main;Haupt", .elements = {pb::TextElement{}}}};
        orvex::LoadedProject &loaded = orvex::loadedProject();
        loaded.setImage(pb::LoadedImage(project));
        // The header is parsed out of the image, so setImage has to come first. value() throws if
        // the parser refuses the header, which fails the test here instead of later.
        loaded.header = project::parseProjectHeader(loaded.image()).value();
        loaded.screenSize = {480, 272};
        loaded.loaded = true;
    }
    void TearDown() override
    {
        // The table hint and the project language are written by single tests. Left in place, the
        // hint would turn the next test's screen print into a list print, and the language would
        // change the title it expects.
        orvex::runtimeGlobals().TableHint.clear();
        orvex::wordImage().write(registers::kInternalArea, registers::kProjectLanguage, 0);
        orvex::destroyForms();
        orvex::loadedProject() = orvex::LoadedProject{};
        for (const char *name : {"ZEMLOR_ROOT", "XDG_CONFIG_HOME", "ZEMLOR_MESSAGE_LOG", "ZEMLOR_PROGRAM_FOLDER"})
            qunsetenv(name);
    }

    // Sets the screen number first and then refreshes, which creates the display the commands work
    // on. A failed ASSERT only leaves this helper, not the calling test, so a test goes on even
    // when no display came up.
    void showScreen()
    {
        orvex::globals().CurrentScreen = 1;
        form->PageRefresh();
        ASSERT_NE(form->CurrentDisplay(), nullptr);
    }
    // The action is looked up by its object name. findChild gives null for an unknown name and the
    // result is used unchecked, so renaming the action means changing the name here and in
    // trigger().
    void setPrintThroughFolivo(bool on) { form->findChild<QAction *>("PrintManage")->setChecked(on); }
    void trigger(const char *name) { form->findChild<QAction *>(QLatin1String(name))->trigger(); }
    // A log that does not exist yet reads as empty text, so a missing message shows up as a failed
    // comparison.
    QString messages() const
    {
        QFile log(dir_.path() + "/messages.log");
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    // The same text serves as the hint put in and as the tail of the expected request, so the
    // tests show that the description is passed on unchanged, not how it is formatted. It is built
    // on each call because the data folder is known only after SetUp.
    QString recordTable() const
    {
        return records::tableDescriptionText({1, records::TableData::RecordBuffer,
                                              orvex::globals().dataFolder + "Buffer1.db", 1, {{"000000", "36", "V1"}}});
    }

    QTemporaryDir dir_;
    orvex::TMainForm *form = nullptr;
};

TEST_F(PrintCommands, ScreenPrintSavesTheImageAndNamesTheScreenByProjectLanguage)
{
    showScreen();
    setPrintThroughFolivo(true);
    const struct {
        const char *name;
        uint16_t language;
        QString request;
    } cases[] = {
        {"project language 0: Chinese captions, title of language 1", 0, "OPExport#B0\r\nMain\r\n480\r\n272"},
        {"project language 2: English captions, title of language 2", 2, "OPExport#B1\r\nHaupt\r\n480\r\n272"},
    };
    for (const auto &c : cases) {
        // The image of the previous case is removed first; otherwise the second case would pass on
        // the file the first one wrote.
        QFile::remove(records::screenImagePath());
        orvex::wordImage().write(registers::kInternalArea, registers::kProjectLanguage, c.language);
        trigger("N6");
        EXPECT_EQ(platform::clipboardText(), c.request) << c.name;
        EXPECT_TRUE(QFile::exists(records::screenImagePath())) << c.name;
    }
}

TEST_F(PrintCommands, FocusedTableIsPrintedOrExportedAsAList)
{
    showScreen();
    setPrintThroughFolivo(true);
    // The hint is what makes the difference: the same N6 command that prints the screen in the
    // test above now asks for a list.
    orvex::runtimeGlobals().TableHint = recordTable();
    const struct {
        const char *name;
        const char *command;
        QString firstLine;
    } cases[] = {
        {"print command", "N6", "OPExport#P1\r\n"},
        {"export button", "ExportButton", "OPExport#E1\r\n"},
    };
    for (const auto &c : cases) {
        // Clearing between the cases makes a command that sends nothing show up as empty text
        // instead of as the previous request.
        platform::clearClipboard();
        trigger(c.command);
        EXPECT_EQ(platform::clipboardText(), c.firstLine + "Haupt\r\n" + recordTable()) << c.name;
    }
    EXPECT_FALSE(QFile::exists(records::screenImagePath())) << "a list print writes no screen image";
}

TEST_F(PrintCommands, WithoutWhatTheyNeedTheCommandsSendNothing)
{
    // This has to run before showScreen(), while there is no display yet.
    trigger("N6");
    EXPECT_TRUE(platform::clipboardText().isEmpty()) << "no screen window: nothing to print";
    showScreen();
    trigger("ExportButton");
    EXPECT_TRUE(messages().contains("Please select a data list!")) << messages().toStdString();
    EXPECT_TRUE(platform::clipboardText().isEmpty());
}

TEST_F(PrintCommands, DirectPrintWithoutAPrinterTellsSo)
{
    // Whether a printer exists depends on the machine, so it is asked at run time. A skip leaves
    // the test body at once, but TearDown still runs.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer; the setup dialog would wait for a person";
    showScreen();
    setPrintThroughFolivo(false);
    trigger("N6");
    EXPECT_TRUE(messages().contains("You Did Not Install Printer?")) << messages().toStdString();
    EXPECT_TRUE(platform::clipboardText().isEmpty());
}

} // namespace
