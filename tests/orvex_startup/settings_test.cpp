#include "platform/ini_file.h"
#include "shell/orvex/orvex_settings.h"

#include <gtest/gtest.h>

namespace {

using orvex::OrvexSettings;

TEST(OrvexIni, MissingKeysKeepTheControlsStateAndLowerCaseSectionCounts)
{
    OrvexSettings s = orvex::withDefaultCaptions({});
    s.volume = 4;
    s.fullShow = true;
    const auto ini = platform::IniFile::fromText("[configure]\nFullShow=0\nTCPPort=50a01\nComPort1=2\n"
                                                 "[AnnalCap_EN]\nColumn_3=Pressure\n[LanguageFont]\nMatching_5=Serif\n");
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

} // namespace
