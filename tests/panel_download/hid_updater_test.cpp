// The HID download against a fake panel device and a fake window: the mode, the staged files,
// the reports of each file and what errors do.
#include "panel_download/hid_download/hid_updater.h"
#include "panel_download/hid_download/widget_pictures.h"
#include "tests/support/project_builder/package.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <deque>
#include <map>

using namespace hid_download;
using Bytes = std::vector<uint8_t>;

namespace {

// One file put together again from its reports: the header's fields, the data joined in order of
// arrival, and the payload length of each data report, which shows how the file was split.
struct SentFile {
    uint8_t index = 0, count = 0;
    uint32_t size = 0;
    std::string name;
    Bytes data;
    std::vector<size_t> reportPayloads;
};

// The panel: it answers the start command with its mode and acknowledges every complete file.
class FakePanel : public HidLink {
public:
    size_t outputReportLength() const override { return length; }
    std::optional<platform::HidError> write(std::span<const uint8_t> report) override
    {
        ++writes;
        // Writes count from 1, refused ones included, so the default 0 matches none. The refused
        // report is not recorded, and just that one write fails: a later one would go through, so
        // a test can see whether the download really stopped.
        if (failAtWrite == writes)
            return platform::HidError{QStringLiteral("device gone"), 0x1F};
        // Reports come at the full length whatever they carry.
        EXPECT_EQ(report.size(), length);
        const uint8_t command = report[3];
        // The payload length is at bytes 7 and 8, low byte first (F8 03 is 1016), and the payload
        // starts at byte 9.
        const size_t payloadLength = report[7] | report[8] << 8;
        const auto payload = report.subspan(9, payloadLength);
        if (command == 0xC0) {
            startPayload.assign(payload.begin(), payload.end());
            // Replies are queued here and reach the updater one by one through the window's
            // events. An empty mode stands for a panel that does not answer.
            replies.insert(replies.end(), beforeMode.begin(), beforeMode.end());
            if (!mode.empty())
                replies.push_back(mode);
        } else if (command == 0xA0) {
            SentFile file;
            file.index = report[5];
            file.count = report[6];
            file.size = uint32_t(payload[0] | payload[1] << 8 | payload[2] << 16 | payload[3] << 24);
            file.name.assign(payload.begin() + 5, payload.begin() + 5 + payload[4]);
            // The 0 lies just behind the counted payload, so it is read from the report and not
            // from the payload.
            EXPECT_EQ(report[9 + payloadLength], 0) << "the name's 0 byte";
            files.push_back(file);
        } else if (command == 0xA1 && !files.empty()) {
            SentFile &file = files.back();
            file.data.insert(file.data.end(), payload.begin(), payload.end());
            file.reportPayloads.push_back(payloadLength);
            // The acknowledgement comes with the report that completes the size. An empty file is
            // complete with its first data report, as 0 >= 0.
            if (file.data.size() >= file.size && acknowledge)
                replies.push_back("SAVED");
        }
        return std::nullopt;
    }

    size_t length = 1025;
    std::string mode = "_Initialize__ON_";
    std::vector<std::string> beforeMode;   // other replies to the start command, ahead of the mode
    bool acknowledge = true;
    int failAtWrite = 0;
    int writes = 0;
    Bytes startPayload;
    std::vector<SentFile> files;
    std::deque<std::string> replies;
};

// The window: its event handling is where the panel's replies arrive.
class FakeWindow : public HidWindow {
public:
    FakeWindow(FakePanel &panel, HidShared &shared) : panel_(panel), shared_(shared) {}
    void status(const QString &text) override { statuses.push_back(text); }
    void setProgress(int, int position) override { positions.push_back(position); }
    void setPosition(int position) override { positions.push_back(position); }
    // The line break goes in front of a line, not behind it, so appendToLog can still extend the
    // last line.
    void addLogLine(const QString &line) override { log += (log.isEmpty() ? "" : "\n") + line; }
    void appendToLog(const QString &text) override { log += text; }
    void clearLog() override { log.clear(); }
    // Every wait is over on the spot.
    bool wait(Wait kind, std::chrono::milliseconds, std::coroutine_handle<>) override
    {
        // Only Step waits count towards waitSteps and the watchdog. The abort is raised before the
        // event is handled, as if the time had run out during this step.
        if (kind == Wait::Step) {
            ++waitSteps;
            if (expireWatchdogAtStep == waitSteps && aborted)
                *aborted = true;
        }
        // A Sleep brings no reply, so a reply stays queued until a wait that handles events.
        if (kind != Wait::Sleep)
            handleEvent();
        // True tells the coroutine to go on without suspending, so its handle is never kept or
        // resumed here.
        return true;
    }
    void handleEvent()
    {
        // One event delivers one reply, as the shared state has room for a single text; the others
        // wait for later events.
        if (panel_.replies.empty())
            return;
        shared_.HidReplyReceived = true;
        shared_.HidReplyText = panel_.replies.front();
        panel_.replies.pop_front();
    }
    void toggleActivity() override { ++toggles; }
    void resetActivity() override { activityReset = true; }
    void enableDownload() override { enabled = true; }
    void startCloseTimer() override { closing = true; }
    void warning(const QString &caption, const QString &text) override { warnings.push_back(caption + ": " + text); }
    bool unpackProgress(uint64_t total, uint64_t done) override
    {
        // unpackShown stays set once unpacking was seen under way, while unpackClosed follows the
        // latest call, so it holds only if the last report says done.
        unpackShown = unpackShown || done < total;
        unpackClosed = done >= total;
        return true;
    }

    QStringList statuses, warnings;
    std::vector<int> positions;
    QString log;
    int waitSteps = 0, toggles = 0;
    bool activityReset = false, enabled = false, closing = false;
    bool unpackShown = false, unpackClosed = false;
    // The watchdog's expiry, as Timer1 does it while the download waits for events.
    int expireWatchdogAtStep = 0;
    bool *aborted = nullptr;

private:
    FakePanel &panel_;
    HidShared &shared_;
};

// The values repeat after 256 bytes, and 1016 is not a multiple of 256, so a data report that is
// lost, doubled or out of order changes the joined data.
Bytes patterned(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + seed);
    return bytes;
}

// Runs a whole download in one call: a test writes an archive, adjusts the setup and the fakes,
// calls run, and then looks at what the panel received and the window was told. The fakes, the
// shared state and the temporary folder live as long as the test, so a second run in the same test
// continues with what the first left behind.
class HidDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared state holds plain pointers to these two members, so what the download does to
        // the watchdog and the abort flag can be read from the fixture.
        shared_.watchdogSeconds = &watchdog_;
        shared_.downloadAborted = &aborted_;
        setup_.archive = root_.path() + "/Taverlin.vn6";
        // The download empties its staging folder, so the folder has to lie inside the temporary
        // one.
        setup_.stagingFolder = root_.path() + "/System32/Zemlor/Run10";
        setup_.machineRoot = root_.path();
        // A fixed time makes the bytes of the start command predictable.
        setup_.clock = [] { return LocalTime{2026, 3, 4, 14, 7, 9, 3}; };
    }
    void writeArchive(const std::vector<project_builder::Member> &members)
    {
        ASSERT_EQ(project_builder::WriteArchive(setup_.archive.toStdString(), members), "");
    }
    bool run()
    {
        // The updater is declared before its coroutine and so outlives it. The result is read only
        // after start has run the download to its end.
        HidUpdater updater(panel_, window_, shared_, setup_);
        Task<bool> download = updater.HMI_N329xx_Updating();
        download.start();
        EXPECT_TRUE(download.done()) << "a window that waits on the spot never suspends it";
        return download.result();
    }
    std::vector<std::string> sentNames() const
    {
        std::vector<std::string> names;
        for (const SentFile &file : panel_.files)
            names.push_back(file.name);
        return names;
    }

    QTemporaryDir root_;
    std::atomic<int> watchdog_{10};
    bool aborted_ = false;
    HidShared shared_;
    HidDownloadSetup setup_;
    FakePanel panel_;
    // The window keeps references to the panel and the shared state, so it is declared after both.
    FakeWindow window_{panel_, shared_};
};

} // namespace

TEST(HidPanelSelection, OnlyTheExactProductStringFirstInOrder)
{
    const auto device = [](const char *product) { return platform::HidDeviceInfo{{}, QString::fromLatin1(product), {}}; };
    // The comparison is exact and minds case: the longer name at 1 is passed over, and of the two
    // equal ones at 2 and 3 the first is taken.
    EXPECT_EQ(findPanel({device("Keyboard"), device("VELNO_HMI_X"), device("VELNO_HMI_"), device("VELNO_HMI_")}), 2u);
    EXPECT_EQ(findPanel({device("VELNO_HMI_X"), device("velno_hmi_")}), std::nullopt);
    EXPECT_EQ(findPanel({}), std::nullopt);
}

TEST_F(HidDownload, ModeOnSendsTheArchiveAndTheWidgetPictures)
{
    const Bytes gui = patterned(3000, 1);
    // The names mix upper and lower case, so sorting by character code alone would put GUI.bin
    // before alarm.bin. The member in a subfolder must not be sent.
    writeArchive({{"GUI.bin", gui}, {"alarm.bin", patterned(10, 2)}, {"0.bmp", patterned(5, 3)}, {"sub/x.bin", patterned(4, 4)}});
    setup_.timeSync = TimeSync::Yes;
    setup_.autoDownload = true;
    setup_.chinese = false;
    ASSERT_TRUE(run());
    EXPECT_EQ(panel_.startPayload, (Bytes{1, 14, 7, 9, 0xEA, 0x07, 3, 4, 3}));
    // Plain files of the staging folder only, sorted without regard to case.
    std::vector<std::string> expected = {"0.bmp", "alarm.bin", "GUI.bin"};
    for (int i = 0; i < 36; ++i)
        expected.push_back("K" + std::to_string(i) + ".bmp");
    // The pictures sort as text, so K10.bmp comes between K1.bmp and K2.bmp.
    std::ranges::sort(expected, [](const std::string &a, const std::string &b) {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(sentNames(), expected);
    const auto gi = std::ranges::find(panel_.files, std::string("GUI.bin"), &SentFile::name);
    ASSERT_NE(gi, panel_.files.end());
    EXPECT_EQ(gi->data, gui);
    // 3000 bytes are two full reports of 1016 and a rest of 968.
    EXPECT_EQ(gi->reportPayloads, (std::vector<size_t>{1016, 1016, 968}));
    // Three files from the archive and 36 widget pictures; the index counts from 1.
    EXPECT_EQ(gi->count, 39);
    EXPECT_EQ(gi->index, static_cast<uint8_t>(gi - panel_.files.begin() + 1));
    // The last name in this order is K9.bmp; stoi reads the 9 and stops at the dot.
    EXPECT_EQ(panel_.files.back().data, widgetPicture(std::stoi(panel_.files.back().name.substr(1))));
    EXPECT_EQ(window_.statuses.back(), QStringLiteral(" Update success!"));
    EXPECT_TRUE(window_.enabled);
    EXPECT_TRUE(window_.closing);
    EXPECT_TRUE(window_.activityReset);
    EXPECT_TRUE(QDir(setup_.stagingFolder).isEmpty()) << "the staging folder is emptied after the loop";
}

TEST_F(HidDownload, ModeOffLeavesOutTheNumberedPicturesAndGif7)
{
    std::vector<project_builder::Member> members = {{"GUI.bin", patterned(20, 1)}, {"10.bmp", patterned(3, 2)}, {"GIF7.bin", {1}}};
    // The single digits 0 to 9 are left out, while 10.bmp is sent. The expected list also shows
    // that no widget pictures are added in this mode.
    for (int i = 0; i <= 9; ++i)
        members.push_back({std::to_string(i) + ".bmp", {2}});
    writeArchive(members);
    panel_.mode = "_Initialize_OFF_";
    ASSERT_TRUE(run());
    EXPECT_EQ(sentNames(), (std::vector<std::string>{"10.bmp", "GUI.bin"}));
    EXPECT_FALSE(window_.closing) << "no auto download";
}

TEST_F(HidDownload, EmptyFileStillSendsOneDataReport)
{
    writeArchive({{"empty.txt", {}}});
    panel_.mode = "_Initialize_OFF_";
    ASSERT_TRUE(run());
    ASSERT_EQ(panel_.files.size(), 1u);
    // This is a list with one element of value 0: one data report without payload.
    EXPECT_EQ(panel_.files[0].reportPayloads, std::vector<size_t>{0});
}

TEST_F(HidDownload, NoModeReplyEndsSilently)
{
    writeArchive({{"GUI.bin", {1}}});
    panel_.mode = "";
    EXPECT_FALSE(run());
    // The wait has to use up its steps, and the first number in the log line is that count.
    EXPECT_EQ(window_.waitSteps, kModeWaitSteps);
    EXPECT_TRUE(window_.log.endsWith(QStringLiteral(">> 3001 : 0")));
    EXPECT_TRUE(panel_.files.empty());
    EXPECT_FALSE(window_.enabled) << "the watchdog reports it";
    EXPECT_EQ(watchdog_.load(), 100);
}

TEST_F(HidDownload, OtherRepliesDoNotEndTheModeWait)
{
    writeArchive({{"GUI.bin", {1}}});
    panel_.mode = "_Initialize_OFF_";
    panel_.beforeMode = {"HELLO"};
    ASSERT_TRUE(run());
    // HELLO takes the first step and the mode arrives with the second, hence the 2.
    EXPECT_TRUE(window_.log.startsWith(QStringLiteral(">> 2 : 22")));
}

TEST_F(HidDownload, ArchiveProblemsAreReportedInChinese)
{
    // The language is set to English on purpose: the warnings stay Chinese all the same.
    setup_.chinese = false;
    {
        SCOPED_TRACE("missing archive");
        EXPECT_FALSE(run());
        EXPECT_EQ(window_.warnings, QStringList{"Update: 找不到文件 ！"});
    }
    {
        SCOPED_TRACE("not an archive");
        QFile broken(setup_.archive);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("7z but not really");
        broken.close();
        // Both parts share one window, so the first warning would otherwise still be in the list.
        window_.warnings.clear();
        EXPECT_FALSE(run());
        EXPECT_EQ(window_.warnings, QStringList{"Update: 打开文件失败 ！"});
    }
    EXPECT_TRUE(panel_.files.empty());
    EXPECT_FALSE(window_.enabled);
}

TEST_F(HidDownload, WriteErrorStopsBeforeTheNextFile)
{
    writeArchive({{"a.bin", patterned(3000, 1)}, {"b.bin", patterned(10, 2)}});
    panel_.mode = "_Initialize_OFF_";
    // Write 1 is the start command, 2 a.bin's header, 3 its first data report.
    panel_.failAtWrite = 3;
    EXPECT_FALSE(run());
    EXPECT_TRUE(aborted_);
    // The error code 0x1F is logged in hexadecimal without a prefix.
    EXPECT_TRUE(window_.log.contains(QStringLiteral("WRITE ERROR: device gone (1f)")));
    // The 3000 bytes would need three data reports. The panel would accept the writes after the
    // failed one, so the missing b.bin shows that the updater itself stopped.
    EXPECT_EQ(sentNames(), std::vector<std::string>{"a.bin"});
    EXPECT_EQ(panel_.files[0].reportPayloads, std::vector<size_t>{}) << "the file ends at the failed report";
    EXPECT_FALSE(window_.enabled);
}

TEST_F(HidDownload, AnEarlierAbortDoesNotStopTheNextDownload)
{
    writeArchive({{"a.bin", {1}}});
    panel_.mode = "_Initialize_OFF_";
    // Left by a timed-out download before: the new one starts afresh.
    aborted_ = true;
    EXPECT_TRUE(run());
    EXPECT_EQ(sentNames(), std::vector<std::string>{"a.bin"});
}

TEST_F(HidDownload, AFailedLastFileIsNoSuccess)
{
    writeArchive({{"a.bin", patterned(10, 1)}, {"b.bin", patterned(10, 2)}});
    panel_.mode = "_Initialize_OFF_";
    // 1 the start command, 2 and 3 a.bin's header and data, 4 b.bin's header, 5 its data.
    panel_.failAtWrite = 5;
    EXPECT_FALSE(run());
    EXPECT_EQ(sentNames(), (std::vector<std::string>{"a.bin", "b.bin"}));
    EXPECT_FALSE(window_.statuses.contains(QStringLiteral(" 更新成功 ！")));
    EXPECT_FALSE(window_.enabled) << "the watchdog reports the failure";
    EXPECT_FALSE(window_.closing);
    EXPECT_TRUE(QDir(setup_.stagingFolder).isEmpty());
}

TEST_F(HidDownload, TheWatchdogEndsTheModeWait)
{
    writeArchive({{"GUI.bin", {1}}});
    panel_.mode = "";
    window_.aborted = &aborted_;
    // The panel stays silent, so the abort flag raised in the seventh step is what ends the wait.
    window_.expireWatchdogAtStep = 7;
    EXPECT_FALSE(run());
    EXPECT_EQ(window_.waitSteps, 7) << "no further steps once the watchdog has given up";
    EXPECT_TRUE(window_.log.endsWith(QStringLiteral(">> 7 : 0")));
    EXPECT_TRUE(panel_.files.empty());
}

TEST_F(HidDownload, TheArchiveProgressIsShownWhileUnpacking)
{
    writeArchive({{"GUI.bin", patterned(200000, 1)}});
    panel_.mode = "_Initialize_OFF_";
    ASSERT_TRUE(run());
    // This needs at least one progress call with less than the total done, and a last one with all
    // of it.
    EXPECT_TRUE(window_.unpackShown);
    EXPECT_TRUE(window_.unpackClosed);
}

TEST_F(HidDownload, ModeOffMatchesTheLeftOutFilesWithoutRegardToCase)
{
    // The whole name has to match: 3.BMP and gif7.BIN are left out despite their case, while
    // 3.bmp.bak and 10.bmp merely resemble the pattern and are sent.
    writeArchive({{"GUI.bin", {1}}, {"3.BMP", {2}}, {"gif7.BIN", {3}}, {"10.bmp", {4}}, {"3.bmp.bak", {5}}});
    panel_.mode = "_Initialize_OFF_";
    ASSERT_TRUE(run());
    EXPECT_EQ(sentNames(), (std::vector<std::string>{"10.bmp", "3.bmp.bak", "GUI.bin"}));
}

TEST(HidFileOrder, ByNameWithoutRegardToCaseUnderEveryLocale)
{
    // The default locale belongs to the whole process, so it is kept here and put back after the
    // loop. The checks in the loop do not end the test, so the restoring line is reached even when
    // one fails.
    const QLocale before;
    struct Case {
        const char *locale;
    } cases[] = {{"C"}, {"en_US"}, {"zh_CN"}, {"de_DE"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        // A collator ignores the underscore and sorts "a10" after "a2" in some locales; the
        // panel's order does neither.
        QStringList names = {"b.bin", "Z.bin", "a2.bin", "_x.bin", "A.bin", "a10.bin", "K1.bmp", "k0.bmp"};
        sortForPanel(names);
        // The order fits comparing lower-case character codes: the underscore (0x5F) comes before
        // 'a' (0x61), and a10 before a2 because '1' is less than '2'. With upper-case codes the
        // underscore would come after the letters.
        EXPECT_EQ(names, (QStringList{"_x.bin", "A.bin", "a10.bin", "a2.bin", "b.bin", "k0.bmp", "K1.bmp", "Z.bin"}));
    }
    QLocale::setDefault(before);
}

TEST_F(HidDownload, MissingAcknowledgementIsNoError)
{
    writeArchive({{"a.bin", {1}}, {"b.bin", {2}}});
    panel_.mode = "_Initialize_OFF_";
    // No SAVED ever arrives, so the wait for each file runs out, and the download still goes on to
    // the next file and ends as a success.
    panel_.acknowledge = false;
    ASSERT_TRUE(run());
    EXPECT_EQ(sentNames(), (std::vector<std::string>{"a.bin", "b.bin"}));
    // 241 wait steps per file (AckWaitTicks 240, plus one), each re-arming the watchdog.
    EXPECT_TRUE(window_.log.contains(QStringLiteral("SAV: +241")));
    EXPECT_EQ(watchdog_.load(), 10);
}
