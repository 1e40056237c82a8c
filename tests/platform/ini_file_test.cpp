/*
 * Checks reading, changing and saving settings files. Each test puts bytes into a file below
 * root(), builds an IniFile on its path and asks for values, each with a default that comes back
 * when the key is missing or unreadable. Changes are made on the object and reach the disk with
 * save(), so the save test reads the file again as plain bytes. The last test covers names that
 * are not regular files, which are refused for reading and writing alike.
 */
#include "machine_root_fixture.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::IniFile;

// The file is closed when f goes out of scope, so the bytes are on disk before a reader opens it.
// Returning the path lets the call stand inside the IniFile constructor.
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
    // Both spellings of the section hold one key each. Finding both keys, with one section
    // counted, shows that the two are merged.
    const QString path = writeFile(root() + "/a.ini", "[Configure]\nComPort1=3\n[configure]\nLinkHost=plc-7\n");
    const IniFile ini(path);
    EXPECT_EQ(ini.readInteger("CONFIGURE", "comport1", 0), 3);
    EXPECT_EQ(ini.readString("Configure", "LINKHOST", "x"), "plc-7") << "the lower-case section is the same one";
    EXPECT_EQ(ini.sections().size(), 1);
}

TEST_F(IniFileTest, ValuesFollowTheWindowsReader)
{
    // Integers may be written as $1F (31) or 0x10 (16), and blanks around them are dropped. 12abc
    // is not cut to 12 but gives the default. Quotes are removed and keep the blanks inside them,
    // 2 counts as true, and the first of two equal keys wins.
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
    // The key is found despite its different case and changed in place, so the file keeps its own
    // spelling, Volume, and its position.
    ini.writeInteger("configure", "VOLUME", 8);
    // A new key goes after the last key of its section and before the blank line that follows, so
    // the gap between sections survives.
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
    // These bytes are not valid UTF-8: C8 opens a two-byte sequence that D5 cannot continue. The
    // reader therefore has to fall back to GBK to get the text expected below.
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

// A FIFO planted as Orvex.ini held the program before its window, deaf to SIGTERM; a link had the
// save written into its target. Neither is read or written now, and neither counts as the file.
TEST_F(IniFileTest, ALinkFifoOrFolderAtTheNameIsRefused)
{
    const QString target = writeFile(root() + "/target.ini", "[Configure]\nVolume=3\n");
    const struct {
        const char *name;
        QString path;
        std::function<bool(const QString &)> plant;
    } cases[] = {
        {"a link to a settings file", root() + "/link.ini", [&](const QString &p) { return QFile::link(target, p); }},
        {"a FIFO", root() + "/fifo.ini", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"a folder", root() + "/folder.ini", [](const QString &p) { return QDir().mkpath(p); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.plant(c.path));
        // Read on a thread of its own: a reader that blocks on the FIFO is let go by a writer.
        auto reading = std::async(std::launch::async, [&] { return std::make_unique<IniFile>(c.path); });
        // Opening a FIFO for reading waits until a writer opens it, so a reader that does not
        // check first would still be waiting after ten seconds.
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ::close(::open(QFile::encodeName(c.path).constData(), O_WRONLY | O_NONBLOCK));
            // The future from std::async waits for its thread when destroyed, so the reader must
            // be let go before FAIL returns, or the test itself would hang. O_NONBLOCK keeps the
            // releasing open from blocking in turn.
            reading.wait();
            FAIL() << "the opening blocked";
        }
        auto ini = reading.get();
        EXPECT_TRUE(ini->refused());
        EXPECT_FALSE(ini->fileExists());
        EXPECT_EQ(ini->readInteger("Configure", "Volume", 7), 7) << "nothing is read through it";
        // The write itself is accepted on the object; the refusal shows when save() returns false.
        ini->writeInteger("Configure", "Volume", 9);
        EXPECT_FALSE(ini->save());
    }
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "[Configure]\nVolume=3\n") << "the link's target is left as it was";
    // The name must still be a link: a save that replaced it with a regular file would leave the
    // target intact and pass the check above.
    EXPECT_TRUE(QFileInfo(root() + "/link.ini").isSymLink());
    // The same file opened under its own name is read normally, so it was the link that was
    // refused and not its content.
    const IniFile plain(target);
    EXPECT_FALSE(plain.refused());
    EXPECT_EQ(plain.readInteger("Configure", "Volume", 7), 3);
}

} // namespace
