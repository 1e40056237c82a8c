// The download window's logic without a window: the download port, the watchdog's countdown, the
// reaction to failed connections and the settings in the registry.
#include "panel_download/download_window/download_target.h"
#include "panel_download/download_window/morvane_settings.h"
#include "panel_download/runtime_image.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

using namespace morvane;

TEST(DownloadTarget, Port)
{
    struct Case {
        const char *name;
        LinkMode mode;
        // Both numbers are passed as the text of their fields, so an empty field has to be
        // reported rather than counted as 0.
        const char *forwarding;
        const char *first;
        // The sum has to be checked before it is narrowed to 16 bits: 70000 would wrap to 4464 and
        // 99999 + 99999 to 3390, both of which look like usable ports. In local mode the fields
        // are ignored, so 20000 and 50000 cause no error there.
        std::expected<uint16_t, PortError> port;
    } cases[] = {
        {"local is always the panel's port", LinkMode::Local, "20000", "50000", 6666},
        {"remote adds the forwarding port to the router's first", LinkMode::Remote, "3", "50000", 50003},
        {"exactly 65535 is a port", LinkMode::Remote, "15535", "50000", 65535},
        {"70000 is none", LinkMode::Remote, "20000", "50000", std::unexpected(PortError::SumTooLarge)},
        {"the largest five-digit fields do not wrap", LinkMode::Remote, "99999", "99999", std::unexpected(PortError::SumTooLarge)},
        {"an emptied field is no number", LinkMode::Remote, "", "50000", std::unexpected(PortError::NotANumber)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(downloadPort(c.mode, QString::fromLatin1(c.forwarding), QString::fromLatin1(c.first)), c.port);
    }
}

TEST(DownloadTarget, WatchdogCountsDownToExpiry)
{
    std::atomic<int> seconds{2};
    // The tick that brings the count to 0 does not report expiry yet; the one after it does. A
    // start value of 2 therefore expires on the third tick.
    EXPECT_FALSE(watchdogTick(seconds));
    EXPECT_FALSE(watchdogTick(seconds));
    EXPECT_EQ(seconds.load(), 0);
    EXPECT_TRUE(watchdogTick(seconds));
    EXPECT_EQ(seconds.load(), 0) << "an expired countdown stays at 0";
}

TEST(DownloadTarget, AfterConnectFailure)
{
    EXPECT_EQ(afterConnectFailure(1, false), AfterConnectFailure::RetryWithSearch);
    EXPECT_EQ(afterConnectFailure(2, true), AfterConnectFailure::Retry);
    // From the third failure on the answer is to give up, whatever the second argument: 3 with
    // false and 7 with true agree.
    EXPECT_EQ(afterConnectFailure(3, false), AfterConnectFailure::GiveUp);
    EXPECT_EQ(afterConnectFailure(7, true), AfterConnectFailure::GiveUp);
}

TEST(DownloadTarget, FileNamePart)
{
    // Both kinds of separator are recognised whatever system the test runs on, and a name without
    // any comes back whole.
    EXPECT_EQ(fileNameOf(QStringLiteral("C:\\Taverlin.vn6")), QStringLiteral("Taverlin.vn6"));
    EXPECT_EQ(fileNameOf(QStringLiteral("/home/u/工程.vn6")), QStringLiteral("工程.vn6"));
    EXPECT_EQ(fileNameOf(QStringLiteral("bare.vn6")), QStringLiteral("bare.vn6"));
}

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each starts from an empty temporary root and
    // finds no key left by another. QTemporaryDir deletes the folder when the fixture is
    // destroyed.
    void SetUp() override { qputenv("ZEMLOR_ROOT", root_.path().toUtf8()); }
    void writeKey(const QByteArray &values)
    {
        const QString path = platform::registryKeyFile(platform::Hive::LocalMachine, QString::fromLatin1(kSettingsKey));
        // Opening a QFile for writing does not create missing folders, so the path to the key file
        // has to exist first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // WriteOnly empties an existing file, so one case's values do not leak into the next. A
        // failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when the function returns, so the values are on disk before
        // readSettings() opens it.
        file.write("[Values]\n" + values);
    }
    QTemporaryDir root_;
};

} // namespace

TEST_F(SettingsTest, ReadingStopsAtTheFirstValueThatFails)
{
    struct Case {
        const char *name;
        // The doubled backslash is C++ escaping: the file holds D:\p.vn6 and the same text is
        // expected back, so the reader must not treat backslashes as escapes.
        QByteArray key;
        // Values are read in the order of the first case, and the first one missing or empty
        // leaves itself and all later ones unset. That is why EnglishE1=1 in the last case is not
        // seen: TCPPort1 comes before it and is absent.
        StoredSettings expected;
    } cases[] = {
        {"all seven", "IP=10.1.1.1\nLinkMode=1\nRUN_Updating=YES\nFileName=D:\\p.vn6\nTCPPort0=3\nTCPPort1=40000\nEnglishE1=1\n",
         {QStringLiteral("10.1.1.1"), 1, QStringLiteral("YES"), QStringLiteral("D:\\p.vn6"), QStringLiteral("3"), QStringLiteral("40000"), true}},
        {"an empty LinkMode ends it", "IP=10.1.1.1\nLinkMode=\nRUN_Updating=YES\nFileName=D:\\p.vn6\n",
         {QStringLiteral("10.1.1.1"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"a missing IP reads nothing", "LinkMode=1\nRUN_Updating=YES\n", {}},
        {"a missing TCPPort1 keeps what came before", "IP=a\nLinkMode=0\nRUN_Updating=NO\nFileName=f\nTCPPort0=1\nEnglishE1=1\n",
         {QStringLiteral("a"), 0, QStringLiteral("NO"), QStringLiteral("f"), QStringLiteral("1"), std::nullopt, std::nullopt}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeKey(c.key);
        const SettingsAtStart read = readSettings();
        // The key counts as read even when its first value fails; the state tells of the key, not
        // of its values.
        EXPECT_EQ(read.key, KeyState::Read);
        const StoredSettings &v = read.values;
        EXPECT_EQ(v.ip, c.expected.ip);
        EXPECT_EQ(v.linkMode, c.expected.linkMode);
        EXPECT_EQ(v.runUpdating, c.expected.runUpdating);
        EXPECT_EQ(v.fileName, c.expected.fileName);
        EXPECT_EQ(v.tcpPort0, c.expected.tcpPort0);
        EXPECT_EQ(v.tcpPort1, c.expected.tcpPort1);
        EXPECT_EQ(v.english, c.expected.english);
    }
}

TEST_F(SettingsTest, KeyIsCreatedOnceAndWrittenOnlyWhenItExists)
{
    // A refused write must not create the key either, or the next line would find Read instead of
    // Created.
    EXPECT_FALSE(writeSettings({})) << "no key, nothing written";
    // The order of these calls is the test: the first read creates the key, the second finds it,
    // and only then can a write succeed.
    EXPECT_EQ(readSettings().key, KeyState::Created);
    EXPECT_EQ(readSettings().key, KeyState::Read);
    ASSERT_TRUE(writeSettings({QStringLiteral("192.168.1.9"), 1, QStringLiteral("NO"), QStringLiteral("C:\\x.vn6"),
                               QStringLiteral("7"), QStringLiteral("50000"), true}));
    const StoredSettings v = readSettings().values;
    EXPECT_EQ(v.ip, QStringLiteral("192.168.1.9"));
    EXPECT_EQ(v.linkMode, 1);
    EXPECT_EQ(v.english, true);
}

TEST(RuntimeImageFile, OnlyAPlausibleImageIsSent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Runs while the table below is being built, so the files exist before the loop starts. It
    // uses EXPECT because ASSERT returns without a value, which a lambda returning a path does not
    // allow.
    const auto write = [&](const QString &name, qsizetype size) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(QByteArray(size, 'Q')), size);
        return file.fileName();
    };
    struct Case {
        const char *name;
        QString path;
        // Empty means the image is accepted. The sizes tried are 0 and 150 bytes, both refused,
        // and 307200 bytes, accepted; a folder does exist, so it counts as unreadable and not as
        // missing.
        std::optional<tcp_download::RuntimeImageProblem> problem;
    } cases[] = {
        {"no file", dir.filePath(QStringLiteral("absent.BIN")), tcp_download::RuntimeImageProblem::Missing},
        {"an empty file", write(QStringLiteral("empty.BIN"), 0), tcp_download::RuntimeImageProblem::Implausible},
        {"a short note", write(QStringLiteral("note.BIN"), 150), tcp_download::RuntimeImageProblem::Implausible},
        {"a folder in its place", dir.path(), tcp_download::RuntimeImageProblem::Unreadable},
        {"an image of runtime size", write(QStringLiteral("Quenor.BIN"), 300 * 1024), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = morvane::runtimeImageFrom(c.path);
        if (c.problem) {
            // error() may be called only when there is no value, so the test has to stop here if
            // an image came back.
            ASSERT_FALSE(image.has_value());
            EXPECT_EQ(image.error(), *c.problem);
        } else {
            ASSERT_TRUE(image.has_value());
            EXPECT_EQ(image->size(), 300u * 1024);
        }
    }
}
