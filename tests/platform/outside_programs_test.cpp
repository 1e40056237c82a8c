// The Linux counterparts of the Windows tools: a setting wins, otherwise the first default found
// in the search path; and the session's autostart entry that stands for the Run key.
#include "platform/ini_file.h"
#include "platform/outside_programs.h"
#include "platform/programs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::OutsideProgram;

// Supplies a temporary folder of fake tools. The tests hand its path to the resolver as the whole
// search path, so the programs installed on the real machine do not decide which default is found.
class OutsidePrograms : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString bin() const { return dir_.path() + "/bin"; }
    // Makes the bin folder if needed, writes a small shell script into it and returns the script's
    // full path. With executable false the file has only the owner's read permission: it exists
    // under its name but cannot be started.
    QString tool(const QString &name, bool executable = true)
    {
        QDir().mkpath(bin());
        QFile file(bin() + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        file.setPermissions(executable ? QFileDevice::ReadOwner | QFileDevice::ExeOwner : QFileDevice::ReadOwner);
        return file.fileName();
    }
    platform::IniFile settings(const QString &text) const { return platform::IniFile::fromText(text); }

    QTemporaryDir dir_;
};

TEST_F(OutsidePrograms, SettingOrFirstDefaultFound)
{
    // Two possible defaults are present at once. The case without a setting expects
    // gnome-calculator, so it must be tried before xcalc.
    const QString calculator = tool("gnome-calculator");
    const QString xcalc = tool("xcalc");
    const QString own = tool("my-calc");
    const QString notRunnable = tool("galculator", false);
    const QStringList path{bin()};
    const struct {
        const char *name;
        QString ini;
        // No value means that the item has no command. A setting that is empty or leads nowhere
        // expects this even though usable defaults lie in the folder, so a bad setting must not
        // fall back to them.
        std::optional<platform::ProgramCommand> expected;
    } cases[] = {
        {"no setting: first default on the path", "", platform::ProgramCommand{calculator, {}}},
        {"setting with arguments wins", "[Programs]\nCalculator=my-calc --mode 2\n", platform::ProgramCommand{own, {"--mode", "2"}}},
        {"setting by absolute path", "[Programs]\nCalculator=" + xcalc + "\n", platform::ProgramCommand{xcalc, {}}},
        {"empty setting switches the item off", "[Programs]\nCalculator=\n", std::nullopt},
        {"setting naming a missing program", "[Programs]\nCalculator=nowhere-calc\n", std::nullopt},
        {"setting naming a file that cannot run", "[Programs]\nCalculator=" + notRunnable + "\n", std::nullopt},
        {"relative path with a slash is not searched", "[Programs]\nCalculator=bin/xcalc\n", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto got = platform::resolveOutsideProgram(OutsideProgram::Calculator, settings(c.ini), path);
        // Both sides must agree on having a value before either is dereferenced below; a mismatch
        // ends the test here.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(got->program, c.expected->program) << c.name;
            EXPECT_EQ(got->arguments, c.expected->arguments) << c.name;
        }
    }
}

TEST_F(OutsidePrograms, NothingInstalledMeansNoCommand)
{
    for (OutsideProgram item : {OutsideProgram::SystemInformation, OutsideProgram::TaskManager, OutsideProgram::DeviceManager,
                                OutsideProgram::DiskManagement, OutsideProgram::ControlPanel, OutsideProgram::RemoteDesktop,
                                OutsideProgram::HelpViewer, OutsideProgram::VideoCapture, OutsideProgram::Calculator}) {
        // The folder in this search path is never made, so no item can find a default in it.
        EXPECT_FALSE(platform::resolveOutsideProgram(item, settings(""), {dir_.path() + "/empty"}))
            << platform::outsideProgramKey(item).toStdString();
    }
}

TEST_F(OutsidePrograms, HelpViewerGetsTheHelpFileAfterItsOwnArguments)
{
    const QString viewer = tool("xchm");
    // The last argument lists what the caller adds to the command. The setting gives -c, the
    // caller gives the help file, and the result must be -c followed by /p/Build.chm.
    const auto got = platform::resolveOutsideProgram(OutsideProgram::HelpViewer, settings("[Programs]\nHelpViewer=xchm -c\n"),
                                                     {bin()}, {"/p/Build.chm"});
    ASSERT_TRUE(got);
    EXPECT_EQ(got->program, viewer);
    EXPECT_EQ(got->arguments, (QStringList{"-c", "/p/Build.chm"}));
}

TEST(DesktopExecQuote, ReservedCharactersAreEscaped)
{
    // The expected texts are raw strings, exactly as they stand in the entry file. Escaping
    // happens twice, once for the quoted argument and once for the file's string values: a double
    // quote gets two backslashes before it, and one backslash becomes four. A percent sign is
    // doubled because a single one starts a field code.
    const struct {
        const char *name;
        QString path;
        QString written;
    } cases[] = {
        {"plain path", "/opt/orvex/Orvex", R"("/opt/orvex/Orvex")"},
        {"space stays inside the quotes", "/opt/my apps/Orvex", R"("/opt/my apps/Orvex")"},
        {"double quote", R"(/opt/a"b/Orvex)", R"("/opt/a\\"b/Orvex")"},
        {"dollar and backtick", "/opt/$x`y/Orvex", R"("/opt/\\$x\\`y/Orvex")"},
        {"percent doubled", "/opt/100%/Orvex", R"("/opt/100%%/Orvex")"},
        {"backslash", R"(/opt/a\b/Orvex)", R"("/opt/a\\\\b/Orvex")"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::desktopExecQuote(c.path), c.written) << c.name;
}

TEST_F(OutsidePrograms, AutostartEntryWrittenReadAndRemoved)
{
    // Moves the session's configuration folder into the temporary one, so that the user's real
    // autostart entries are left alone.
    qputenv("XDG_CONFIG_HOME", (dir_.path() + "/config").toUtf8());
    const QString entry = dir_.path() + "/config/autostart/Orvex.desktop";
    EXPECT_FALSE(platform::autostartCommand("Orvex"));
    EXPECT_TRUE(platform::removeAutostartCommand("Orvex")) << "nothing to remove is no failure";
    ASSERT_TRUE(platform::setAutostartCommand("Orvex", R"("/opt/my apps/Orvex")"));
    // The command comes back as it was handed over, with its quotes and the space inside them.
    EXPECT_EQ(platform::autostartCommand("Orvex"), QString(R"("/opt/my apps/Orvex")"));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n")) << text.toStdString();
    file.close();
    EXPECT_TRUE(platform::removeAutostartCommand("Orvex"));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(platform::autostartCommand("Orvex"));
    qunsetenv("XDG_CONFIG_HOME");
}

} // namespace
