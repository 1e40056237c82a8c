#include "../platform/machine_root_fixture.h"
#include "comm_server/aux_panel.h"
#include "comm_server/lamp_shape.h"
#include "comm_server/link_panel.h"
#include "comm_server/log_pane.h"
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_core/server_messages.h"
#include "comm_server/server_window.h"
#include "outside/plc_driver/simulated_plc.h"
#include "platform/machine_root.h"
#include "platform/registry.h"
#include "screen_runtime/notepad/rtf_text.h"
#include "server_fixture.h"

#include "comm_server/panel_link_outputs.h"
#include "comm_server/panel_meter_outputs.h"
#include "comm_server/server_core/broadcaster.h"
#include "comm_server/server_core/link_server.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTest>
#include <QLabel>
#include <QFile>
#include <QMouseEvent>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QWheelEvent>

#include <map>

namespace {

using namespace merlo;
using namespace server_test;

// Pollers that note which of their calls came.
struct NotedCalls {
    // Calls in the order they came, from both links and the instruments together.
    QStringList calls;
};

// Writes its name and the call into the shared list and does nothing else. It sets no flag in the
// context, so a test that needs link1Open sets it itself. It keeps a reference, so the list must
// outlive the poller.
class NotingLinkPoller : public LinkPoller {
public:
    NotingLinkPoller(NotedCalls &noted, QString name) : noted_(noted), name_(std::move(name)) {}
    void linkInitialize() override { noted_.calls << name_ + " open"; }
    void comLinkClose() override { noted_.calls << name_ + " close"; }
    void communicationsScheme() override { noted_.calls << name_ + " scheme"; }

private:
    NotedCalls &noted_;
    QString name_;
};

class NotingMeters : public InstrumentPollers {
public:
    explicit NotingMeters(NotedCalls &noted) : noted_(noted) {}
    void openMeters() override { noted_.calls << "meters open"; }
    void closeMeters() override { noted_.calls << "meters close"; }
    void clearStatistics() override { noted_.calls << "meters clear"; }
    // The number is counted from 0: a press on the lamp A3_State arrives as "toggle 2".
    void toggle(int aux) override { noted_.calls << QString("toggle %1").arg(aux); }

private:
    NotedCalls &noted_;
};

// Holds one window at a time together with the context it works on. A test calls open() first,
// after planting the registry values, files or header that the start is to find.
class ServerWindowTest : public MachineRootTest {
protected:
    void SetUp() override
    {
        MachineRootTest::SetUp();
        // Message boxes are read back from this file, which lies in the machine root and therefore
        // needs the base class's SetUp first.
        qputenv("ZEMLOR_MESSAGE_LOG", (root() + "/messages.log").toUtf8());
    }
    void TearDown() override
    {
        // The window goes first, while its machine root and message log still exist. The noting
        // pollers refer to noted_, which is declared after window_ and would be destroyed before
        // it if the window were left to the destructor.
        window_.reset();
        qunsetenv("ZEMLOR_MESSAGE_LOG");
        MachineRootTest::TearDown();
    }

    enum class LinkPollers { Noting, Real };
    enum class Meters { Noting, Real };

    // Port 0 lets the system choose a free port, so tests ask the server for its number. The new
    // window is built before the assignment destroys an old one; loops therefore reset window_ at
    // the end of a case so that two never share the context.
    TZem_OPC_Server &open(quint16 port = 0, LinkPollers pollers = LinkPollers::Noting, Meters meters = Meters::Noting)
    {
        window_ = std::make_unique<TZem_OPC_Server>(context_, port);
        // Counts instead of setting a flag, so that a test can tell one end from two.
        QObject::connect(window_.get(), &TZem_OPC_Server::ended, [this] { ++ended_; });
        if (pollers == LinkPollers::Noting) {
            window_->setLinkPoller(1, std::make_unique<NotingLinkPoller>(noted_, "link1"));
            window_->setLinkPoller(2, std::make_unique<NotingLinkPoller>(noted_, "link2"));
        }
        if (meters == Meters::Noting)
            window_->setInstrumentPollers(std::make_unique<NotingMeters>(noted_));
        window_->show();
        settle(50);
        return *window_;
    }
    // Posts the message and then lets 30 ms pass for its handler, so the caller can check the
    // result on the next line. Work that goes on in a poller after that needs a waitFor of its
    // own.
    void post(int message, std::intptr_t w = 0, std::intptr_t l = 0)
    {
        platform::postWindowMessage(window_.get(), message, w, l);
        settle(30);
    }
    // Every AUX port at COM1 and 1200 baud, then the folder of the retained files: the values are
    // read in order and the first missing one ends the reading.
    void writeRegistryWithApplicationPath(const QString &folder) const
    {
        QDir().mkpath(root() + "/registry/HKEY_LOCAL_MACHINE/Software");
        QFile key(root() + "/registry/HKEY_LOCAL_MACHINE/Software/Zemlor.ini");
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        QByteArray values = "[Values]\n";
        for (int n = 1; n <= 6; ++n)
            values += "A" + QByteArray::number(n) + "_COM=0\nA" + QByteArray::number(n) + "_Baud=0\n";
        key.write(values + "ApplicationPath=" + folder.toUtf8() + "\n");
    }
    // Gives an empty text when the file is missing, so a search for a value then simply finds
    // nothing.
    QString registryText() const
    {
        QFile f(root() + "/registry/HKEY_LOCAL_MACHINE/Software/Zemlor.ini");
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    // Out of the way but still reachable: hidden into the tray, or minimised on a desktop
    // without one (the tests run without).
    static bool putAway(const TZem_OPC_Server &w)
    {
        // Qt counts a minimised window as visible, so without a tray both conditions are asked:
        // isVisible tells a minimised window from a hidden one.
        return QSystemTrayIcon::isSystemTrayAvailable() ? !w.isVisible() : w.isVisible() && w.isMinimized();
    }
    QString messages() const
    {
        QFile log(root() + "/messages.log");
        log.open(QIODevice::ReadOnly);
        return QString::fromUtf8(log.readAll());
    }

    ServerContext context_;
    std::unique_ptr<TZem_OPC_Server> window_;
    NotedCalls noted_;
    int ended_ = 0;
};

TEST_F(ServerWindowTest, LinkOnePollsTheSimulatedPlcAndShowsItOnItsPanel)
{
    // The simulated PLC is reached by reference and does not belong to the fixture; what is set on
    // it here can outlast the test.
    outside::SimulatedPlc &plc = outside::simulatedPlc(1);
    plc.setReplyDelay(std::chrono::milliseconds(0));
    // The 9 matches the id given to link 1 below, and 40 is the address the read scheme asks for.
    // The value 555 must then turn up in word area 0 at 40.
    plc.setWords(9, 0, 40, {555});
    context_.header.with([](ServerHeader &h) {
        h.links[0] = LinkControls{.protocol = 1, .id = 9};
        h.timeoutTicks = {10, 10};
    });
    context_.readSchemes.with([](ReadSchemes &s) { s.link1 = {{0, 0, 40, 1}}; });
    TZem_OPC_Server &w = open(0, LinkPollers::Real);
    post(WM_LINK1OPEN);
    // The real poller opens the link in its own time, so the scheme is posted once the flag says
    // that the link is open.
    ASSERT_TRUE(waitFor([&] { return context_.link1Open.load(); }));
    post(WM_SCHEME1);
    ASSERT_TRUE(waitFor([&] { return context_.words.read(0, 40) == 555; }));
    EXPECT_TRUE(w.linkLog()->lines().contains("OpenPort (1) Succeed"));
    EXPECT_TRUE(w.linkLog()->lines().contains("Link1.Scheme"));
    EXPECT_EQ(w.linkPanel(1)->pollPosition()->text(), "0");
    post(WM_LINK1CLOSE);
    // Waits for the PLC's side to be closed before looking at the lamp and the flag, since closing
    // too is not finished when post() returns.
    ASSERT_TRUE(waitFor([&] { return !plc.isOpen(); }));
    EXPECT_EQ(w.linkPanel(1)->lamp()->color(), LampShape::grey());
    EXPECT_FALSE(context_.link1Open);
    // Ends the zero delay set above, so that a later user of the same simulated PLC does not
    // inherit it.
    plc.setReplyDelay(std::chrono::milliseconds(10));
}

// Counts the paint events of the widgets it watches.
struct PaintCounter : QObject {
    // Tests clear this map to begin a new count. The watching goes on, and a widget without an
    // entry reads as 0 through operator[].
    std::map<QObject *, int> paints;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        // False passes the event on, so the watched widget still paints itself.
        return false;
    }
    void watch(QObject *widget)
    {
        paints[widget] = 0;
        widget->installEventFilter(this);
    }
};

// The pane holds 600 lines. The next one empties it and is not kept either, so the count goes from
// 600 to 0, not to 1; the line after that is the first of the new content.
TEST(LogPane, EmptiedWhenItsSixHundredAndFirstLineIsAdded)
{
    LogPane pane("Memo1", "ZEMLOR_NO_SUCH_MIRROR");
    for (int i = 1; i <= 600; ++i)
        pane.addLine(QString::number(i));
    EXPECT_EQ(pane.lineCount(), 600);
    EXPECT_EQ(pane.lines().size(), 600);
    EXPECT_EQ(pane.lines().last(), "600");
    pane.addLine("601");
    EXPECT_EQ(pane.lineCount(), 0);
    EXPECT_TRUE(pane.toPlainText().isEmpty());
    pane.addLine("after");
    EXPECT_EQ(pane.lines(), QStringList{"after"});
}

// The mirror file of the link log is rotated at its size limit: it becomes the one older file
// kept, what it held is kept whole there, and the next line begins a new file.
TEST(LogPane, MirrorFileIsRotatedAtItsLimitAndKeepsWhatItHeld)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("link.log");
    // The pane takes the path from the variable while it is constructed. It can be unset right
    // afterwards and the mirror goes on working.
    qputenv("ZEMLOR_TEST_LINK_MIRROR", path.toUtf8());
    LogPane pane("Memo1", "ZEMLOR_TEST_LINK_MIRROR");
    qunsetenv("ZEMLOR_TEST_LINK_MIRROR");
    // The second round rotates while an older file already exists, so that one has to give way to
    // the new one.
    for (const char *round : {"first", "second"}) {
        {
            QFile full(path);
            ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Truncate)) << round;
            // Sizes the file without writing its content: three bytes below the limit, so that
            // "ab" and its line end fill it exactly.
            ASSERT_TRUE(full.resize(LogPane::kMirrorLimit - 3)) << round;
        }
        pane.addLine("ab");   // three bytes with its end of line: the file reaches the limit
        EXPECT_EQ(QFileInfo(path).size(), LogPane::kMirrorLimit) << round << ": below the limit nothing moves";
        // The file now stands at the limit, so it is moved aside before this line is written, and
        // the new file holds this line alone.
        pane.addLine(QString::fromLatin1(round));
        EXPECT_EQ(QFileInfo(path + ".1").size(), LogPane::kMirrorLimit) << round;
        QFile fresh(path);
        ASSERT_TRUE(fresh.open(QIODevice::ReadOnly)) << round;
        EXPECT_EQ(fresh.readAll(), QByteArray(round) + "\n") << round;
    }
    EXPECT_FALSE(QFileInfo::exists(path + ".2")) << "one older file is kept, no more";
}

TEST_F(ServerWindowTest, StartsHiddenAndLogsWithoutRetainedRegisters)
{
    TZem_OPC_Server &w = open();
    ASSERT_TRUE(w.listening());
    EXPECT_TRUE(waitFor([&] { return putAway(w); })) << "the window puts itself away once shown";
    const QStringList lines = w.linkLog()->lines();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "Merlo_Server");
    EXPECT_EQ(lines[1], "Version: 1.8.573.0");
    EXPECT_EQ(lines[2], "");
    // The port was chosen by the system, so the expected text is built from the number the server
    // reports.
    EXPECT_TRUE(lines[3].startsWith(QString("Open TCP%1 PortSucceed : ").arg(w.network().server().serverPort())));
    EXPECT_EQ(lines[4], "DatPath:") << "no ApplicationPath in the registry";
    EXPECT_EQ(lines[5], "");
    // There is no drive_c folder in this root, so the archive's path is the one in the program
    // folder.
    EXPECT_EQ(context_.offeredFiles.files(), QStringList{platform::programFolder() + "Taverlin.vn6"});
    EXPECT_TRUE(platform::RegistryKey::exists(platform::Hive::LocalMachine, "Software\\Zemlor")) << "key created";
    EXPECT_EQ(TZem_OPC_Server::trayTip(), "Merlo_Server\r\nVersion: 1.8.573.0");
}

TEST_F(ServerWindowTest, PortInUseEndsTheProgramWithItsMessage)
{
    QTcpServer holder;
    // A listener of the test's own on a port the system picked makes certain that the port is
    // taken when the window tries it.
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    TZem_OPC_Server &w = open(holder.serverPort());
    EXPECT_FALSE(w.listening());
    EXPECT_EQ(ended_, 1);
    QFile log(root() + "/messages.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QString("caption=OpenPortError | text=TCP%1 PortAlreadyEngross, OrTaboo, AffirmAfterTry 。")
                                  .arg(holder.serverPort())))
        << text.toStdString();
}

// Closing hides the window, and the Exit item ends the program unless link 1 or one of the
// instruments that hold it is open. AUX4 holds it and AUX5 does not.
TEST_F(ServerWindowTest, CloseOnlyHidesUnlessExitWithEverythingClosed)
{
    struct Case {
        const char *name;
        bool exitItem;
        bool link1;
        // Position in auxOpen, counted from 0: 3 stands for AUX4 and 4 for AUX5.
        int auxOpen;   // -1 none
        bool ends;
    };
    const Case cases[] = {
        {"close button", false, false, -1, false},
        {"exit while link 1 is open", true, true, -1, false},
        {"exit while AUX4 is open", true, false, 3, false},
        {"exit while AUX5 is open", true, false, 4, true},
        {"exit with everything closed", true, false, -1, true},
    };
    for (const Case &c : cases) {
        ended_ = 0;
        TZem_OPC_Server &w = open();
        context_.link1Open = c.link1;
        // The context is shared by the cases, so the flag set by the one before is cleared here.
        for (auto &aux : context_.auxOpen)
            aux = false;
        if (c.auxOpen >= 0)
            context_.auxOpen[static_cast<std::size_t>(c.auxOpen)] = true;
        // The window put itself away at its start; it is shown again so that the result seen below
        // comes from this case's action.
        w.show();
        if (c.exitItem)
            w.findChild<QAction *>("ExitMenuitem")->trigger();
        else
            w.close();
        settle(30);
        EXPECT_EQ(ended_, c.ends ? 1 : 0) << c.name;
        EXPECT_TRUE(c.ends ? !w.isVisible() : putAway(w)) << c.name;
        // 2 is AUX1's default position. The start creates the key without writing the ports, so
        // finding the value shows that the end was reached.
        EXPECT_EQ(registryText().contains("A1_COM=2"), c.ends) << c.name << ": AUX ports written at the end";
        // The window goes before its registry file is removed, and the next case starts without
        // the key; otherwise an A1_COM=2 left by an earlier case could be taken for its own.
        window_.reset();
        QFile::remove(root() + "/registry/HKEY_LOCAL_MACHINE/Software/Zemlor.ini");
    }
}

TEST_F(ServerWindowTest, MessagesReachTheirHandlers)
{
    TZem_OPC_Server &w = open();
    post(WM_SCHEME1);
    post(WM_SCHEME2);
    post(WM_LINK1CLOSE);
    post(WM_LINK2CLOSE);
    post(WM_METERSOPEN);
    post(WM_METERSCLEAR);
    post(WM_METERSCLOSE);
    // The whole list is compared, which covers order as well as delivery. It has no "open" for a
    // link, so the start by itself opens none.
    EXPECT_EQ(noted_.calls, (QStringList{"link1 scheme", "link2 scheme", "link1 close", "link2 close", "meters open",
                                         "meters clear", "meters close"}));
    EXPECT_FALSE(context_.metersOpen);

    w.show();
    post(WM_HIDEMAIN);
    EXPECT_TRUE(putAway(w));
    post(WM_TRAYNOTIFY, 1, kTrayLeftDoubleClick);
    EXPECT_TRUE(w.isVisible() && !w.isMinimized()) << "a double click on the tray icon shows the window";
}

// Without a notification area a hidden window could never come back: the close button asks
// whether to end the program, and the default No keeps the window, minimised.
TEST_F(ServerWindowTest, WithoutATrayTheCloseButtonAsksAndNoKeepsTheWindowMinimised)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a tray";
    TZem_OPC_Server &w = open();
    EXPECT_TRUE(w.isVisible() && w.isMinimized()) << "it starts minimised, not hidden";
    // Brings the window back from its minimised start, so that being minimised after the close is
    // the work of the answer No.
    w.showNormal();
    w.close();
    settle(30);
    EXPECT_TRUE(messages().contains("caption=Merlo_Server | text=是否退出 Merlo_Server ？ | buttons=Yes/No | answer=No"))
        << messages().toStdString();
    EXPECT_EQ(ended_, 0);
    EXPECT_TRUE(w.isVisible() && w.isMinimized());
    // Exit goes past the question that the close button asks, so the window ends without an
    // answer.
    w.findChild<QAction *>("ExitMenuitem")->trigger();
    settle(30);
    EXPECT_EQ(ended_, 1) << "Exit asks nothing more";
}

// Scrolling the link page over a list must not change a link's settings; a list the operator
// clicked into takes the wheel as before.
TEST_F(ServerWindowTest, ListsChangeOnTheWheelOnlyWithFocusAndTheWindowGrows)
{
    TZem_OPC_Server &w = open();
    w.showNormal();
    EXPECT_NE(w.minimumSize(), w.maximumSize()) << "the window can be enlarged";
    auto *baud = w.findChild<QComboBox *>("L1_Baud");
    ASSERT_NE(baud, nullptr);
    const int before = baud->currentIndex();
    // Sends one wheel notch straight to the list: Qt counts 120 units to a notch, and the minus
    // sign turns it towards the user. sendEvent returns after the handling, so the index can be
    // read at once.
    const auto turn = [&] {
        const QPointF at(baud->width() / 2.0, baud->height() / 2.0);
        QWheelEvent wheel(at, baud->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(baud, &wheel);
    };
    turn();
    EXPECT_EQ(baud->currentIndex(), before) << "no focus: the wheel leaves the baud rate";
    baud->setFocus();
    settle(10);
    // The second half needs real keyboard focus, which some platforms do not give to a window of a
    // test run.
    if (!baud->hasFocus())
        GTEST_SKIP() << "the platform gives no focus to an inactive window";
    turn();
    EXPECT_NE(baud->currentIndex(), before) << "with the focus the wheel changes it";
}

// Uses the real instrument pollers with no devices behind the ports, so each opening fails and
// leaves its line in the instrument log. They also offer themselves in context_.meterSettings for
// as long as the window lives.
TEST_F(ServerWindowTest, TheWindowsOwnInstrumentPollersLogEachPortAndTakeClientSettings)
{
    struct Case {
        const char *name;
        uint16_t aux56;   // word 6680 of word area 1
        int ports;        // instruments the opening tries
    };
    const Case cases[] = {{"AUX1 .. AUX4", 0, 4}, {"AUX5 and AUX6 too", 1, 6}};
    for (const Case &c : cases) {
        TZem_OPC_Server &w = open(0, LinkPollers::Noting, Meters::Real);
        ASSERT_NE(context_.meterSettings, nullptr) << c.name;
        // Written before the opening, which reads it to decide whether AUX5 and AUX6 are tried as
        // well. The context keeps the word between cases, so both cases write their own value.
        context_.words.write(1, 6680, c.aux56);
        // Leaves out what the start logged, so that the lines of the opening are counted from 0.
        w.instrumentLog()->clearLines();
        post(WM_METERSOPEN);
        QStringList expected;
        // The default positions 2 to 7 count from 0 and so name COM3 to COM8: AUX1 fails on 1 + 2
        // = 3, AUX6 on 6 + 2 = 8.
        for (int aux = 1; aux <= c.ports; ++aux)
            expected << QString("AUX%1.OpenPort (%2) Fail").arg(aux).arg(aux + 2);
        EXPECT_EQ(w.instrumentLog()->lines().mid(0, c.ports), expected) << c.name << ": no device behind COM3 .. COM8";
        EXPECT_FALSE(context_.auxOpen[0]) << c.name;
        EXPECT_EQ(w.findChild<LampShape *>("A1_State")->color(), LampShape::grey()) << c.name;

        // The characters lie low byte first: 0x3031 holds 0x31, "1", and then 0x30, "0"; 0x3030
        // holds two more zeros.
        const uint16_t text[] = {0x3031, 0x3030};   // "1000"
        context_.meterSettings->writeMeterSetting(9, 110, text, true);
        EXPECT_EQ(context_.words.read(1, 110), 0x3031) << c.name << ": a write to word area 9 lands in word area 1";
        post(WM_METERSCLOSE);
        window_.reset();
        // The pointer is taken back with the window, so the context is not left pointing at
        // pollers that are gone.
        EXPECT_EQ(context_.meterSettings, nullptr) << c.name;
    }
}

TEST_F(ServerWindowTest, LinkOpenShowsTheHeadersSettingsFirst)
{
    TZem_OPC_Server &w = open();
    // links counts from 0, so this is link 2. The values are list positions where the panel has a
    // list: the 6 shows as COM7, while 800 appears as it is in the number box.
    context_.header.with([](ServerHeader &h) { h.links[1] = LinkControls{22, 6, 9, 11, 1, 2, 1, 800, 8}; });
    post(WM_LINK2OPEN);
    EXPECT_EQ(noted_.calls, QStringList{"link2 open"});
    EXPECT_EQ(w.findChild<QComboBox *>("L2_Protocol")->currentIndex(), 22);
    EXPECT_EQ(w.findChild<QComboBox *>("L2_COM")->currentText(), "COM7");
    EXPECT_EQ(w.findChild<QSpinBox *>("L2_F_ID")->value(), 800);
    EXPECT_EQ(w.findChild<QComboBox *>("L2_Odd_Even")->currentText(), "ODD");

    // What the operator changes is what the poller will open with.
    w.findChild<QComboBox *>("L1_Baud")->setCurrentIndex(7);
    // The way back: a change on the panel goes into the header at once. Link 1's position 7 is set
    // through the list and read from links[0], with no message posted.
    EXPECT_EQ(context_.header.copy().links[0].baud, 7);
    EXPECT_EQ(w.findChild<QComboBox *>("L1_COM")->currentText(), "COM1");
    EXPECT_EQ(w.findChild<QComboBox *>("L2_Data")->count(), 3);
}

// The first number carries the area in its low byte, here 2. The second holds the address in its
// low 16 bits and the bit's value above them: 4711 + 65536 * 1 is address 4711 with value 1, which
// ends up in data[0].
TEST_F(ServerWindowTest, BitWriteCarriesItsValueToTheQueue)
{
    open();
    post(WM_BITWRITE, 2 + 256 * 1, 4711 + 65536 * 1);
    const WriteQueue q = context_.writeQueues.link(1).copy();
    ASSERT_EQ(q.length, 1);
    EXPECT_EQ(q.entries[0].kind, WriteKind::Bit);
    EXPECT_EQ(q.entries[0].code, 109);
    EXPECT_EQ(q.entries[0].address, 4711);
    EXPECT_EQ(q.entries[0].data[0], 1);
}

TEST_F(ServerWindowTest, NewClientLinesAndInstrumentLamp)
{
    TZem_OPC_Server &w = open();
    // The client has to be in the list before the message, which carries just its key, 5. The
    // fixed time makes the logged line predictable, and the name Client-0 shows that the key is
    // not used as the client's number.
    context_.clients.add(5, "127.0.0.1", 40001, QDateTime(QDate(2024, 5, 1), QTime(8, 30, 5)));
    const int before = w.linkLog()->lineCount();
    post(WM_NEWCLIENT, 5);
    const QStringList lines = w.linkLog()->lines().mid(before);
    EXPECT_EQ(lines, (QStringList{"", "< Connect a New Client >", "User: Client-0", "IP Address: 127.0.0.1",
                                  "Online Time: 2024-05-01 08:30:05", "Port: 40001"}));

    LampShape *lamp = w.findChild<LampShape *>("A3_State");
    ASSERT_TRUE(lamp);
    // A right-button press on the lamp is what asks for the toggle. The event goes straight to the
    // lamp, so the window need not be on the screen.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lamp, &press);
    EXPECT_EQ(noted_.calls, QStringList{"toggle 2"});
    // Without registry values the defaults show: position 7 is COM8 for AUX6, and baud position 3
    // is 9600.
    EXPECT_EQ(w.findChild<QComboBox *>("A6_COM")->currentText(), "COM8");
    EXPECT_EQ(w.findChild<QComboBox *>("A1_Baud")->currentText(), "9600");
}

// Area 6 has no code a PLC write could use, so the bit is not queued; the log line is the one
// trace the operator gets.
TEST_F(ServerWindowTest, BitWriteToAnAreaWithoutAWriteCodeIsLoggedAsDropped)
{
    TZem_OPC_Server &w = open();
    post(WM_BITWRITE, 6 + 256 * 1, 12 + 65536 * 1);
    EXPECT_EQ(context_.writeQueues.link(1).copy().length, 0);
    EXPECT_TRUE(w.linkLog()->lines().contains("Bit write to area 6 address 12 dropped: the area has no PLC write code"));
}

TEST_F(ServerWindowTest, LinkLogIsSavedLineByLineAsTextOrRichText)
{
    TZem_OPC_Server &w = open();
    // Removes the lines of the start, so that the saved file can be compared as a whole with the
    // two lines added here.
    w.linkLog()->clearLines();
    w.linkLog()->addLine("时间脉冲:1页 第2个=3:4");
    // Braces and the backslash are control characters in rich text, and the line before has
    // characters beyond ASCII. Both must be escaped on saving or the reader would not give the
    // same lines back.
    w.linkLog()->addLine("Page:7 {x} C:\\Data");
    const QString text = root() + "/link.txt";
    ASSERT_TRUE(w.saveLinkLog(text));
    QFile saved(text);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), "时间脉冲:1页 第2个=3:4\r\nPage:7 {x} C:\\Data\r\n");

    // The rich text reads back, through the notepad's own reader, as the same lines.
    for (const char *name : {"/link.rtf", "/LINK.RTF"}) {
        // The second name has its ending in capitals: the choice between plain and rich text
        // ignores case.
        const QString rich = root() + name;
        ASSERT_TRUE(w.saveLinkLog(rich)) << name;
        QFile file(rich);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("{\\rtf1")) << name;
        const auto runs = notepad::ReadRtfText(bytes, platform::Language::English);
        ASSERT_TRUE(runs) << name << ": " << runs.error().text.toStdString();
        QString read;
        for (const auto &run : *runs)
            read += run.text;
        // Trimmed because the reader may give a line end after the last line, which is not part of
        // the comparison.
        EXPECT_EQ(read.trimmed(), "时间脉冲:1页 第2个=3:4\nPage:7 {x} C:\\Data") << name;
    }
    EXPECT_FALSE(w.saveLinkLog(root() + "/no such folder/link.rtf")) << "a failed save says so";
}

// A panel beside its log in a window of its own, with the broadcaster its outputs send through.
template <typename Panel>
struct PanelBesideLog {
    ServerContext context;
    // The order of the members matters: the server takes the context, and the broadcaster takes
    // both, so each is built after what it refers to and destroyed before it.
    LinkServer server{context, 0};
    Broadcaster broadcaster{context, server};
    QWidget window;
    // Panel and log are children of the window, which deletes them. An outputs object that refers
    // to them must be declared after this struct's object, so that it is destroyed first.
    Panel *panel;
    LogPane *log;

    // The arguments go to the panel ahead of its parent: LinkPanel gets the link number and the
    // window, AuxPanel just the window.
    template <typename... Args>
    PanelBesideLog(const char *logName, Args... args)
        : panel(new Panel(args..., &window)), log(new LogPane(logName, "ZEMLOR_TEST_NO_MIRROR", &window))
    {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(panel);
        layout->addWidget(log);
    }
};

// The read state and the lamp change with every request and reply. Shown as they came, a PLC
// that answers at once kept the whole window painting, its log's scroll bar too: a fifth of a
// processor for the demo. Now the panel shows the newest state a few times a second, and nothing
// else is painted for it.
TEST(PanelLinkOutputs, ARequestAndAReplyEveryMomentPaintThePanelAFewTimesASecond)
{
    PanelBesideLog<LinkPanel> beside("Memo1", 1);
    auto *panel = beside.panel;
    auto *log = beside.log;
    QWidget &window = beside.window;
    PanelLinkOutputs outputs(*panel, *log, beside.broadcaster);
    outputs.setStateLamp(LampColour::Green);
    PaintCounter counter;
    counter.watch(panel->pollPosition());
    // The log's scroll bar serves as a witness: if a change on the panel made the log paint too,
    // it would be counted here.
    counter.watch(log->verticalScrollBar());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The first painting of the window must be over before the count is cleared, or it would be
    // counted with the requests.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints[log->verticalScrollBar()] > 0; })) << "first painted";
    counter.paints.clear();

    QElapsedTimer clock;
    clock.start();
    constexpr int kRequests = 400;
    for (int i = 0; i < kRequests; ++i) {
        outputs.showReadState(QString::number(i % 4));
        outputs.invertStateLamp();
        // Timers and paint events get their turn after each request, so a panel that painted for
        // every change would show up in the count.
        QCoreApplication::processEvents();
    }
    const qint64 elapsed = clock.elapsed();
    // The last state may still be waiting for its turn when the loop ends. The last i is 399, and
    // 399 % 4 is 3.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->pollPosition()->text() == "3"; })) << "the newest state is shown";
    const int shown = counter.paints[panel->pollPosition()];
    EXPECT_GE(shown, 1);
    // One painting for each full interval in the time measured, and three to spare for those at
    // its edges. The bound grows with the time taken, so a slow machine does not fail the test.
    EXPECT_LE(shown, elapsed / PanelLinkOutputs::kShowEvery.count() + 3) << "in " << elapsed << " ms";
    EXPECT_EQ(counter.paints[log->verticalScrollBar()], 0) << "the log is not painted for it";
    // An even number of replies since the last blink leaves it as it was; it blinks on the next.
    EXPECT_TRUE(panel->lamp()->color() == LampShape::green() || panel->lamp()->color() == QColor(255, 0, 255));
}

// An instrument that answers fast changes its step and blinks its lamp with every request: shown
// as they came, the "Assistant Fun" page painted for each, every 25 ms for each instrument open.
TEST(PanelMeterOutputs, AStepAndAReplyEveryMomentPaintTheInstrumentAFewTimesASecond)
{
    PanelBesideLog<AuxPanel> beside("Memo2");
    auto *panel = beside.panel;
    QWidget &window = beside.window;
    PanelMeterOutputs outputs(*panel, *beside.log, beside.broadcaster);
    // Counted from 0, as in the outputs' calls.
    constexpr int kAux = 2;
    outputs.setLamp(kAux, LampColour::Green);
    PaintCounter counter;
    counter.watch(panel->step(kAux));
    counter.watch(panel->lamp(kAux));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints[panel->lamp(kAux)] > 0; })) << "first painted";
    counter.paints.clear();

    QElapsedTimer clock;
    clock.start();
    constexpr int kRequests = 400;
    for (int i = 0; i < kRequests; ++i) {
        outputs.showStep(kAux, QString::number(1 + i % 7));
        outputs.invertLamp(kAux);
        QCoreApplication::processEvents();
    }
    const qint64 elapsed = clock.elapsed();
    // The steps run from 1 to 7; the last i is 399, which 7 divides evenly, so the newest step is
    // "1".
    const auto newest = QString::number(1 + (kRequests - 1) % 7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->step(kAux)->text() == newest; })) << "the newest step is shown";
    const qint64 allowed = elapsed / PacedLamp::kShowEvery.count() + 3;
    // The text is set before the paint event for it is handled, so the painting is waited for
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints[panel->step(kAux)] >= 1; })) << "painted";
    EXPECT_LE(counter.paints[panel->step(kAux)], allowed) << "in " << elapsed << " ms";
    EXPECT_LE(counter.paints[panel->lamp(kAux)], allowed) << "in " << elapsed << " ms";
    // A lamp turned grey shows at once, whatever blink was waiting.
    outputs.invertLamp(kAux);
    outputs.setLamp(kAux, LampColour::Grey);
    EXPECT_EQ(panel->lamp(kAux)->color(), LampShape::grey());
    // Another paced change is shown after some delay. Once it is there, a blink still waiting
    // would have had its turn too, so a grey lamp now stays grey.
    outputs.showStep(kAux, "x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->step(kAux)->text() == "x"; }));
    EXPECT_EQ(panel->lamp(kAux)->color(), LampShape::grey()) << "no blink waiting turns it back";
}

// Each colour channel is inverted: green, (0, 255, 0), becomes (255, 0, 255), and a second
// inversion restores it. Two quick replies therefore leave the lamp as it was.
TEST(LampShape, ReplyFlipsTheColourBitByBit)
{
    LampShape lamp;
    lamp.setColor(LampShape::green());
    lamp.invertColor();
    EXPECT_EQ(lamp.color(), QColor(255, 0, 255));
    lamp.invertColor();
    EXPECT_EQ(lamp.color(), LampShape::green());
}

} // namespace

namespace {

using namespace merlo;

TEST_F(ServerWindowTest, RetainedFilesLoadAtStartAndReloadOffersThemOnce)
{
    const QString folder = root() + "/orvex/";
    QDir().mkpath(folder);
    QFile link1(folder + "Link1.Dat");
    ASSERT_TRUE(link1.open(QIODevice::WriteOnly));
    QByteArray bytes(175046, '\0');
    // Words are stored low byte first; with the other bytes zero, word 0 reads as 0x2A.
    bytes[0] = 0x2A;   // word 0 of word area 0
    link1.write(bytes);
    link1.close();
    ASSERT_NO_FATAL_FAILURE(writeRegistryWithApplicationPath(folder));
    // Temporaries of saves cut off by a crash; files that only look alike stay.
    const QStringList orphans{"Link1.Dat.a1B2c3", "Link2.Dat.XyZ987"};
    // A leftover is told by Link1.Dat or Link2.Dat, a dot and six characters. "keep" has four,
    // "bak12345" has eight, and Link3.Dat is not one of the retained files.
    const QStringList others{"Link1.Dat.keep", "Link1.Dat.bak12345", "Link3.Dat.abcdef"};
    for (const QString &name : orphans + others) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // Cleaning up and loading both happen at the start, so the files and the registry's folder
    // have to be in place before this.
    TZem_OPC_Server &w = open();
    const QStringList lines = w.linkLog()->lines();
    for (const QString &name : orphans) {
        EXPECT_FALSE(QFile::exists(folder + name)) << name.toStdString();
        EXPECT_TRUE(lines.contains("Removed: < " + folder + name + " >")) << name.toStdString();
    }
    for (const QString &name : others)
        EXPECT_TRUE(QFile::exists(folder + name)) << name.toStdString();
    EXPECT_TRUE(lines.contains("DatPath:" + folder));
    EXPECT_TRUE(lines.contains("Load: < " + folder + "Link1.Dat > Succeed"));
    EXPECT_TRUE(lines.contains(folder + "Link2.Dat not FileExists！"));
    EXPECT_EQ(context_.words.read(0, 0), 0x2A);
    // The registry's position 0 is COM1; the default for AUX4, position 5, would have shown COM6.
    EXPECT_EQ(w.findChild<QComboBox *>("A4_COM")->currentText(), "COM1") << "the registry's port";

    post(WM_RELOADDAT);
    // The file is read a second time, so its line appears twice, while the list of offered files
    // below still names it once. Link2.Dat does not exist and is not offered.
    EXPECT_EQ(w.linkLog()->lines().count("Load: < " + folder + "Link1.Dat > Succeed"), 2);
    EXPECT_EQ(context_.offeredFiles.files(), (QStringList{platform::programFolder() + "Taverlin.vn6", folder + "Link1.Dat"}))
        << "a reload offers each file once";
}

TEST_F(ServerWindowTest, BitWriteOfLinkOneShowsInTheImage)
{
    open();
    post(WM_BITWRITE, 3 + 256 * 1, 99 + 65536 * 1);
    // Area 11 belongs to link 2: the write goes into that link's queue but, unlike area 3 of link
    // 1, not into the bit image.
    post(WM_BITWRITE, 11 + 256 * 1, 99 + 65536 * 1);
    EXPECT_EQ(context_.bits.read(3, 99), 1);
    EXPECT_EQ(context_.bits.read(11, 99), 0) << "link 2's image shows only what its PLC replies";
    EXPECT_EQ(context_.writeQueues.link(2).copy().length, 1);
}

} // namespace

namespace {

// A desktop's logout or a kill ends the server at once: the links it polls and the close button's
// hiding do not hold it, and what the clients and PLCs put into the images is kept.
TEST_F(ServerWindowTest, ASignalEndsTheServerEvenWithALinkOpen)
{
    struct Case {
        const char *name;
        bool link1;
        bool saves;   // what the images hold is written to Link1.Dat and Link2.Dat
    };
    const Case cases[] = {
        {"link 1 polling", true, true},
        // Nothing came into the images: a file that failed to load half way is not overwritten.
        {"nothing served", false, false},
    };
    const QString folder = root() + "/orvex/";
    for (const Case &c : cases) {
        // Starts from an empty folder, so that a Link1.Dat saved by the case before is not taken
        // for this one's.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        ASSERT_NO_FATAL_FAILURE(writeRegistryWithApplicationPath(folder));
        ended_ = 0;
        noted_.calls.clear();
        TZem_OPC_Server &w = open();
        // Set by hand, since the noting poller opens nothing. It is what separates the two cases:
        // word 7 is written in both, yet the files are saved just where the link is open.
        context_.link1Open = c.link1;
        context_.words.write(0, 7, 0x1234);
        // Asked for before the end, because a server that has stopped listening no longer reports
        // its port.
        const quint16 port = w.network().server().serverPort();
        w.endOnSignal();
        settle(30);
        EXPECT_EQ(ended_, 1) << c.name;
        EXPECT_EQ(noted_.calls.contains("link1 close"), c.link1) << c.name;
        EXPECT_TRUE(noted_.calls.contains("meters close")) << c.name;
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_FALSE(late.waitForConnected(3000)) << c.name << ": no client is taken any more";
        EXPECT_TRUE(registryText().contains("A1_COM=0")) << c.name << ": AUX ports written at the end";
        QFile saved(folder + "Link1.Dat");
        EXPECT_EQ(saved.exists(), c.saves) << c.name;
        if (c.saves) {
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << c.name;
            const QByteArray bytes = saved.readAll();
            // Word 7 takes bytes 14 and 15, so at least 16 bytes must be there before they are
            // read.
            ASSERT_GE(bytes.size(), 16) << c.name;
            EXPECT_EQ(static_cast<uint8_t>(bytes[14]), 0x34) << c.name << ": word 7, low byte first";
            EXPECT_EQ(static_cast<uint8_t>(bytes[15]), 0x12) << c.name;
            EXPECT_TRUE(w.linkLog()->lines().contains("Save: < " + folder + "Link1.Dat > Succeed")) << c.name;
            EXPECT_TRUE(QFile::exists(folder + "Link2.Dat")) << c.name;
        }
        // Ending must be repeatable: the count stays at 1, so whoever listens for ended is told
        // once.
        w.endOnSignal();
        settle(30);
        EXPECT_EQ(ended_, 1) << c.name << ": a second signal while ending changes nothing";
        // The window goes first, then the flag and the word are put back and the key is removed,
        // so that the next case finds neither an open link nor old values.
        window_.reset();
        context_.link1Open = false;
        context_.words.write(0, 7, 0);
        QFile::remove(root() + "/registry/HKEY_LOCAL_MACHINE/Software/Zemlor.ini");
    }
}

} // namespace
