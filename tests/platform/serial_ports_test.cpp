/*
 * Checks that a port number counted from zero leads to the link one higher, 0 to com1 and 7 to
 * com8, and on to the device it names.
 */
#include "machine_root_fixture.h"
#include "platform/serial_ports.h"

#include <QFile>

namespace {

class SerialPortsTest : public MachineRootTest {};

TEST_F(SerialPortsTest, ComNamesFollowTheirLinks)
{
    // QFile::link does not make missing folders, so this one must exist first.
    QDir().mkpath(root() + "/dosdevices");
    ASSERT_TRUE(QFile::link("/dev/ttyUSB0", root() + "/dosdevices/com1"));
    ASSERT_TRUE(QFile::link("/dev/ttyS7", root() + "/dosdevices/com8"));
    EXPECT_EQ(platform::serialPortLink(0), root() + "/dosdevices/com1");
    EXPECT_EQ(platform::serialPortDevice(0), "/dev/ttyUSB0") << "a link to a device not plugged in still names it";
    EXPECT_EQ(platform::serialPortDevice(7), "/dev/ttyS7");
    EXPECT_EQ(platform::serialPortDevice(1), "") << "COM2 has no link";
    EXPECT_EQ(platform::serialPortDevice(8), "") << "there is no COM9";
    EXPECT_EQ(platform::serialPortDevice(-1), "");
}

} // namespace
