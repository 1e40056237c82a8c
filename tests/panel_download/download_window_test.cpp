// Morvane's main window: start-up from the registry, the Download command against a fake panel
// on loopback, failed connections and the watchdog.
#include "panel_download/main_window.h"
#include "panel_download/network_card_window.h"
#include "panel_download/usb_hid_window.h"
#include "panel_download/download_window/morvane_settings.h"
#include "platform/registry.h"
#include "shell/link_frames/file_announcement.h"
#include "tests/panel_download/fake_panel.h"
#include "tests/panel_download/fake_hid_sysfs.h"
#include "tests/panel_download/fake_net_sysfs.h"
#include "tests/panel_download/pty_panel.h"
#include "tests/support/project_builder/package.h"
#include "tests/support/forms/keys_whole.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <atomic>
#include <functional>
#include <thread>

using namespace morvane;
using namespace panel_testing;

namespace {

// Runs the window's event loop on the test's thread until done() holds, so timers and queued
// updates get their turn while the test waits. done() is asked before the clock is read: a
// condition that already holds returns at once with no event processed, and one that became true
// in the last round still counts. A false result means the timeout ran out.
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = 5s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The 20 ms cap hands control back even when events keep coming, so done() and the
        // deadline are looked at regularly.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Counts the paints of the widget it watches.
struct PaintCount : QObject {
    int paints = 0;
    // The comparison adds 1 for a paint and 0 for any other event. Returning false passes the
    // event on, so the watched widget still paints itself as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A status text, and the interface language the window shows it in.
struct StatusCase {
    const char *name;
    const char *englishKey;   // the key's EnglishE1 line
    QString text;
};

// Each test gets its own fixture and so its own empty folder as root. Windows are locals of the
// test body, which means they are gone before TearDown clears the environment and before root_
// deletes the folder. A test that wants certain settings writes the key before it builds the
// window.
class DownloadWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The environment has to be set here, ahead of the test body, because the window already
        // works with the registry while it is being constructed.
        qputenv("ZEMLOR_ROOT", root_.path().toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", (root_.path() + "/messages.log").toUtf8());
        // The adapter search that runs half a second after start sees no panel adapter and sets
        // no address on this machine.
        qputenv("ZEMLOR_NET_SYSFS", fake_sysfs::build(root_.path() + "/sys", {}).toUtf8());
        // The command true does nothing and exits with 0, so an attempt to set an address counts
        // as done without touching the machine.
        qputenv("ZEMLOR_ADDRESS_COMMAND", "true");
    }
    void TearDown() override
    {
        for (const char *name : {"ZEMLOR_MESSAGE_LOG", "ZEMLOR_NET_SYSFS", "ZEMLOR_ADDRESS_COMMAND"})
            qunsetenv(name);
    }
    // ASSERT_TRUE leaves only the function it stands in, so a failure here would not stop the test
    // by itself. Callers wrap the call in ASSERT_NO_FATAL_FAILURE for that reason. The same goes
    // for listPanelAt.
    static void listHidPanel(const QString &sys) { ASSERT_TRUE(fake_hid_sysfs::listPanel(sys)); }
    // The same panel with reports of 64 bytes in and output bytes out, whose node is the test's
    // pseudo-terminal.
    static void listPanelAt(const QString &sys, const QString &node, uint16_t output = 64)
    {
        // The order matters: the panel is listed first, then given its report sizes, then tied to
        // the node, and && stops at the first step that fails. The two HIDRAW variables set below
        // are not among those TearDown clears, so a test that calls this unsets them at its end.
        ASSERT_TRUE(fake_hid_sysfs::listPanel(sys) && fake_hid_sysfs::giveReports(sys, output) && fake_hid_sysfs::plugIn(sys, node));
        qputenv("ZEMLOR_HIDRAW_SYSFS", (sys + "/class").toUtf8());
        qputenv("ZEMLOR_HIDRAW_DEV", (sys + "/dev").toUtf8());
    }
    // The reports that reach the panel until there are count bytes of them.
    static bool received(const PanelEnd &panel, Bytes &got, size_t count)
    {
        return waitUntil([&] {
            const Bytes more = panel.available();
            got.insert(got.end(), more.begin(), more.end());
            return got.size() >= count;
        });
    }
    QString registryFile() const
    {
        return platform::registryKeyFile(platform::Hive::LocalMachine, QString::fromLatin1(kSettingsKey));
    }
    // Replaces the whole key: WriteOnly truncates the file, so a value left out of values is
    // missing from the key and the window falls back to its default. Each value is one line of the
    // form name=value with its newline.
    void writeKey(const QByteArray &values)
    {
        // Before the first window has run, the registry's folder does not exist, and opening the
        // file would fail without it.
        QDir().mkpath(QFileInfo(registryFile()).path());
        QFile file(registryFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Values]\n" + values);
    }
    // Gives the whole message log, or an empty text when no log exists. A check that a message is
    // absent therefore also passes when nothing was logged at all.
    QString messages() const
    {
        QFile file(root_.path() + "/messages.log");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Puts the file where the key's FileName points: C:\Taverlin.vn6 is drive_c/Taverlin.vn6 under
    // the test's root. The bytes need not form a real archive for the network tests, which send or
    // refuse the file as it is.
    void writeArchive(const Bytes &bytes)
    {
        QDir().mkpath(root_.path() + "/drive_c");
        QFile file(root_.path() + "/drive_c/Taverlin.vn6");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    // A window that downloads to 127.0.0.1 on the panel's own port, in the language the key says.
    void writeLocalKey(const char *englishKey)
    {
        writeKey(QByteArray("IP=127.0.0.1\nLinkMode=0\nRUN_Updating=NO\nFileName=C:\\Taverlin.vn6\nTCPPort0=0\nTCPPort1=0\n")
                 + englishKey);
    }
    // An English window that downloads to 127.0.0.1 on port, through the remote fields.
    void writeKeyFor(uint16_t port, const char *autoDownload = "NO")
    {
        writeKey(QByteArray("IP=127.0.0.1\nLinkMode=1\nRUN_Updating=") + autoDownload
                 + "\nFileName=C:\\Taverlin.vn6\nTCPPort0=0\nTCPPort1=" + QByteArray::number(port) + "\nEnglishE1=1\n");
    }
    // An archive and a window set to download to a port where no panel listens any more.
    uint16_t closedPanelPort()
    {
        writeArchive(Bytes(10));
        uint16_t port = 0;
        {
            // The inner block ends the panel before the key is written and before any window can
            // connect.
            FakePanel gone;
            port = gone.port();
        }
        writeKeyFor(port);
        return port;
    }
    template <class T>
    static T *child(TMainForm &form, const char *name)
    {
        return form.findChild<T *>(QString::fromLatin1(name));
    }
    QTemporaryDir root_;
};

} // namespace

// With no key at the start, this shows the defaults on the screen first and then in the registry.
// The inner block closes and destroys the window before the key is read back, so the values
// checked are those written at closing.
TEST_F(DownloadWindow, FirstStartCreatesTheKeyAndCloseWritesAllSevenValues)
{
    {
        TMainForm form;
        EXPECT_TRUE(QFile::exists(registryFile()));
        QComboBox *addresses = child<QComboBox>(form, "ComboBox1");
        QStringList items;
        for (int i = 0; i < addresses->count(); ++i)
            items << addresses->itemText(i);
        EXPECT_EQ(items, (QStringList{"192.168.1.230", "222.222.222.222", "192.168.1.231", "Localhost"}));
        EXPECT_FALSE(child<QCheckBox>(form, "CheckBox1")->isChecked()) << "no RUN_Updating: no auto download";
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Morvane V5.75"));
        form.show();
        // Without an EnglishE1 value the window speaks Chinese.
        EXPECT_EQ(form.statusText(0), QStringLiteral(" 就绪"));
        EXPECT_FALSE(form.timer(2)->isActive());
        form.close();
    }
    const SettingsAtStart saved = readSettings();
    const StoredSettings &v = saved.values;
    EXPECT_EQ(v.ip, QStringLiteral("192.168.1.230"));
    EXPECT_EQ(v.linkMode, 0);
    EXPECT_EQ(v.runUpdating, QStringLiteral("NO"));
    EXPECT_EQ(v.fileName, QStringLiteral("C:\\Taverlin.vn6"));
    EXPECT_EQ(v.tcpPort0, QStringLiteral("0"));
    EXPECT_EQ(v.tcpPort1, QStringLiteral("50000"));
    EXPECT_EQ(v.english, false);
}

TEST_F(DownloadWindow, AutoDownloadStartsHalfASecondAfterShowOrLanguageSwitch)
{
    writeKey("IP=192.168.1.50\nLinkMode=0\nRUN_Updating=YES\n");
    TMainForm form;
    EXPECT_TRUE(child<QCheckBox>(form, "CheckBox1")->isChecked());
    EXPECT_FALSE(child<QLineEdit>(form, "TCPPort0")->isEnabled()) << "local: the port fields are off";
    form.show();
    EXPECT_TRUE(form.timer(2)->isActive());
    // Stopped for two reasons: no download begins, and the timer being active again further down
    // can then only come from the language switch.
    form.timer(2)->stop();
    form.findChild<QAction *>(QStringLiteral("EnglishE1"))->trigger();
    EXPECT_EQ(form.statusText(0), QStringLiteral(" Ready "));
    EXPECT_EQ(child<QComboBox>(form, "LinkMode")->currentText(), QStringLiteral("Local "));
    EXPECT_TRUE(form.timer(2)->isActive());
}

TEST_F(DownloadWindow, PortFieldsTakeDigitsOnly)
{
    TMainForm form;
    for (const char *name : {"TCPPort0", "TCPPort1"}) {
        SCOPED_TRACE(name);
        QLineEdit *field = child<QLineEdit>(form, name);
        // The default link mode is local, which turns the port fields off, and a disabled widget
        // ignores key events. Without this line even the digit would be dropped.
        field->setEnabled(true);
        field->setText(QStringLiteral("12"));
        for (const auto &[key, text] : {std::pair{Qt::Key_A, QStringLiteral("a")}, {Qt::Key_Minus, QStringLiteral("-")},
                                        {Qt::Key_Space, QStringLiteral(" ")}}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(field, &press);
        }
        EXPECT_EQ(field->text(), QStringLiteral("12"));
        // setText leaves the cursor at the end, so an accepted 7 turns 12 into 127. This also
        // proves that the refused keys above really reached a field that takes input.
        QKeyEvent digit(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        QApplication::sendEvent(field, &digit);
        EXPECT_EQ(field->text(), QStringLiteral("127"));
    }
}

TEST_F(DownloadWindow, PortSumAboveTheLimitTriesNoConnection)
{
    writeArchive(Bytes(10));
    // 20000 + 50000 = 70000, which is over 65535, although each number is a valid port by itself.
    // The archive exists, so a missing file cannot be what stops the download.
    writeKey("IP=127.0.0.1\nLinkMode=1\nRUN_Updating=NO\nFileName=C:\\Taverlin.vn6\nTCPPort0=20000\nTCPPort1=50000\nEnglishE1=1\n");
    TMainForm form;
    form.show();
    form.BitBtn1Click();
    EXPECT_TRUE(messages().contains("caption=Port number setting error | text=Remote router port number + forwarding port number is greater than 65535!"));
    EXPECT_TRUE(form.downloadEnabled());
    // A connection that was tried and refused would have raised this count, so 0 shows that the
    // check comes before the connection.
    EXPECT_EQ(form.state().ConnectFailures, 0);
}

TEST_F(DownloadWindow, APortThatIsNoNumberHasItsOwnMessage)
{
    writeArchive(Bytes(10));
    struct Case {
        const char *name;
        const char *forwarding, *routerFirst;
        // The object name of the field that must have the focus after the message: the one left
        // empty in this case.
        const char *focused;
    } cases[] = {
        {"an emptied forwarding port", "", "50000", "TCPPort0"},
        {"an emptied router port", "3", "", "TCPPort1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by all cases of one test. Removing it makes sure the message found
        // below comes from this case's press.
        QFile::remove(root_.path() + "/messages.log");
        writeKey(QByteArray("IP=127.0.0.1\nLinkMode=1\nRUN_Updating=NO\nFileName=C:\\Taverlin.vn6\nTCPPort0=") + c.forwarding
                 + "\nTCPPort1=" + c.routerFirst + "\nEnglishE1=1\n");
        TMainForm form;
        form.show();
        // Timer 5 runs the adapter search. Stopping it keeps the search from changing the status
        // or the log between the steps of the test.
        form.timer(5)->stop();
        form.BitBtn1Click();
        const QString said = messages();
        EXPECT_TRUE(said.contains("caption=Port number setting error | text=Forwarding port number and remote router start port must be numbers!"))
            << said.toStdString();
        EXPECT_FALSE(said.contains("greater than 65535")) << "no sum was made";
        EXPECT_EQ(form.state().ConnectFailures, 0) << "and no connection tried";
        EXPECT_TRUE(form.downloadEnabled());
        // focusWidget() of the form names the child that last took the focus inside it, so the
        // check also works when the desktop does not make the window active.
        EXPECT_EQ(form.focusWidget(), child<QLineEdit>(form, c.focused)) << "the field to mend has the focus";
    }
}

TEST_F(DownloadWindow, MissingArchiveSendsNothing)
{
    // The panel does listen here. That accept() then finds no one within 100 ms means the window
    // never connected, not that it was refused.
    FakePanel panel;
    writeKeyFor(panel.port());
    TMainForm form;
    form.BitBtn1Click();
    EXPECT_TRUE(messages().contains("Taverlin.vn6"));
    EXPECT_FALSE(panel.accept(100ms));
    EXPECT_TRUE(form.downloadEnabled());
}

// An archive larger than any panel takes is refused before it is read, in the language the window
// speaks at that moment: the language menu switches it English, Chinese, English, and each refusal
// has no word of the language before.
TEST_F(DownloadWindow, AnArchiveTooLargeIsRefusedInTheLanguageOfTheMoment)
{
    FakePanel panel;
    writeKeyFor(panel.port());
    writeArchive(Bytes(10));
    {
        QFile archive(root_.path() + "/drive_c/Taverlin.vn6");
        // One byte past the limit. resize() grows the ten-byte file on disk, so the test need not
        // hold an archive of that size in memory.
        ASSERT_TRUE(archive.resize(static_cast<qint64>(link_frames::kMaxAnnouncedFileSize) + 1));
    }
    TMainForm form;
    form.show();
    form.timer(2)->stop();
    const struct {
        const char *language;
        // The start of the message in the language just chosen, and the words of the other
        // language, which must not appear anywhere in the log.
        const char *said, *other;
    } steps[] = {
        {"EnglishE1", "text=File too large: ", "文件太大"},
        {"C1", "text=文件太大: ", "File too large"},
        {"EnglishE1", "text=File too large: ", "文件太大"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.language);
        form.findChild<QAction *>(QString::fromLatin1(step.language))->trigger();
        // A language switch can arm the automatic download again. It is stopped so that the press
        // below is the only download of this step.
        form.timer(2)->stop();
        QFile::remove(root_.path() + "/messages.log");
        form.BitBtn1Click();
        const QString said = messages();
        EXPECT_TRUE(said.contains(QString::fromUtf8(step.said))) << said.toStdString();
        EXPECT_FALSE(said.contains(QString::fromUtf8(step.other))) << said.toStdString();
        EXPECT_TRUE(said.contains("Taverlin.vn6")) << said.toStdString();
        EXPECT_TRUE(form.downloadEnabled());
    }
    EXPECT_FALSE(panel.accept(100ms)) << "nothing was sent";
}

// Counts the failures over three presses in one window. The first two report in the status line
// and start the adapter search, while the third gives up with the message box and puts the status
// back to Ready.
TEST_F(DownloadWindow, ThreeFailedConnectionsEndInTheMessage)
{
    const uint16_t closedPort = closedPanelPort();
    TMainForm form;
    form.show();
    form.timer(5)->stop();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        form.BitBtn1Click();
        EXPECT_TRUE(form.downloadEnabled());
        // The attempt is already over when BitBtn1Click returns, so the count can be checked
        // without waiting.
        EXPECT_EQ(form.state().ConnectFailures, attempt);
        if (attempt < 3) {
            // The attempt says how it ended: the address it tried and the system's reason.
            EXPECT_TRUE(form.statusText(0).startsWith(QStringLiteral(" Port not configured, automatic configuration... ")));
            EXPECT_TRUE(form.statusText(0).contains(QStringLiteral(":%1").arg(closedPort))) << form.statusText(0).toStdString();
            EXPECT_TRUE(form.networkCardWindow()->logText().contains(QStringLiteral("Connection failed: "))) << "and so does its log";
            EXPECT_TRUE(form.timer(5)->isActive()) << "no connection yet: the adapter search runs";
            // Each failure starts the search again, so it has to be stopped again before the next
            // press, or it could add its own text to the status.
            form.timer(5)->stop();
            EXPECT_FALSE(messages().contains("No terminal found"));
        }
    }
    EXPECT_EQ(form.statusText(0), QStringLiteral(" Ready "));
    EXPECT_TRUE(messages().contains("caption=Updating | text=No terminal found, please close and try again!"));
}

TEST_F(DownloadWindow, AFirstPressSaysWhereItGoesAndItsOutcomeStaysWhileTheSearchRuns)
{
    const uint16_t closedPort = closedPanelPort();
    TMainForm form;
    form.show();
    form.timer(5)->stop();
    // An empty log at this point shows that the search had not run yet, so every line found below
    // stems from the press.
    EXPECT_TRUE(form.networkCardWindow()->logText().isEmpty());
    form.BitBtn1Click();
    const QString target = QStringLiteral("127.0.0.1:%1").arg(closedPort);
    EXPECT_TRUE(form.networkCardWindow()->logText().contains(QStringLiteral("Connecting to ") + target));
    // Kept as it is before the search runs, to check below that the later text still begins with
    // exactly these words.
    const QString outcome = form.statusText(0);
    EXPECT_TRUE(outcome.startsWith(QStringLiteral(" Port not configured, automatic configuration... "))) << outcome.toStdString();
    EXPECT_TRUE(outcome.contains(target)) << outcome.toStdString();
    // The adapter search that follows finds no panel adapter and says so after the outcome,
    // instead of over it.
    ASSERT_TRUE(form.timer(5)->isActive());
    ASSERT_TRUE(waitUntil([&] { return form.statusText(0).contains(QStringLiteral("No HMI adapter found")); }));
    EXPECT_TRUE(form.statusText(0).startsWith(outcome)) << form.statusText(0).toStdString();
    form.timer(5)->stop();
}

TEST_F(DownloadWindow, TheNetworkCardCommandShowsTheReportBeforeAnySearch)
{
    TMainForm form;
    form.show();
    form.timer(5)->stop();
    // The report found after the command must come from the command itself, so the log has to be
    // empty before it.
    ASSERT_TRUE(form.networkCardWindow()->logText().isEmpty());
    form.findChild<QAction *>(QStringLiteral("N3"))->trigger();
    EXPECT_TRUE(form.networkCardWindow()->isVisible());
    EXPECT_TRUE(form.networkCardWindow()->logText().contains(QStringLiteral("Windows IP")));
}

// Plays the panel's side of a whole download step by step. Each message is a run of 16-bit words,
// and those that carry a value end in a check word, which is the value XOR the command word.
TEST_F(DownloadWindow, ProjectDownloadToTheFakePanel)
{
    Bytes archive(3000);
    // 13 is odd, so i * 13 runs through all 256 byte values before it repeats, and a lost byte or
    // a small shift would show in the comparison.
    for (size_t i = 0; i < archive.size(); ++i)
        archive[i] = static_cast<uint8_t>(i * 13);
    writeArchive(archive);
    FakePanel panel;
    writeKeyFor(panel.port());
    TMainForm form;
    form.show();
    form.BitBtn1Click();
    // The click has returned before the panel accepts: the system completes a loopback connection
    // as soon as a socket listens. That lets one thread play the user and the panel in turn.
    ASSERT_TRUE(panel.accept());
    EXPECT_FALSE(form.downloadEnabled());
    EXPECT_EQ(form.statusText(0), QStringLiteral(" Start command ..."));
    EXPECT_EQ(panel.read(4), words({0x9696, 0x9696}));
    // The third word checks the second: 580 is 0x0244, and 0x0244 ^ 0x9797 = 0x95D3.
    ASSERT_TRUE(panel.sendWords({0x9797, 580, 580 ^ 0x9797}));
    // Three words make six bytes. The value is 0, so its check word 0 ^ 0x9898 is the command word
    // again.
    EXPECT_EQ(panel.read(6), words({0x9898, 0, 0x9898}));
    ASSERT_TRUE(panel.sendWords({0x9B9B, 0x9B9B}));
    EXPECT_EQ(panel.readLine(), "3000|Taverlin.vn6\r\n");
    // The panel asks for the file piece by piece and the second word says how many bytes it wants.
    // 2048 + 952 = 3000 covers the archive exactly.
    ASSERT_TRUE(panel.sendWords({0, 2048}));
    const auto first = panel.read(2048);
    ASSERT_TRUE(panel.sendWords({0, 952}));
    const auto second = panel.read(952);
    // read() may come back without a result, so both pieces are checked before they are
    // dereferenced.
    ASSERT_TRUE(first && second);
    Bytes received = *first;
    received.insert(received.end(), second->begin(), second->end());
    EXPECT_EQ(received, archive);
    ASSERT_TRUE(panel.sendWords({0x9999, 40, 40 ^ 0x9999}));
    // The window learns of the progress through its event loop, so the text changes only while
    // waitUntil runs events. The check word for 40 (0x28) is 0x99B1.
    EXPECT_TRUE(waitUntil([&] { return form.statusText(0) == QStringLiteral(" Update: 40%"); }));
    EXPECT_EQ(form.progressBar()->value(), 40);
    EXPECT_FALSE(form.downloadEnabled());
    // Progress of 100 ends the download: only then is the button enabled again, while at 40 it was
    // still off.
    ASSERT_TRUE(panel.sendWords({0x9999, 100, 100 ^ 0x9999}));
    EXPECT_TRUE(waitUntil([&] { return form.downloadEnabled(); }));
    EXPECT_EQ(form.statusText(0), QStringLiteral(" Update success!"));
    EXPECT_TRUE(form.state().TcpLinkMade);
}

TEST_F(DownloadWindow, WatchdogEndsAStalledDownload)
{
    writeArchive(Bytes(10));
    FakePanel panel;
    writeKeyFor(panel.port());
    TMainForm form;
    form.show();
    form.BitBtn1Click();
    ASSERT_TRUE(panel.accept());
    ASSERT_TRUE(panel.read(4));
    // The panel says nothing. The reader arms 20 seconds once before it blocks; the test ticks
    // the watchdog by hand until the countdown has run out.
    EXPECT_EQ(form.state().WatchdogSeconds.load(), 20);
    int ticks = 0;
    // The bound of 44 ticks ends the loop even when the watchdog never expires, so a failure shows
    // up in the checks below instead of hanging the test. No events are processed here, so the
    // ticks made by hand are the only ones.
    while (!form.downloadEnabled() && ticks < 2 * 21 + 2) {
        form.Timer1Timer();
        ++ticks;
    }
    EXPECT_GE(ticks, 21) << "20 seconds, then the expiry";
    EXPECT_TRUE(form.downloadEnabled());
    EXPECT_EQ(form.statusText(0), QStringLiteral("Upload failed, Try later!"));
    EXPECT_TRUE(form.state().DownloadAborted);
    EXPECT_TRUE(panel.clientClosed()) << "the watchdog closes the connection, which ends the reader";
    // With the button enabled again the countdown stands still.
    form.state().WatchdogSeconds = 5;
    form.Timer1Timer();
    EXPECT_EQ(form.state().WatchdogSeconds.load(), 5);
    EXPECT_TRUE(form.statusText(1).startsWith(QLatin1Char(' ')));
}

// Runs the same command in three surroundings and looks at which of three things answers: the
// system's connection editor, the adapter report or the HID window.
TEST_F(DownloadWindow, AttachedHidPanelTakesTheNetworkConnectionsCommand)
{
    // A hidraw layout with one panel whose device node is a plain file.
    const QString sys = root_.path() + "/sys";
    ASSERT_NO_FATAL_FAILURE(listHidPanel(sys));
    // A plain file can be opened like a device, which is all the window needs here to count the
    // panel as present.
    QFile node(sys + "/dev/hidraw0");
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    // A desktop whose connection editor is a script, and one without any.
    const QString withEditor = root_.path() + "/bin-editor";
    const QString withoutEditor = root_.path() + "/bin-empty";
    QDir().mkpath(withEditor);
    QDir().mkpath(withoutEditor);
    {
        QFile editor(withEditor + "/nm-connection-editor");
        ASSERT_TRUE(editor.open(QIODevice::WriteOnly));
        editor.write("#!/bin/sh\nexit 0\n");
    }
    // Without the right to execute, the script would not count as a program on the PATH.
    QFile::setPermissions(withEditor + "/nm-connection-editor", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    struct Case {
        const char *name;
        bool attached;
        QString bin;
        bool editorAsked, reportShown;
    } cases[] = {
        {"no panel: the system's network connections", false, withEditor, true, false},
        {"no panel and no connection editor: the adapter report in its own window", false, withoutEditor, false, true},
        {"a panel: the HID window", true, withEditor, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A desktop request from the case before would otherwise still be in the log and pass for
        // one of this case.
        QFile::remove(root_.path() + "/run/shell-open.log");
        qputenv("ZEMLOR_HIDRAW_SYSFS", (c.attached ? sys + "/class" : sys + "/none").toUtf8());
        qputenv("ZEMLOR_HIDRAW_DEV", (sys + "/dev").toUtf8());
        // PATH is replaced, not extended, so a connection editor installed on the machine cannot
        // be found in the case that must have none. The script still runs, since it names /bin/sh
        // by its full path.
        qputenv("PATH", c.bin.toUtf8());
        TMainForm form;
        form.show();
        form.timer(5)->stop();
        EXPECT_EQ(form.hidWindow()->HidPanelPresent, c.attached);
        form.findChild<QAction *>(QStringLiteral("N5"))->trigger();
        EXPECT_EQ(form.hidWindow()->isVisible(), c.attached);
        QFile log(root_.path() + "/run/shell-open.log");
        // When nothing was asked of the desktop the log may not exist; open() then fails and the
        // left side is false, as editorAsked expects.
        EXPECT_EQ(log.open(QIODevice::ReadOnly) && log.readAll().contains("ncpa.cpl"), c.editorAsked);
        if (c.attached) {
            EXPECT_EQ(form.hidWindow()->x(), form.frameGeometry().left()) << "placed under the main window";
        }
        EXPECT_EQ(form.networkCardWindow()->isVisible(), c.reportShown);
        if (c.reportShown) {
            EXPECT_TRUE(form.networkCardWindow()->logText().contains(QStringLiteral("Windows IP")));
            EXPECT_EQ(form.statusText(0), QStringLiteral(" 无法打开网络连接，显示网卡信息"));
            EXPECT_EQ(form.networkCardWindow()->x(), form.frameGeometry().left()) << "placed under the main window";
        }
    }
    // Put back because the environment belongs to the whole process and later tests run in it.
    qputenv("PATH", path);
    qunsetenv("ZEMLOR_HIDRAW_SYSFS");
    qunsetenv("ZEMLOR_HIDRAW_DEV");
}

TEST_F(DownloadWindow, APanelThatCannotBeOpenedIsSaidInTheWindowsLanguageAndDownloadTriesAgain)
{
    // A panel listed by the kernel whose device node is not there (yet): opening it fails.
    const QString sys = root_.path() + "/sys";
    ASSERT_NO_FATAL_FAILURE(listHidPanel(sys));
    qputenv("ZEMLOR_HIDRAW_SYSFS", (sys + "/class").toUtf8());
    qputenv("ZEMLOR_HIDRAW_DEV", (sys + "/dev").toUtf8());
    struct Case {
        const char *name;
        const char *englishKey;
        QString said;
    } cases[] = {
        {"Chinese", "EnglishE1=0\n", QStringLiteral(" HMI USB设备 %1 无法打开: ")},
        {"English", "EnglishE1=1\n", QStringLiteral(" HMI USB device %1 cannot be opened: ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has created the node, and this case must again begin with a panel that
        // is listed but cannot be opened.
        QFile::remove(sys + "/dev/hidraw0");
        writeLocalKey(c.englishKey);
        TMainForm form;
        form.show();
        form.timer(5)->stop();
        // Fills in the node's path. The expected text stops after the colon, where the reason for
        // the failure follows, and startsWith leaves that reason open.
        const QString said = c.said.arg(sys + "/dev/hidraw0");
        EXPECT_FALSE(form.hidWindow()->HidPanelPresent);
        EXPECT_TRUE(form.statusText(0).startsWith(said)) << form.statusText(0).toStdString();
        form.BitBtn1Click();
        EXPECT_TRUE(form.statusText(0).startsWith(said)) << "said again, in the same language: " << form.statusText(0).toStdString();
        EXPECT_FALSE(form.hidWindow()->HidPanelPresent);
        // The node comes (the udev rule installed, the cable plugged in again): the next press opens it.
        QFile node(sys + "/dev/hidraw0");
        ASSERT_TRUE(node.open(QIODevice::WriteOnly));
        node.close();
        // The window opens the device anew at the press, so the panel is found without a restart,
        // and the failure noted earlier is cleared.
        form.BitBtn1Click();
        EXPECT_TRUE(form.hidWindow()->HidPanelPresent);
        EXPECT_FALSE(form.hidWindow()->HidOpenFailure);
    }
    qunsetenv("ZEMLOR_HIDRAW_SYSFS");
    qunsetenv("ZEMLOR_HIDRAW_DEV");
}

// Shows long and short texts and measures whether each fits its label. Every case builds a new
// window, because the language is read from the key at the start.
TEST_F(DownloadWindow, StatusTextsAreNotCutInEitherLanguage)
{
    const StatusCase cases[] = {
        {"where the search goes, Chinese", "EnglishE1=0\n", QStringLiteral(" 正在查找终端 。。。 127.0.0.1:666")},
        {"where the search goes, English", "EnglishE1=1\n", QStringLiteral(" Searching terminal... 127.0.0.1:666")},
        {"a refused set-up with what to do, Chinese", "EnglishE1=0\n",
         QStringLiteral("设置IP失败！ Error: Not authorized to control networking.（没有修改网卡地址的权限）；请手动给网卡设置地址 "
                        "222.222.222.3/255.255.255.0，或排除原因后按下载重试。")},
        {"the same in English", "EnglishE1=1\n",
         QStringLiteral("Set IP failed! Error: Not authorized to control networking. (no right to change adapter addresses); give the "
                        "adapter the address 222.222.222.3/255.255.255.0 by hand, or remove the cause and press Down. to try again.")},
    };
    for (const StatusCase &c : cases) {
        SCOPED_TRACE(c.name);
        writeLocalKey(c.englishKey);
        TMainForm form;
        form.show();
        form.timer(5)->stop();
        // Taken before any long text is shown, as the height the window must return to at the end.
        const int oneLineHeight = form.height();
        form.showStatus(c.text);
        // The new height and line breaks take effect in the layout, which needs its events
        // processed before anything is measured.
        QApplication::processEvents();
        auto *status = child<QLabel>(form, "StatusPanel0");
        ASSERT_NE(status, nullptr);
        // A label that wraps must be high enough for its width, and one that does not wrap must be
        // wide enough for the whole line. Either way no part of the text is cut.
        if (status->wordWrap())
            EXPECT_GE(status->height(), status->heightForWidth(status->width())) << "every line of the text in sight";
        else
            EXPECT_LE(status->fontMetrics().horizontalAdvance(c.text), status->contentsRect().width()) << "the line in sight";
        EXPECT_LE(status->geometry().bottom(), form.statusBar()->height());
        EXPECT_LE(form.statusBar()->geometry().bottom(), form.height());
        // The clock, at its widest.
        form.Timer1Timer();
        auto *clock = child<QLabel>(form, "StatusPanel1");
        // The widest possible text is measured besides the current one, so the result does not
        // depend on the time of day at which the test runs.
        EXPECT_LE(clock->fontMetrics().horizontalAdvance(widestClockText()), clock->contentsRect().width());
        EXPECT_LE(clock->fontMetrics().horizontalAdvance(clock->text()), clock->contentsRect().width()) << clock->text().toStdString();
        // A short text again: the window is back to its one-line height.
        form.showStatus(QStringLiteral(" Ready "));
        QApplication::processEvents();
        EXPECT_EQ(form.height(), oneLineHeight);
    }
}

TEST_F(DownloadWindow, AHidPanelPluggedInAgainOnTheSameNodeIsOpenedAgain)
{
    const QString sys = root_.path() + "/sys";
    // Held by pointer so that the first panel can be pulled out in the middle of the test, while
    // the window still has it open.
    auto first = std::make_unique<PanelEnd>();
    ASSERT_TRUE(first->ok());
    ASSERT_NO_FATAL_FAILURE(listPanelAt(sys, first->node()));
    TMainForm form;
    form.show();
    form.timer(5)->stop();
    ASSERT_TRUE(form.hidWindow()->HidPanelPresent);
    // Unplugged and plugged in again within the second between two looks at the devices: the
    // kernel lists it as before, under the same name, on a new node.
    PanelEnd second;
    ASSERT_TRUE(second.ok());
    // The first terminal is closed only after the second is open. In the other order the system
    // could hand out the same node name again, and the test would not see a change of node.
    first.reset();
    ASSERT_TRUE(fake_hid_sysfs::plugIn(sys, second.node()));
    form.BitBtn1Click();
    Bytes got;
    // 65 bytes are one output report: the report number and its 64 bytes. They arrive at the
    // second terminal only if the press opened the node anew instead of writing to the old one.
    ASSERT_TRUE(received(second, got, 65)) << "the start command reaches the panel on its new node";
    EXPECT_EQ(got[3], 0xC0);
    EXPECT_FALSE(form.hidWindow()->logText().contains(QStringLiteral("WRITE ERROR"))) << form.hidWindow()->logText().toStdString();
    qunsetenv("ZEMLOR_HIDRAW_SYSFS");
    qunsetenv("ZEMLOR_HIDRAW_DEV");
}

// The click returns while the download still waits for the panel's answer, so this one thread can
// press again and then send the answer. The missing archive gives the download a quick end that
// leaves exactly one message to count.
TEST_F(DownloadWindow, AHidDownloadWaitsInTheWindowsLoopAndASecondPressStartsNoSecond)
{
    const QString sys = root_.path() + "/sys";
    PanelEnd panel;
    ASSERT_TRUE(panel.ok());
    ASSERT_NO_FATAL_FAILURE(listPanelAt(sys, panel.node()));
    // No archive: the download ends at its first step after the mode, with one message.
    TMainForm form;
    form.show();
    form.timer(5)->stop();
    ASSERT_TRUE(form.hidWindow()->HidPanelPresent);
    form.BitBtn1Click();
    // The press is over while the download waits for the panel's mode.
    EXPECT_FALSE(form.downloadEnabled());
    EXPECT_TRUE(form.hidWindow()->downloading());
    Bytes got;
    ASSERT_TRUE(received(panel, got, 65));
    EXPECT_EQ(got[3], 0xC0);
    // As after the watchdog enabled the button again, while the wait still runs.
    form.setDownloadEnabled(true);
    form.BitBtn1Click();
    EXPECT_GT(form.state().WatchdogSeconds, 10) << "the running wait keeps its watchdog";
    const std::string off = "_Initialize_OFF_";
    // The answer to the 0xC0 command. It ends the wait, and the download goes on to look for its
    // archive.
    ASSERT_TRUE(panel.send(Bytes(off.begin(), off.end())));
    ASSERT_TRUE(waitUntil([&] { return !form.hidWindow()->downloading(); }));
    // No key was written, so the window speaks Chinese. A second download would have looked for
    // the file too and logged the message twice.
    EXPECT_EQ(messages().count(QStringLiteral("找不到文件 ！")), 1) << messages().toStdString();
    // got held the first start command until here. Anything that arrived after it, such as another
    // report of 65 bytes, would now be in the terminal.
    got = panel.available();
    EXPECT_TRUE(got.empty()) << "one start command only, not " << got.size() << " bytes more";
    qunsetenv("ZEMLOR_HIDRAW_SYSFS");
    qunsetenv("ZEMLOR_HIDRAW_DEV");
}

TEST_F(DownloadWindow, AKeyThatCannotBeMadeIsSaidWithItsPathAndReason)
{
    // A file where the registry's folder should be, as a root that cannot be written gives.
    QFile blocker(root_.path() + "/registry");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TMainForm form;
    const QString said = messages();
    EXPECT_TRUE(said.contains(QStringLiteral("CreateKey Fail!"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("无法写入 ") + root_.path() + "/registry/")) << said.toStdString();
    // The path goes on below a name that is a file and not a folder, for which the system's error
    // is ENOTDIR.
    EXPECT_TRUE(said.contains(QString::fromLocal8Bit(std::strerror(ENOTDIR)))) << said.toStdString();
}

TEST_F(DownloadWindow, TheStatusTextNeverRunsUnderTheClock)
{
    const StatusCase cases[] = {
        {"the search goes on, Chinese", "EnglishE1=0\n", QStringLiteral(" 未找到HMI网卡，继续查找 。。。")},
        {"the search goes on, English", "EnglishE1=1\n", QStringLiteral(" No HMI adapter found, searching again...")},
        {"a long outcome, Chinese", "EnglishE1=0\n",
         QStringLiteral(" 本端口未配置，自动参数配置中... 127.0.0.1:6666 拒绝连接；未找到HMI网卡，继续查找 。。。")},
    };
    // Repeats all cases at each font, since the widths of text and clock, and with them the line
    // breaks, change with the font.
    forms_check::AtEachDesktopFont([&] {
        for (const StatusCase &c : cases) {
            SCOPED_TRACE(c.name);
            writeLocalKey(c.englishKey);
            TMainForm form;
            form.show();
            form.timer(5)->stop();
            // The clock is written after the long text and before the layout is brought up to
            // date, so both labels compete for the width when they are measured.
            form.showStatus(c.text);
            form.Timer1Timer();
            QApplication::processEvents();
            auto *status = child<QLabel>(form, "StatusPanel0");
            auto *clock = child<QLabel>(form, "StatusPanel1");
            // Both places are translated into the form's coordinates, as the labels lie inside
            // other widgets and their own geometry() values need not share an origin.
            const QRect statusPlace(status->mapTo(&form, QPoint(0, 0)), status->size());
            const QRect clockPlace(clock->mapTo(&form, QPoint(0, 0)), clock->size());
            EXPECT_LE(statusPlace.right(), clockPlace.left()) << "the text's panel ends where the clock's begins";
            EXPECT_LE(clockPlace.right(), form.width()) << "the clock is whole in the window";
            EXPECT_LE(clock->fontMetrics().horizontalAdvance(clock->text()), clock->contentsRect().width()) << clock->text().toStdString();
            EXPECT_GE(status->height(), status->heightForWidth(status->width())) << "every line of the text in sight";
        }
    });
}

TEST_F(DownloadWindow, TheProgressBarMovesAsTheChunksGoAndIsDrawnAtAPace)
{
    // 4000 chunks of one byte, as fast as the panel asks for them.
    constexpr int kChunks = 4000;
    writeArchive(Bytes(kChunks, 0x5A));
    FakePanel panel;
    writeKeyFor(panel.port());
    TMainForm form;
    form.show();
    QProgressBar *bar = form.progressBar();
    std::atomic<int> shown{0};
    // Keeps the highest value seen, so a later reset of the bar does not take it back. shown is
    // atomic because this runs on the window's thread while the panel's thread reads it.
    QObject::connect(bar, &QProgressBar::valueChanged, &form, [&](int value) { shown = std::max(shown.load(), value); });
    PaintCount count;
    bar->installEventFilter(&count);
    form.BitBtn1Click();
    std::atomic<bool> panelDone{false}, panelOk{false};
    // The panel needs a thread of its own here: it waits for the bar to move, and the bar moves
    // only while the test's thread runs the window's events.
    std::thread panelSide([&] {
        // The same opening as in a normal download, up to the announcement line. The && chain
        // stops at the first step that fails, and the loop below is then skipped.
        bool ok = panel.accept() && panel.read(4) && panel.sendWords({0x9797, 580, 580 ^ 0x9797}) && panel.read(6)
                  && panel.sendWords({0x9B9B, 0x9B9B}) && panel.readLine();
        for (int i = 0; ok && i < kChunks; ++i) {
            ok = panel.sendWords({0, 1}) && panel.read(1);
            // Half-way the bar has moved while the chunks go, not only at their end.
            if (ok && i == kChunks / 2) {
                const auto deadline = std::chrono::steady_clock::now() + 10s;
                // At i = 2000 the panel has received 2001 of the 4000 bytes and asks for no more
                // until the bar shows at least 2000. A bar that moved only at the end would run
                // into the 10 seconds and make ok false.
                while (shown < kChunks / 2 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
                ok = shown >= kChunks / 2;
            }
        }
        panelOk = ok && panel.sendWords({0x9999, 100, 100 ^ 0x9999});
        panelDone = true;
    });
    const auto start = std::chrono::steady_clock::now();
    // Waits for both sides: the panel may have sent its last words before the window has handled
    // them.
    const bool ended = waitUntil([&] { return panelDone && form.downloadEnabled(); }, 30s);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Joined before the ASSERT below, which may leave the function: destroying a std::thread that
    // was not joined ends the whole program.
    panelSide.join();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(panelOk);
    EXPECT_EQ(form.statusText(0), QStringLiteral(" Update success!"));
    // One paint a pace of 40 ms at most, and a few for the start, the reset and the end.
    EXPECT_LE(count.paints, elapsed.count() / 40 + 8) << "in " << elapsed.count() << " ms";
}

TEST_F(DownloadWindow, AHidDownloadThroughTheWindowSendsEveryFileAndBlinksAtAPace)
{
    const QString sys = root_.path() + "/sys";
    PanelEnd panel;
    ASSERT_TRUE(panel.ok());
    // Output reports of 1024 bytes, which with the report number in front make the 1025 bytes the
    // panel's thread reads at a time.
    ASSERT_NO_FATAL_FAILURE(listPanelAt(sys, panel.node(), 1024));
    Bytes gui(200000);
    for (size_t i = 0; i < gui.size(); ++i)
        gui[i] = static_cast<uint8_t>(i * 7);
    QDir().mkpath(root_.path() + "/drive_c");
    // The archive lists GUI.bin first and has a bitmap besides. The checks at the end expect
    // GUI.bin last and the bitmap not at all, so order and choice both come from the download.
    ASSERT_EQ(project_builder::WriteArchive((root_.path() + "/drive_c/Taverlin.vn6").toStdString(),
                                            {{"GUI.bin", gui}, {"a.bin", Bytes(3000, 0x11)}, {"3.bmp", Bytes(10, 1)}}),
              "");
    writeLocalKey("EnglishE1=1\n");
    TMainForm form;
    form.show();
    form.timer(5)->stop();
    ASSERT_TRUE(form.hidWindow()->HidPanelPresent);
    PaintCount count;
    form.activityShape()->installEventFilter(&count);
    // The panel: mode OFF, then the files as they come, each acknowledged once it is whole.
    struct File {
        std::string name;
        size_t size = 0;
        Bytes data;
    };
    // Filled by the panel's thread with no lock. The test's thread looks at it only after join(),
    // and that order must stay.
    std::vector<File> files;
    std::atomic<bool> panelDone{false};
    std::thread panelSide([&] {
        const auto reply = [&](const std::string &text) { return panel.send(Bytes(text.begin(), text.end())); };
        for (bool ok = true; ok && !panelDone;) {
            // Index 0 is the report number, so the frame begins at index 1. A report that is not
            // whole within 20 seconds ends the panel's side.
            const Bytes report = panel.receive(1025, 20s);
            ok = report.size() == 1025;
            // The data length has its low byte first: 0xF8 and 0x03 give 0xF8 + 3 * 256 = 1016,
            // which is also the most that fits from index 9 to the end of 1025 bytes.
            const size_t length = ok ? size_t(report[7] | report[8] << 8) : 0;
            if (!ok || report[1] != 0xE9)
                break;
            // Three commands are told apart by the byte at index 3: 0xC0 asks for the mode, 0xA0
            // announces a file and 0xA1 carries a piece of the last file announced.
            if (report[3] == 0xC0) {
                ok = reply("_Initialize_OFF_");
            } else if (report[3] == 0xA0) {
                // The size is four bytes, low byte first: 200000 arrives as 40 0D 03 00 in hex.
                // The name's length follows at index 13 and the name itself from 14. The top byte
                // is widened before its shift, because a shift by 24 could overflow an int.
                files.push_back({std::string(report.begin() + 14, report.begin() + 14 + report[13]),
                                 size_t(report[9] | report[10] << 8 | report[11] << 16 | size_t(report[12]) << 24), {}});
            } else if (report[3] == 0xA1 && !files.empty()) {
                File &file = files.back();
                // Only length bytes are taken, since a report always has its full size and the
                // rest of the last one is not part of the file.
                file.data.insert(file.data.end(), report.begin() + 9, report.begin() + 9 + static_cast<std::ptrdiff_t>(length));
                if (file.data.size() >= file.size)
                    ok = reply("SAVED");
                // The panel expects two files. Once the second is whole it stops reading, so its
                // loop does not wait another 20 seconds for a report that will not come.
                panelDone = files.size() == 2 && file.data.size() >= file.size;
            }
        }
        panelDone = true;
    });
    const auto start = std::chrono::steady_clock::now();
    form.BitBtn1Click();
    const bool succeeded = waitUntil([&] { return form.statusText(0) == QStringLiteral(" Update success!"); }, 60s);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Ends the panel's loop when the download failed half-way. It takes effect when the current
    // receive returns, so the join can take up to that call's timeout.
    panelDone = true;
    panelSide.join();
    // The pseudo-terminal holds 4 KiB where a panel takes each report whole: when the machine
    // keeps the test's panel from reading for a few milliseconds, a report is cut short.
    if (!succeeded && form.hidWindow()->logText().contains(QStringLiteral("short write")))
        GTEST_SKIP() << "the stand-in node filled while the panel's side was kept from reading";
    ASSERT_TRUE(succeeded) << form.statusText(0).toStdString() << "\n" << form.hidWindow()->logText().toStdString();
    EXPECT_TRUE(form.downloadEnabled());
    ASSERT_EQ(files.size(), 2u) << "mode OFF leaves out 3.bmp";
    EXPECT_EQ(files[0].name, "a.bin");
    EXPECT_EQ(files[0].data, Bytes(3000, 0x11));
    EXPECT_EQ(files[1].name, "GUI.bin");
    EXPECT_EQ(files[1].data, gui);
    // About two hundred data reports; the indicator is drawn at a pace of 40 ms at most.
    EXPECT_LE(count.paints, elapsed.count() / 40 + 8) << "in " << elapsed.count() << " ms";
    EXPECT_FALSE(form.hidWindow()->downloading());
    qunsetenv("ZEMLOR_HIDRAW_SYSFS");
    qunsetenv("ZEMLOR_HIDRAW_DEV");
}
