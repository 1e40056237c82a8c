// Orvex's LoadRegisterDat and SaveRegisterDat: $8001 and the recent events they add.
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/retained_registers.h"
#include "shell/registers/retained_file.h"
#include "shell/registers/system_registers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using registers::kInternalArea;
using registers::kRecipeControl;

// Runs Orvex's load and save of retained registers against real files in a temporary folder and
// checks the registers, the return value and the events logged. An environment variable directs
// the events to a log in that folder, and events() reads them back. The word image comes from
// orvex::wordImage() and is not reset between tests, so each test first writes the registers it
// relies on. A typical test sets registers, saves, overwrites them and loads, so that the expected
// values can only have come from the file.
class OrvexRetainedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        eventLog_ = folder_.filePath(QStringLiteral("events.log"));
        qputenv("ZEMLOR_EVENT_LOG", QFile::encodeName(eventLog_));
    }
    // The environment variable and the language flag belong to the whole process. They are put
    // back here, and not at the end of a test, because this also runs after a fatal assertion.
    void TearDown() override
    {
        qunsetenv("ZEMLOR_EVENT_LOG");
        orvex::globals().chineseUI = false;
    }

    // The texts of the events added so far, without their time.
    QStringList events() const
    {
        QFile log(eventLog_);
        QStringList texts;
        // A log that cannot be opened counts as no events, which is what a test without any
        // expects.
        if (!log.open(QIODevice::ReadOnly))
            return texts;
        for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            texts << line.section(QLatin1Char(' '), 1);
        return texts;
    }

    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(folder_.filePath(name));
        // A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir folder_;
    QString eventLog_;
};

TEST_F(OrvexRetainedTest, TenByteFileLoadsWhatItHoldsAndKeepsTheRecipeRequest)
{
    orvex::globals().chineseUI = true;
    registers::WordImage &words = orvex::wordImage();
    // Register 5 lies just past the five words of the file, so its 77 shows that loading stops
    // where the data ends.
    words.write(0, 5, 77);
    words.write(kInternalArea, kRecipeControl, 1);
    // Ten bytes, low byte first, are the words 1 to 5 for registers 0 to 4.
    writeFile(QStringLiteral("Link1.Dat"), QByteArray::fromHex("01000200030004000500"));

    // The load reports failure although the words it found are in place. The recipe request is
    // cleared only by a load that succeeds, so it stays 1 below.
    EXPECT_FALSE(orvex::LoadRegisterDat(0, folder_.filePath(QStringLiteral("Link1.Dat"))));
    for (int address = 0; address < 5; ++address)
        EXPECT_EQ(words.read(0, address), address + 1);
    EXPECT_EQ(words.read(0, 5), 77);
    EXPECT_EQ(words.read(kInternalArea, kRecipeControl), 1);
    EXPECT_EQ(events(), QStringList{QStringLiteral("Link1.Dat 数据加载失败！")});
}

TEST_F(OrvexRetainedTest, LoadedFileClearsAPendingRecipeRequest)
{
    registers::WordImage &words = orvex::wordImage();
    words.write(kInternalArea, kRecipeControl, 3);   // saved with a download and an upload pending
    words.write(kInternalArea, registers::kProjectLanguage, 2);
    const QString link1 = folder_.filePath(QStringLiteral("Link1.Dat"));
    ASSERT_TRUE(orvex::SaveRegisterDat(0, link1));
    // Changed after saving, so the 2 expected below must come from the file.
    words.write(kInternalArea, registers::kProjectLanguage, 0);

    ASSERT_TRUE(orvex::LoadRegisterDat(0, link1));
    EXPECT_EQ(words.read(kInternalArea, kRecipeControl), 0);
    EXPECT_EQ(words.read(kInternalArea, registers::kProjectLanguage), 2);
    EXPECT_TRUE(events().isEmpty());
}

TEST_F(OrvexRetainedTest, LinkTwoFileHoldsTheAreasOfLinkTwo)
{
    registers::WordImage &words = orvex::wordImage();
    words.write(8, 123, 4567);
    words.write(11, 2047, 1111);
    const QString link2 = folder_.filePath(QStringLiteral("Link2.Dat"));
    // The first argument is the first area of the link: passing 8 also covers area 11, as the read
    // after loading shows.
    ASSERT_TRUE(orvex::SaveRegisterDat(8, link2));
    EXPECT_EQ(QFile(link2).size(), 189862);
    words.write(8, 123, 0);
    words.write(11, 2047, 0);

    ASSERT_TRUE(orvex::LoadRegisterDat(8, link2));
    EXPECT_EQ(words.read(8, 123), 4567);
    EXPECT_EQ(words.read(11, 2047), 1111);
}

TEST_F(OrvexRetainedTest, MissingFileAddsItsEventByNameAlone)
{
    EXPECT_FALSE(orvex::LoadRegisterDat(8, folder_.filePath(QStringLiteral("Link2.Dat"))));
    EXPECT_EQ(events(), QStringList{QStringLiteral("Link2.Dat Is no register data!")});
}

TEST_F(OrvexRetainedTest, ServerFileLoadsItsSharedSectionsAsASuccess)
{
    registers::WordImage server;
    server.write(0, 10, 1010);
    server.write(1, 8305, 8305);
    server.write(2, 0, 2222);
    registers::WordImage &words = orvex::wordImage();
    // The server's file holds 2222 for this register, so the 7 survives only if that section is
    // skipped.
    words.write(2, 0, 7);
    words.write(kInternalArea, kRecipeControl, 1);
    const QString path = folder_.filePath(QStringLiteral("Link1.Dat"));
    // A false result means the file was saved: the call hands back an error if there is one.
    ASSERT_FALSE(registers::saveRetainedFile(QFile::encodeName(path).toStdString(), registers::serverLayout(), 0, server, nullptr));

    ASSERT_TRUE(orvex::LoadRegisterDat(0, path));
    EXPECT_EQ(words.read(0, 10), 1010);
    EXPECT_EQ(words.read(1, 8305), 8305);
    EXPECT_EQ(words.read(2, 0), 7);   // the server's section 3 is not Orvex's
    EXPECT_EQ(words.read(kInternalArea, kRecipeControl), 0);
    EXPECT_TRUE(events().isEmpty());
}

// "Link1.Dat Register data could not be saved!" said nothing of why: the system's reason follows,
// in either language.
TEST_F(OrvexRetainedTest, ASaveThatFailsSaysWhy)
{
    const struct {
        const char *name;
        bool chinese;
        QString folder;   // where the file would go
        QString event;
    } cases[] = {
        {"a folder that does not exist", false, folder_.filePath(QStringLiteral("gone")),
         QStringLiteral("Link1.Dat Register data could not be saved! No such file or directory")},
        {"the same in Chinese", true, folder_.filePath(QStringLiteral("gone")),
         QStringLiteral("Link1.Dat 寄存器数据保存失败！No such file or directory")},
    };
    for (const auto &c : cases) {
        // Each case starts with an empty log, so the comparison sees only its own event.
        QFile::remove(eventLog_);
        orvex::globals().chineseUI = c.chinese;
        EXPECT_FALSE(orvex::SaveRegisterDat(0, c.folder + QStringLiteral("/Link1.Dat"))) << c.name;
        EXPECT_EQ(events(), QStringList{c.event}) << c.name;
    }
}

} // namespace
