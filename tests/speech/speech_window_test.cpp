// The main window's speech through the OPSound layer, with a fake engine: function key captions,
// the simulated key pad's keys, the volume hint once start-up is over, silence without voices, and
// the engine released at exit.
#include "tests/speech/fake_speech.h"

#include "screen_runtime/key_pad/key_pad.h"
#include "screen_runtime/key_pad_form/simulate_ker_frm.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/element_image.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/registers/system_registers.h"
#include "tests/support/project_builder/project_builder.h"

#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

namespace pb = project_builder;
using fake_speech::Spoken;

// Runs the main window on a small project built in memory and checks what it says through the fake
// engine. start() sets the environment, installs the fake, creates the forms and loads one screen
// of function keys; showWindow() then shows that screen, and releaseKey() works its keys by slot.
// Speech is read from the fake's shared record, the questions from a message log in the temporary
// folder. The order start(), showWindow(), releaseKey() is binding, as each step uses what the one
// before has set up.
constexpr uint8_t kSystemFunctionFlag = 0x08;
constexpr uint8_t kVolumeUp = 12;

class SpeechWindow : public ::testing::Test {
protected:
    // Lefts of 110, 160 and 210 with a width of 40 leave gaps of 10, so no key covers its
    // neighbour.
    static pb::Head at(uint16_t left) { return {.left = left, .top = 10, .width = 40, .height = 20}; }
    // The environment and the fake come before createForms(), because the voice count and the
    // slider's first value are taken up at start.
    void start(int voices)
    {
        ASSERT_TRUE(dir_.isValid());
        qputenv("ZEMLOR_ROOT", dir_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir_.path() + "/config").toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", (dir_.path() + "/messages.log").toUtf8());
        fake_speech::install(voices);
        orvex::createForms(1);
        form = orvex::forms().MainForm;
        volume = form->findChild<QSlider *>("VolumeAdj");

        pb::Project project;
        const pb::Head first{.left = 10, .top = 10, .width = 40, .height = 20};
        const pb::Head second{.left = 60, .top = 10, .width = 40, .height = 20};
        // The position in this list is the slot given to releaseKey(): 0 is Start, 1 Louder, 2 the
        // message, 3 the record buffer and 4 the shut off.
        project.screens = {pb::Screen{
            .number = 1,
            .elements = {pb::FunctionKeyElement{.head = first, .caption1 = "Start", .caption2 = "Go"},
                         pb::FunctionKeyElement{.head = second, .flags = kSystemFunctionFlag, .systemFunction = kVolumeUp,
                                                .caption1 = "Louder"},
                         // The three questions of the system functions: send message 7, clear
                         // record buffer 1, shut off.
                         pb::FunctionKeyElement{.head = at(110), .flags = kSystemFunctionFlag, .systemFunction = 0,
                                                .functionNumber = 7, .caption1 = "Send", .caption2 = "Send"},
                         pb::FunctionKeyElement{.head = at(160), .flags = kSystemFunctionFlag, .systemFunction = 18},
                         pb::FunctionKeyElement{.head = at(210), .flags = kSystemFunctionFlag, .systemFunction = 30}}}};
        orvex::LoadedProject &loaded = orvex::loadedProject();
        // The image goes in first, since the header is parsed from the loaded image.
        loaded.setImage(pb::LoadedImage(project));
        loaded.header = project::parseProjectHeader(loaded.image()).value();
        loaded.loaded = true;
    }
    void TearDown() override
    {
        // The forms go while the fake is still in place. The loaded project is global and would
        // otherwise carry over into the next test.
        orvex::destroyForms();
        orvex::loadedProject() = orvex::LoadedProject{};
        fake_speech::uninstall();
        for (const char *name : {"ZEMLOR_ROOT", "XDG_CONFIG_HOME", "ZEMLOR_MESSAGE_LOG"})
            qunsetenv(name);
    }

    void showWindow()
    {
        // A start mode of none of the three keeps the start timer from loading or connecting.
        orvex::globals().startMode = 3;
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        // Has to match the number of the project's screen; PageRefresh() then gives the display
        // that releaseKey() takes its elements from.
        orvex::globals().CurrentScreen = 1;
        form->PageRefresh();
        ASSERT_NE(form->CurrentDisplay(), nullptr);
    }
    // A release without a press is enough to work a key. Events posted to the form are delivered
    // before returning, so the caller can check the effect at once.
    void releaseKey(int slot)
    {
        QTest::mouseRelease(form->CurrentDisplay()->ElementImage(slot), Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::sendPostedEvents(form);
    }
    std::vector<Spoken> &spoken() { return fake_speech::record().spoken; }

    QTemporaryDir dir_;
    orvex::TMainForm *form = nullptr;
    QSlider *volume = nullptr;
};

TEST_F(SpeechWindow, SpokenThroughTheLayerInOrder)
{
    start(2);
    EXPECT_EQ(orvex::globals().voiceDeviceCount, 2);
    // Set before the window is shown, so it stands for start-up, when a change of volume must stay
    // unspoken.
    volume->setValue(5);
    EXPECT_TRUE(spoken().empty()) << "the volume read at start is not announced";

    showWindow();
    // A slider step is ten percent: 3 shows as "Set To 30%" and is spoken at 0.3, already the new
    // volume.
    volume->setValue(3);
    EXPECT_EQ(volume->toolTip(), QStringLiteral("Set To 30%"));
    releaseKey(0);
    orvex::forms().SimulateKerFrm->BitBtn1Click(1);
    volume->setValue(10);
    releaseKey(1);   // volume up at the top stays there and still says so, once

    // A key speaks its first caption only: "Start" and not "Go". The last entry is spelled "Set
    // to", unlike the slider's "Set To", so it is the volume key's own hint; the slider already
    // stands at 10 and has no change to announce.
    const std::vector<Spoken> expected = {
        {"Set To 30%", 0.3},
        {"Start", 0.3},
        {key_pad::SpokenKey(1), 0.3},
        {"Set To 100%", 1.0},
        {"Louder", 1.0},
        {"Set to 100%", 1.0},
    };
    EXPECT_EQ(spoken(), expected);
    // The register holds percent, so slider position 10 is read back as 100.
    EXPECT_EQ(orvex::wordImage().read(registers::kInternalArea, registers::kSpeechVolume), 100);
}

TEST_F(SpeechWindow, NoVoicesMeansSilence)
{
    start(0);
    EXPECT_EQ(orvex::globals().voiceDeviceCount, 0);
    showWindow();
    // The slider and a captioned key are both tried, as each would speak if there were a voice.
    volume->setValue(4);
    releaseKey(0);
    EXPECT_TRUE(spoken().empty());
}

TEST_F(SpeechWindow, ExitReleasesTheEngine)
{
    start(1);
    showWindow();
    EXPECT_EQ(fake_speech::record().made, 0) << "start-up makes no engine before the first text";
    releaseKey(0);
    EXPECT_EQ(fake_speech::record().made, 1);
    EXPECT_EQ(fake_speech::record().released, 0);
    form->close();
    // Checked right after close(), before TearDown, whose uninstall() would close the engine as
    // well.
    EXPECT_EQ(fake_speech::record().released, 1);
}

// The questions break their lines with a real line break, which the message box shows as such.
TEST_F(SpeechWindow, SystemFunctionQuestionsBreakTheirLines)
{
    start(0);
    showWindow();
    const struct {
        const char *name;
        int slot;
        // The doubled backslash makes these a backslash and an n, which is how a line break is
        // expected in the log, not a real break.
        const char *text;
    } cases[] = {
        {"send message", 2, "Send message ID:7\\nThe system performs <Send> operation！\\nYou sure?"},
        {"clear record buffer", 3, "Record buffer #1Clear\\nDelete content cannot be restored, you sure?"},
        {"shut off, last as it closes the window", 4, "Shut off\\nAre you sure?"},
    };
    // The whole log is searched each time. The three texts differ, so an earlier question can't
    // pass for a later one.
    for (const auto &c : cases) {
        releaseKey(c.slot);
        QFile log(dir_.path() + "/messages.log");
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << c.name;
        const QString text = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.text))) << c.name << ": " << text.toStdString();
    }
}

} // namespace
