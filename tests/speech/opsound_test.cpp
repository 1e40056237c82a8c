// The OPSound layer over a fake engine: the voice count, what reaches the engine, and the engine's
// life from the first call to the close.
#include "tests/speech/fake_speech.h"

#include <gtest/gtest.h>

namespace {

// Drives the SmartRead calls with a fake engine and reads back what arrived there. The tests that
// use the fake first call install(), which closes any open engine, clears the shared record and
// sets the voice count; the calls then leave their traces in that record as engines made, engines
// released and texts spoken. TearDown takes the fake out again, so no factory outlives its test.
// The last test installs nothing and looks at the desktop engine's own functions.
class OpSound : public ::testing::Test {
protected:
    void TearDown() override { fake_speech::uninstall(); }
};

TEST_F(OpSound, TheEngineIsMadeAtTheFirstTextNotAtTheCount)
{
    fake_speech::install(3);
    // With no engine yet, the number comes from the count function given to the factory, not from
    // voiceCount().
    EXPECT_EQ(outside::SmartRead_GetVoiceDeviceNum(), 3);
    EXPECT_EQ(fake_speech::record().made, 0) << "counting the devices at start makes no engine";
    EXPECT_EQ(outside::SmartRead_Speak("F1", 11, 4, 50, 100, 1, -1, 0), 0);
    EXPECT_EQ(outside::SmartRead_Speak("F2", 11, 4, 50, 100, 1, -1, 0), 0);
    EXPECT_EQ(outside::SmartRead_GetVoiceDeviceNum(), 3);
    EXPECT_EQ(fake_speech::record().made, 1) << "the engine is made once, not per call";
    EXPECT_EQ(fake_speech::record().spoken.size(), 2u);
}

TEST_F(OpSound, AnEngineThatComesUpWithoutVoicesSpeaksNothing)
{
    // The count at start promised a device; the engine made at the first text has no voice.
    fake_speech::install(2);
    ASSERT_EQ(outside::SmartRead_GetVoiceDeviceNum(), 2);
    // The fake reads the record at each call, so the engine made by the next Speak already reports
    // 0 voices.
    fake_speech::record().voices = 0;
    EXPECT_EQ(outside::SmartRead_Speak("F1", 11, 4, 50, 100, 1, -1, 0), -1);
    EXPECT_TRUE(fake_speech::record().spoken.empty());
    EXPECT_EQ(outside::SmartRead_GetVoiceDeviceNum(), 0) << "once made, the count is the engine's voices";
}

TEST_F(OpSound, SpeakPassesTextAndVolume)
{
    fake_speech::install(1);
    ASSERT_EQ(outside::SmartRead_GetVoiceDeviceNum(), 1);
    const struct {
        const char *name;
        QString text;
        int volume;
        int result;
        // No value means that nothing may reach the engine, which differs from a heard volume of
        // 0.0.
        std::optional<double> heard;
    } cases[] = {
        {"full volume", "F1", 100, 0, 1.0},
        {"half volume", "Set To 50%", 50, 0, 0.5},
        {"silent volume still goes to the engine", "A", 0, 0, 0.0},
        {"volume above 100 clamps", "B", 250, 0, 1.0},
        {"negative volume clamps", "C", -5, 0, 0.0},
        {"empty text is refused", "", 50, -1, std::nullopt},
    };
    for (const auto &c : cases) {
        // Only the texts are cleared. The engine lives on through the loop, and the size check
        // below counts this case alone.
        fake_speech::record().spoken.clear();
        EXPECT_EQ(outside::SmartRead_Speak(c.text, 11, 4, 50, c.volume, 1, -1, 0), c.result) << c.name;
        if (c.heard) {
            ASSERT_EQ(fake_speech::record().spoken.size(), 1u) << c.name;
            // Volumes are compared exactly as doubles. Percent is clamped to 0..100 and divided by
            // 100, so 50 gives 0.5, 250 gives 1.0 and -5 gives 0.0.
            EXPECT_EQ(fake_speech::record().spoken[0], (fake_speech::Spoken{c.text, *c.heard})) << c.name;
        } else {
            EXPECT_TRUE(fake_speech::record().spoken.empty()) << c.name;
        }
    }
}

TEST_F(OpSound, WithoutVoicesNothingIsSpoken)
{
    fake_speech::install(0);
    EXPECT_EQ(outside::SmartRead_GetVoiceDeviceNum(), 0);
    // The same -1 as for an empty text, so the result alone does not tell the two refusals apart.
    EXPECT_EQ(outside::SmartRead_Speak("F1", 11, 4, 50, 100, 1, -1, 0), -1);
    EXPECT_TRUE(fake_speech::record().spoken.empty());
}

TEST_F(OpSound, CloseReleasesTheEngineAndAReopenMakesANewOne)
{
    fake_speech::install(2);
    ASSERT_EQ(outside::SmartRead_GetVoiceDeviceNum(), 2);
    outside::SmartRead_Close();
    EXPECT_EQ(fake_speech::record().released, 0) << "a close before the first text has no engine to release";
    ASSERT_EQ(outside::SmartRead_Speak("first", 11, 4, 50, 100, 1, -1, 0), 0);
    outside::SmartRead_Close();
    EXPECT_EQ(fake_speech::record().released, 1);
    outside::SmartRead_Close();
    EXPECT_EQ(fake_speech::record().released, 1) << "a second close has nothing left to release";
    // After a close the count comes from the factory's side again, so asking for it leaves made at
    // 1; only the next text raises it to 2.
    EXPECT_EQ(outside::SmartRead_GetVoiceDeviceNum(), 2);
    EXPECT_EQ(fake_speech::record().made, 1);
    EXPECT_EQ(outside::SmartRead_Speak("again", 11, 4, 50, 100, 1, -1, 0), 0);
    EXPECT_EQ(fake_speech::record().made, 2);
}

TEST_F(OpSound, TestRunsLoadNoDesktopEngine)
{
    // The test main asks for no desktop engine; a product run would load the first ready one.
    ASSERT_EQ(qEnvironmentVariable("ZEMLOR_SPEECH_ENGINE"), QStringLiteral("none"));
    // The ASSERT above has to stop the test first, or this call could load a real engine on the
    // machine.
    EXPECT_EQ(outside::makeDesktopSpeechEngine(), nullptr);
    EXPECT_EQ(outside::desktopSpeechEngineCount(), 0);
}

} // namespace
