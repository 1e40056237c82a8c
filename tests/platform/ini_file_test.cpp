#include "machine_root_fixture.h"
#include "platform/ini_file.h"

#include <QFile>

namespace {

using platform::IniFile;

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

class IniFileTest : public MachineRootTest {};

TEST_F(IniFileTest, SectionsAndKeysAreCaseInsensitive)
{
    const QString path = writeFile(root() + "/a.ini", "[Configure]\nComPort1=3\n[configure]\nLinkHost=plc-7\n");
    const IniFile ini(path);
    EXPECT_EQ(ini.readInteger("CONFIGURE", "comport1", 0), 3);
    EXPECT_EQ(ini.readString("Configure", "LINKHOST", "x"), "plc-7") << "the lower-case section is the same one";
    EXPECT_EQ(ini.sections().size(), 1);
}

TEST_F(IniFileTest, ValuesFollowTheWindowsReader)
{
    const QString path = writeFile(root() + "/b.ini",
                                   "[S]\r\n"
                                   "Hex=$1F\r\n"
                                   "CHex=0x10\r\n"
                                   "Neg= -12 \r\n"
                                   "Bad=12abc\r\n"
                                   "Quoted=\"  spaced  \"\r\n"
                                   "On=1\r\nOff=0\r\nTwo=2\r\n"
                                   "Dup=first\r\nDup=second\r\n");
    const IniFile ini(path);
    EXPECT_EQ(ini.readInteger("S", "Hex", 0), 31);
    EXPECT_EQ(ini.readInteger("S", "CHex", 0), 16);
    EXPECT_EQ(ini.readInteger("S", "Neg", 0), -12);
    EXPECT_EQ(ini.readInteger("S", "Bad", 7), 7) << "an unreadable integer gives the default";
    EXPECT_EQ(ini.readInteger("S", "Missing", 9), 9);
    EXPECT_EQ(ini.readString("S", "Quoted", ""), "  spaced  ");
    EXPECT_TRUE(ini.readBool("S", "On", false));
    EXPECT_FALSE(ini.readBool("S", "Off", true));
    EXPECT_TRUE(ini.readBool("S", "Two", false));
    EXPECT_TRUE(ini.readBool("S", "Missing", true));
    EXPECT_EQ(ini.readString("S", "Dup", ""), "first");
}

TEST_F(IniFileTest, SaveKeepsOrderUnknownKeysAndComments)
{
    const QString path = writeFile(root() + "/c.ini", "; written by hand\n[AppInfo]\nCompany=ACME\n[Configure]\nUnknown=keep me\nVolume=3\n\n");
    IniFile ini(path);
    ini.writeInteger("configure", "VOLUME", 8);
    ini.writeBool("Configure", "FullShow", true);
    ini.writeString("New", "Key", "v");
    ASSERT_TRUE(ini.save());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "; written by hand\n[AppInfo]\nCompany=ACME\n[Configure]\nUnknown=keep me\nVolume=8\nFullShow=1\n\n[New]\nKey=v\n");
}

TEST_F(IniFileTest, GbkFileIsReadAsGbk)
{
    const QByteArray gbk("[AnnalCap_CH]\nColumn_1=\xC8\xD5 \xC6\xDA\n");
    const IniFile ini(writeFile(root() + "/d.ini", gbk));
    EXPECT_EQ(ini.readString("AnnalCap_CH", "Column_1", ""), QStringLiteral("日 期"));
}

TEST_F(IniFileTest, MissingFileReadsDefaults)
{
    const IniFile ini(root() + "/none.ini");
    EXPECT_FALSE(ini.fileExists());
    EXPECT_EQ(ini.readString("A", "B", "d"), "d");
}

} // namespace
