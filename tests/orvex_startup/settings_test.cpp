/*
 * Settings are pushed through INI text held in memory and compared field by field. Reading lays
 * the keys that are present over a structure that already holds values, so its starting state
 * matters as much as the text; the defaults for a missing file instead replace what is there. The
 * round trips write from one structure and read into another, so a key spelled differently on the
 * two sides shows up as a lost value.
 */
#include "platform/ini_file.h"
#include "shell/orvex/orvex_settings.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using orvex::OrvexSettings;

TEST(OrvexIni, MissingKeysKeepTheControlsStateAndLowerCaseSectionCounts)
{
    OrvexSettings s = orvex::withDefaultCaptions({});
    s.volume = 4;
    s.fullShow = true;
    const auto ini = platform::IniFile::fromText("[configure]\nFullShow=0\nTCPPort=50a01\nComPort1=2\n"
                                                 "[AnnalCap_EN]\nColumn_3=Pressure\n[LanguageFont]\nMatching_5=Serif\n");
    // Column_3 lands in captionsEnglish[2] because column keys count from 1, while Matching_5
    // lands in fontNames[5] because font keys carry the index itself.
    orvex::readOrvexIni(ini, s);
    EXPECT_FALSE(s.fullShow);
    EXPECT_EQ(s.comPort1, 2);
    EXPECT_EQ(s.volume, 4) << "missing key keeps the current position";
    EXPECT_EQ(s.tcpPort, "5001") << "the forwarding port keeps digits only";
    EXPECT_EQ(s.linkHost, "Localhost");
    EXPECT_EQ(s.captionsEnglish[2], "Pressure");
    EXPECT_EQ(s.captionsEnglish[3], "Data2");
    EXPECT_EQ(s.captionsChinese[0], QStringLiteral("日 期"));
    EXPECT_EQ(s.fontNames[5], "Serif");
}

TEST(OrvexIni, NoFileDefaultsAndRoundTrip)
{
    OrvexSettings s = orvex::withDefaultCaptions({});
    // Both values differ from the defaults, so the 10 and 100 below can only come from
    // applyNoFileDefaults overwriting them.
    s.volume = 3;
    s.auxFun1 = 5;
    orvex::applyNoFileDefaults(s);
    EXPECT_EQ(s.comPort1, 0);
    EXPECT_EQ(s.comPort2, 1);
    EXPECT_EQ(s.tcpPort, "0");
    EXPECT_EQ(s.volume, 10);
    EXPECT_EQ(s.auxFun1, 100);

    s.exitWindows = true;
    s.backdrop = 0x123456;
    s.captionsChinese[11] = QStringLiteral("温度");
    auto ini = platform::IniFile::fromText({});
    orvex::writeOrvexIni(ini, s);
    OrvexSettings back;
    orvex::readOrvexIni(ini, back);
    EXPECT_TRUE(back.exitWindows);
    EXPECT_EQ(back.backdrop, 0x123456);
    EXPECT_EQ(back.volume, 10);
    EXPECT_EQ(back.captionsChinese[11], QStringLiteral("温度"));
    EXPECT_EQ(ini.readString("Configure", "ExitWindows", ""), "1");
}

// The dialog writes its five keys alone as it closes, and they must be the keys the main window
// reads back at its next show into the fields it handed the dialog.
TEST(OrvexIni, RunOptionsWriteTheirKeysAloneAndReadBackIntoTheSameFields)
{
    const run_options::RunOptions cases[] = {
        {1, 4100, 1, 77, 1},
        {0, 65535, 0, 1, 0},
    };
    for (const run_options::RunOptions &options : cases) {
        auto ini = platform::IniFile::fromText("[Configure]\nVolume=7\nComPort1=3\n");
        orvex::writeRunOptions(ini, options);
        // Keys already in the section keep their place and new ones follow, so the joined list
        // shows both that nothing was dropped and that nothing extra was written.
        EXPECT_EQ(ini.sectionKeys("Configure").join(','),
                  "Volume,ComPort1,RunModel,InjStop,InjStopDV,TCPStartPort,SQL_Model");

        OrvexSettings kept;
        orvex::takeRunOptions(kept, options);
        OrvexSettings back;
        orvex::readOrvexIni(ini, back);
        EXPECT_EQ(back.runModel, options.linkMode);
        EXPECT_EQ(back.tcpStartPort, options.tcpStartPort);
        EXPECT_EQ(back.injStop, options.injStop);
        EXPECT_EQ(back.injStopDV, options.injStopDV);
        EXPECT_EQ(back.sqlModel, options.sqlModel);
        EXPECT_EQ(std::tie(back.runModel, back.tcpStartPort, back.injStop, back.injStopDV, back.sqlModel),
                  std::tie(kept.runModel, kept.tcpStartPort, kept.injStop, kept.injStopDV, kept.sqlModel));
        EXPECT_EQ(back.volume, 7) << "a key the dialog does not own is left alone";
        EXPECT_EQ(back.comPort1, 3);
    }
}

} // namespace
