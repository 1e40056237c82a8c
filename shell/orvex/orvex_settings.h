// Orvex.ini: what the main window reads at show and writes back at close.
#pragma once

#include "outside/sevenzip/sevenzip.h"
#include "shell/run_options/run_options.h"

#include <QString>
#include <QStringList>
#include <array>

namespace platform {
class IniFile;
}

namespace orvex {

// <root>/program/Orvex.ini, the one file every form that keeps a setting reads and writes.
QString orvexIniPath();

// The values of section Configure and the caption and font sections. The main window fills this
// with its controls' current state first, because a missing key keeps that state.
struct OrvexSettings {
    int comPort1 = 0;            // item index of the link-1 port box ("COM1".."COM8")
    int comPort2 = 1;
    QString linkHost = QStringLiteral("Localhost");
    int runModel = 0;            // 0 local, 1 remote
    int injStop = 0;
    int injStopDV = 1;
    int tcpStartPort = 1;
    // The link server's ports: read when present and never written, so Orvex.ini stays as it was.
    int panelLinkPort = 36502;   // key PanelLinkPort: Merlo_Server
    int clientLinkPort = 6666;   // key ClientLinkPort: a remote link server
    // What one project archive may unpack to, read like the ports: keys UnpackLimitMB and
    // UnpackMemberLimit.
    outside::sevenzip::ExtractLimits unpackLimits;
    int sqlModel = 0;            // key SQL_Model: 0 Access, 1 SQL Server
    bool fullShow = true;
    std::array<QString, 3> xlsColumns;
    int sqlDirection = 0;
    int sqlLookupModel = 0;      // key SQLModel
    int sqlSourceId = 1;
    int sqlOutId = 1;
    int sqlSourceLength = 1;
    int sqlOutLength = 1;
    QString tcpPort = QStringLiteral("50000");
    bool fontOptimize = true;
    int volume = 10;
    int auxFun1 = 100;
    int auxFun2 = 100;
    bool standardBar = true;
    bool addressBar = true;
    bool assistant = true;
    bool exitWindows = false;
    bool softKey = false;
    bool printManage = false;
    int simulateKer = 0;
    int backdrop = 0;
    std::array<QString, 12> captionsChinese;
    std::array<QString, 12> captionsEnglish;
    std::array<QString, 18> fontNames;
    QString email;
    QString homePage;
    QString auxMark;
    QString company;
};

// The record-column captions before any file sets them.
OrvexSettings withDefaultCaptions(OrvexSettings settings);

// Reads every key that exists; a missing key keeps the value already in settings.
void readOrvexIni(const platform::IniFile &ini, OrvexSettings &settings);
// The run options dialog's values as the main window keeps them.
void takeRunOptions(OrvexSettings &settings, const run_options::RunOptions &options);
// The dialog's five keys of section Configure alone, written as it closes so that the choice
// survives an end of the program without the main window's close.
void writeRunOptions(platform::IniFile &ini, const run_options::RunOptions &options);
// What FormShow applies when Orvex.ini does not exist.
void applyNoFileDefaults(OrvexSettings &settings);
// Writes every key of section Configure and the 24 column captions.
void writeOrvexIni(platform::IniFile &ini, const OrvexSettings &settings);

// The forwarding-port edit takes digits only.
QString digitsOnly(const QString &text);

} // namespace orvex
