/*
 * Checks how the server reads its start settings from the registry key Software\Zemlor and writes
 * the AUX ports back. Under the test's machine root that key is an ini file, so a test plants
 * values with writeKey, calls the reader and compares. COM and baud values are list positions
 * counted from 0, not port numbers or rates. The archive path, the allowed peers and the Modbus
 * TCP targets are checked in the same way.
 */
#include "../platform/machine_root_fixture.h"
#include "comm_server/server_core/offered_files.h"
#include "comm_server/server_core/server_settings.h"
#include "platform/machine_root.h"
#include "platform/registry.h"

#include <QFile>

namespace {

using namespace merlo;

class ServerSettingsTest : public MachineRootTest {
protected:
    // Replaces the whole key: opening with WriteOnly empties an existing file. The values are
    // name=value lines, each with its own line end.
    void writeKey(const QByteArray &values)
    {
        QDir().mkpath(root() + "/registry/HKEY_LOCAL_MACHINE/Software");
        QFile f(root() + "/registry/HKEY_LOCAL_MACHINE/Software/Zemlor.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Values]\n" + values);
    }
};

TEST_F(ServerSettingsTest, MissingKeyIsCreatedAndDefaultsStay)
{
    const StartSettings s = readStartSettings();
    EXPECT_TRUE(platform::RegistryKey::exists(platform::Hive::LocalMachine, "Software\\Zemlor"));
    EXPECT_EQ(s.aux.com, (std::array<int, 6>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(s.aux.baud, (std::array<int, 6>{3, 3, 3, 3, 3, 3}));
    EXPECT_TRUE(s.applicationPath.isEmpty());
}

TEST_F(ServerSettingsTest, ReadingStopsAtTheFirstMissingValue)
{
    // A2_Baud is missing: A3_COM and ApplicationPath are never read.
    writeKey("A1_COM=0\nA1_Baud=7\nA2_COM=1\nA3_COM=0\nApplicationPath=/opt/orvex/\n");
    const StartSettings s = readStartSettings();
    EXPECT_EQ(s.aux.com[0], 0);
    EXPECT_EQ(s.aux.baud[0], 7);
    EXPECT_EQ(s.aux.com[1], 1);
    EXPECT_EQ(s.aux.com[2], 4) << "read after the failure";
    EXPECT_TRUE(s.applicationPath.isEmpty());
}

TEST_F(ServerSettingsTest, AllValuesReadAndAnIndexPastItsListIgnored)
{
    QByteArray values;
    // AUX4 gets 99 and the others n - 1, so the file holds 0, 1, 2, 99, 4, 5; the 99 is passed
    // over and position 5, AUX4's default, remains.
    for (int n = 1; n <= 6; ++n)
        values += QByteArray("A") + QByteArray::number(n) + "_COM=" + QByteArray::number(n == 4 ? 99 : n - 1) + "\nA"
            + QByteArray::number(n) + "_Baud=" + QByteArray::number(n) + "\n";
    writeKey(values + "ApplicationPath=/opt/orvex/\n");
    const StartSettings s = readStartSettings();
    EXPECT_EQ(s.aux.com, (std::array<int, 6>{0, 1, 2, 5, 4, 5})) << "AUX4's 99 names no port: its default stays";
    EXPECT_EQ(s.aux.baud, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(s.applicationPath, "/opt/orvex/");

    AuxPorts changed = s.aux;
    changed.com[5] = 0;
    ASSERT_TRUE(writeAuxPorts(changed));
    EXPECT_EQ(readStartSettings().aux.com[5], 0);
}

// Nothing may call readStartSettings before the write here, since reading creates the missing key.
TEST_F(ServerSettingsTest, PortsAreWrittenOnlyIntoAnExistingKey)
{
    EXPECT_FALSE(writeAuxPorts(AuxPorts{}));
    EXPECT_FALSE(platform::RegistryKey::exists(platform::Hive::LocalMachine, "Software\\Zemlor"));
}

TEST_F(ServerSettingsTest, ArchiveOnDriveCWhenItIsThere)
{
    // Without a drive_c folder the path falls back to the program folder; an empty file on drive C
    // is enough to change the answer.
    EXPECT_EQ(projectArchivePath(), platform::programFolder() + "Taverlin.vn6");
    QDir().mkpath(root() + "/drive_c");
    QFile archive(root() + "/drive_c/Taverlin.vn6");
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.close();
    EXPECT_EQ(projectArchivePath(), root() + "/drive_c/Taverlin.vn6");
}

TEST_F(ServerSettingsTest, AllowedPeersValue)
{
    EXPECT_EQ(allowedPeersSetting(), "");
    writeKey("AllowedPeers=192.168.1.20\n");
    EXPECT_EQ(allowedPeersSetting(), "192.168.1.20");
}

TEST_F(ServerSettingsTest, ModbusTcpTargetOfEachLink)
{
    EXPECT_EQ(modbusTcpSetting(1), "") << "no key: the default target";
    // The blanks around the value are deliberate: the setting comes back trimmed.
    writeKey("link2modbustcp= 10.0.0.5:1502 \n");
    EXPECT_EQ(modbusTcpSetting(1), "");
    EXPECT_EQ(modbusTcpSetting(2), "10.0.0.5:1502") << "value names compare case-insensitively";
}

} // namespace
