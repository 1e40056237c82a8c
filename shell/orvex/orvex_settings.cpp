/*
 * Moves settings between Orvex.ini and an OrvexSettings. Two tables pair key names of section
 * Configure with member pointers, and reading, writing and the partial write of the run options
 * all loop over them; the other strings, limits, captions and fonts are handled one by one.
 * Reading passes most current values as defaults, so the caller fills the settings before calling
 * readOrvexIni. Some keys are read but not written back.
 */
#include "shell/orvex/orvex_settings.h"

#include "platform/ini_file.h"
#include "platform/machine_root.h"

namespace orvex {

namespace {

const QString kConfigure = QStringLiteral("Configure");

// A row ties a key to its field by member pointer, so a new row is both read and written without
// further code.
struct IntKey {
    const char *name;
    int OrvexSettings::*field;
    bool runOption = false;   // one of the run options dialog's, which it writes as it closes
};
struct BoolKey {
    const char *name;
    bool OrvexSettings::*field;
};

// SQL_Model and SQLModel are two different keys with a field each. A row marked true must also be
// set in takeRunOptions, or writeRunOptions would store the struct's default for it.
constexpr IntKey kIntKeys[] = {
    {"ComPort1", &OrvexSettings::comPort1},
    {"ComPort2", &OrvexSettings::comPort2},
    {"RunModel", &OrvexSettings::runModel, true},
    {"InjStop", &OrvexSettings::injStop, true},
    {"InjStopDV", &OrvexSettings::injStopDV, true},
    {"TCPStartPort", &OrvexSettings::tcpStartPort, true},
    {"SQL_Model", &OrvexSettings::sqlModel, true},
    {"SQLDirection", &OrvexSettings::sqlDirection},
    {"SQLModel", &OrvexSettings::sqlLookupModel},
    {"SQLsourceID", &OrvexSettings::sqlSourceId},
    {"SQLoutID", &OrvexSettings::sqlOutId},
    {"SQLsourceLn", &OrvexSettings::sqlSourceLength},
    {"SQLoutLn", &OrvexSettings::sqlOutLength},
    {"Volume", &OrvexSettings::volume},
    {"AuxFun1", &OrvexSettings::auxFun1},
    {"AuxFun2", &OrvexSettings::auxFun2},
    {"SimulateKer", &OrvexSettings::simulateKer},
    {"Backdrop", &OrvexSettings::backdrop},
};

constexpr BoolKey kBoolKeys[] = {
    {"FullShow", &OrvexSettings::fullShow},
    {"FontOptimize", &OrvexSettings::fontOptimize},
    {"Standard", &OrvexSettings::standardBar},
    {"Address", &OrvexSettings::addressBar},
    {"Assistant", &OrvexSettings::assistant},
    {"ExitWindows", &OrvexSettings::exitWindows},
    {"SoftKey", &OrvexSettings::softKey},
    {"PrintManage", &OrvexSettings::printManage},
};

// The keys count from 1: index 0 is Column_1, index 11 is Column_12.
QString columnKey(int i) { return QStringLiteral("Column_%1").arg(i + 1); }

} // namespace

QString orvexIniPath()
{
    return platform::programFolder() + QStringLiteral("Orvex.ini");
}

// Keeps the ASCII digits in their order: "80 a1" gives "801", and a text without digits gives an
// empty string.
QString digitsOnly(const QString &text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}

OrvexSettings withDefaultCaptions(OrvexSettings settings)
{
    settings.captionsChinese[0] = QStringLiteral("日 期");
    settings.captionsChinese[1] = QStringLiteral("时 间");
    settings.captionsEnglish[0] = QStringLiteral("Date");
    settings.captionsEnglish[1] = QStringLiteral("Time");
    // Date and time take the first two columns, so the numbering starts after them: index 2
    // becomes Data1, index 11 Data10.
    for (int i = 2; i < 12; ++i) {
        settings.captionsChinese[i] = QStringLiteral("资料%1").arg(i - 1);
        settings.captionsEnglish[i] = QStringLiteral("Data%1").arg(i - 1);
    }
    return settings;
}

void readOrvexIni(const platform::IniFile &ini, OrvexSettings &s)
{
    for (const IntKey &key : kIntKeys)
        s.*key.field = ini.readInteger(kConfigure, QLatin1String(key.name), s.*key.field);
    for (const BoolKey &key : kBoolKeys)
        s.*key.field = ini.readBool(kConfigure, QLatin1String(key.name), s.*key.field);
    s.panelLinkPort = ini.readInteger(kConfigure, QStringLiteral("PanelLinkPort"), s.panelLinkPort);
    s.clientLinkPort = ini.readInteger(kConfigure, QStringLiteral("ClientLinkPort"), s.clientLinkPort);
    // A value that is no positive number keeps the default rather than forbidding every project.
    const int megabytes = ini.readInteger(kConfigure, QStringLiteral("UnpackLimitMB"), 0);
    // Widened to 64 bits before the shift, so a large value does not overflow an int: 4096 gives
    // 4294967296 bytes.
    if (megabytes > 0)
        s.unpackLimits.maxBytes = static_cast<uint64_t>(megabytes) << 20;
    const int members = ini.readInteger(kConfigure, QStringLiteral("UnpackMemberLimit"), 0);
    if (members > 0)
        s.unpackLimits.maxMembers = static_cast<uint32_t>(members);
    // A missing LinkHost becomes Localhost whatever the settings held, and a missing XLS_C key
    // empties its column; the other strings keep their current value.
    s.linkHost = ini.readString(kConfigure, QStringLiteral("LinkHost"), QStringLiteral("Localhost"));
    s.tcpPort = digitsOnly(ini.readString(kConfigure, QStringLiteral("TCPPort"), s.tcpPort));
    for (int i = 0; i < 3; ++i)
        s.xlsColumns[i] = ini.readString(kConfigure, QStringLiteral("XLS_C%1").arg(i + 1), QString());
    for (int i = 0; i < 12; ++i) {
        s.captionsChinese[i] = ini.readString(QStringLiteral("AnnalCap_CH"), columnKey(i), s.captionsChinese[i]);
        s.captionsEnglish[i] = ini.readString(QStringLiteral("AnnalCap_EN"), columnKey(i), s.captionsEnglish[i]);
    }
    // These keys count from 0, Matching_0 to Matching_17, unlike the caption columns.
    for (int i = 0; i < 18; ++i)
        s.fontNames[i] = ini.readString(QStringLiteral("LanguageFont"), QStringLiteral("Matching_%1").arg(i), s.fontNames[i]);
    const QString appInfo = QStringLiteral("AppInfo");
    s.email = ini.readString(appInfo, QStringLiteral("Email"), s.email);
    s.homePage = ini.readString(appInfo, QStringLiteral("HomePage"), s.homePage);
    s.auxMark = ini.readString(appInfo, QStringLiteral("AuxMark"), s.auxMark);
    s.company = ini.readString(appInfo, QStringLiteral("Company"), s.company);
}

void takeRunOptions(OrvexSettings &s, const run_options::RunOptions &options)
{
    s.runModel = options.linkMode;
    s.tcpStartPort = options.tcpStartPort;
    s.injStop = options.injStop;
    s.injStopDV = options.injStopDV;
    s.sqlModel = options.sqlModel;
}

// Starts from default settings, lets takeRunOptions fill its five fields and writes only the rows
// marked runOption, so the defaults of the other fields never reach the file.
void writeRunOptions(platform::IniFile &ini, const run_options::RunOptions &options)
{
    OrvexSettings s;
    takeRunOptions(s, options);
    for (const IntKey &key : kIntKeys)
        if (key.runOption)
            ini.writeInteger(kConfigure, QLatin1String(key.name), s.*key.field);
}

// Sets these seven fields and leaves the rest as the caller filled them. tcpPort becomes "0" here,
// not the struct's "50000".
void applyNoFileDefaults(OrvexSettings &s)
{
    s.comPort1 = 0;
    s.comPort2 = 1;
    s.linkHost = QStringLiteral("Localhost");
    s.tcpPort = QStringLiteral("0");
    s.volume = 10;
    s.auxFun1 = 100;
    s.auxFun2 = 100;
}

// The link ports, unpack limits, fonts and AppInfo values are left out, so a change to them in
// memory is not saved here.
void writeOrvexIni(platform::IniFile &ini, const OrvexSettings &s)
{
    for (const IntKey &key : kIntKeys)
        ini.writeInteger(kConfigure, QLatin1String(key.name), s.*key.field);
    for (const BoolKey &key : kBoolKeys)
        ini.writeBool(kConfigure, QLatin1String(key.name), s.*key.field);
    ini.writeString(kConfigure, QStringLiteral("LinkHost"), s.linkHost);
    ini.writeString(kConfigure, QStringLiteral("TCPPort"), digitsOnly(s.tcpPort));
    for (int i = 0; i < 3; ++i)
        ini.writeString(kConfigure, QStringLiteral("XLS_C%1").arg(i + 1), s.xlsColumns[i]);
    for (int i = 0; i < 12; ++i) {
        ini.writeString(QStringLiteral("AnnalCap_CH"), columnKey(i), s.captionsChinese[i]);
        ini.writeString(QStringLiteral("AnnalCap_EN"), columnKey(i), s.captionsEnglish[i]);
    }
}

} // namespace orvex
