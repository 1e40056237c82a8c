// The road of one operator write: a value typed on the numeric keypad of a panel-mode Orvex goes
// through Merlo_Server to its PLC, and the value the server reads back is drawn. The PLC is the
// server's simulated one, or a Modbus RTU device (pymodbus) on a pseudo-terminal pair that the
// test asks what it was written.
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_window.h"
#include "outside/plc_driver/simulated_plc.h"
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/numeric_keypad_form/numeric_key_frm.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/element_image.h"
#include "shell/orvex/annal_buffer_form.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/send_path.h"
#include "shell/registers/register_images.h"
#include "tests/plc_driver/modbus_peers.h"
#include "tests/support/project_builder/package.h"
#include "tests/support/process_readings.h"
#include "tests/support/slow_tcp_relay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace {

namespace pb = project_builder;

constexpr uint16_t kAddress = 100;

class OperatorEntryTest : public ::testing::Test {
protected:
    void SetUp() override { prepare(package()); }

    void prepare(const pb::ProjectPackage &project)
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = QDir(dir_.path()).canonicalPath();
        QDir().mkpath(root_ + "/registry/HKEY_LOCAL_MACHINE/Software");
        QFile registry(root_ + "/registry/HKEY_LOCAL_MACHINE/Software/Zemlor.ini");
        ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
        registry.write("[Values]\nFlag=1\nChinese=0\n");   // panel mode
        registry.close();
        QDir().mkpath(root_ + "/drive_c");
        QDir().mkpath(root_ + "/home");
        QDir().mkpath(root_ + "/runtime");
        QFile::setPermissions(root_ + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_EQ(pb::WriteArchive((root_ + "/drive_c/Taverlin.vn6").toStdString(), pb::Members(project)), "");
        for (const auto &[name, value] : variables()) {
            if (qEnvironmentVariableIsSet(name))
                previous_.emplace_back(name, qgetenv(name));
            qputenv(name, value.toUtf8());
        }
    }
    void TearDown() override
    {
        orvex::destroyForms();
        if (server_ && server_->state() != QProcess::NotRunning && !server_->waitForFinished(10000)) {
            server_->kill();
            server_->waitForFinished(5000);
        }
        for (const auto &[name, value] : variables())
            qunsetenv(name);
        for (const auto &[name, value] : previous_)
            qputenv(name, value);
        qunsetenv("ZEMLOR_LINK_PORT");
    }

    std::vector<std::pair<const char *, QString>> variables() const
    {
        return {{"ZEMLOR_ROOT", root_},
                {"ZEMLOR_MESSAGE_LOG", root_ + "/messages.log"},
                {"ZEMLOR_EVENT_LOG", root_ + "/events.log"},
                {"XDG_CONFIG_HOME", root_ + "/config"},
                {"HOME", root_ + "/home"},
                {"XDG_RUNTIME_DIR", root_ + "/runtime"},
                // Orvex finds no Merlo_Server of its own to start: the test's is already listening.
                {"ZEMLOR_PROGRAM_FOLDER", root_ + "/no-programs"}};
    }

    // One screen with one numeric element that takes entries, as the demo has.
    static pb::ProjectPackage package()
    {
        pb::ProjectPackage p;
        p.project.startScreen = 1;
        p.project.header.screenModel = 5;
        p.project.header.link1 = {.stationId = 3, .baudIndex = 3, .timeout = 20, .protocol = 1};
        pb::RegisterElement value{.head = {.left = 40, .top = 40, .width = 120, .height = 32, .background = 0xFFFFFF},
                                  .address = kAddress, .areaFormat = 0x00, .options = 0x01, .maximum = 9999,
                                  .minimum = 0, .digits = 4, .decimals = 0};
        p.project.screens = {pb::Screen{.number = 1, .elements = {value}}};
        return p;
    }

    static constexpr uint16_t kEntered = 320;     // inside the polled block 300..320
    static constexpr uint16_t kClockWrites = 318;
    static constexpr int kEntries = 50;

    // The register the operator writes lies inside a block the server polls without pause, next
    // to one a Clock macro writes every 100 ms, and a record buffer samples the block.
    static pb::ProjectPackage busyPackage(const pb::LinkHeader &link)
    {
        pb::ProjectPackage p;
        p.project.startScreen = 1;
        p.project.header.screenModel = 5;
        p.project.header.link1 = link;
        const auto element = [](uint16_t address, uint16_t top) {
            return pb::RegisterElement{.head = {.left = 40, .top = top, .width = 120, .height = 32, .background = 0xFFFFFF},
                                       .address = address, .areaFormat = 0x00, .options = 0x01, .maximum = 500,
                                       .minimum = 0, .digits = 4, .decimals = 0};
        };
        // Both screens read the block 300..320; a screen change sends their read scheme again.
        p.project.screens = {pb::Screen{.number = 1, .elements = {element(kEntered, 40), element(300, 100)}},
                             pb::Screen{.number = 2, .elements = {element(300, 40), element(kEntered, 100)}}};
        // Clock macro: D1000 := the tick count, then D318 := D1000, sent as it changes.
        p.macros[1] = pb::MacroFile{.instructions = {{.op = 33, .code1 = 1, .value1 = 1000},
                                                     {.op = 11, .code1 = 1, .value1 = kClockWrites, .code2 = 1, .value2 = 1000},
                                                     {.op = 28}}};
        pb::ExtendFile extend;
        extend.buffers[0] = {.enabled = 1, .startAddress = 300, .capacity = 1000, .period = 1};
        p.extend = extend;
        return p;
    }

    quint16 startServer()
    {
        server_ = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZEMLOR_ROOT", root_);
        env.insert("ZEMLOR_MESSAGE_LOG", root_ + "/server-messages.log");
        env.insert("ZEMLOR_LINK_LOG", root_ + "/link.log");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        server_->setProcessEnvironment(env);
        server_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_->start(QStringLiteral(ZEMLOR_BIN_DIR "/Merlo_Server"), {"--port", "0"});
        if (!server_->waitForStarted(10000))
            return 0;
        quint16 port = 0;
        const bool listening = QTest::qWaitFor(
            [&] { return (port = testing_support::openedPort(root_ + "/link.log")) != 0; }, 15000);
        return listening ? port : 0;
    }

    // Connects Orvex to the test's server and waits until its start screen has sent its read scheme.
    orvex::TMainForm *connectOrvex(quint16 port)
    {
        qputenv("ZEMLOR_LINK_PORT", QByteArray::number(port));
        orvex::createForms(1);
        orvex::TMainForm *form = orvex::forms().MainForm;
        form->show();
        // The server sends the project, Orvex loads it and shows its start screen, whose first
        // pass sends the read scheme.
        const bool shown = QTest::qWaitFor(
            [&] {
                const orvex::TOPDisplay *d = form->CurrentDisplay();
                return d != nullptr && orvex::linkConnected() && !d->ReadSchemePending();
            },
            30000);
        return shown ? form : nullptr;
    }

    // The slot of the numeric element at address on the shown screen.
    static int registerSlot(int address)
    {
        const auto &table = screen_model::OrvexScreenModel().ElementTable;
        for (int s = 0; s < screen_model::kSlotCount; ++s) {
            const auto i = static_cast<size_t>(s);
            if (table.Kind[i] == screen_model::ekRegister && table.Address[i] == address)
                return s;
        }
        return -1;
    }

    // Clicks the element and types the value on the keypad that opens, then Enter, as an operator
    // does. False when the keypad did not open or did not take it.
    static bool typeEntry(orvex::TTntImage *image, int value)
    {
        // The keypad is modal: its keys are pressed from inside its own event loop.
        orvex::TNumericKeyFrm *keypad = orvex::forms().NumericKeyFrm;
        QTimer typist;
        typist.setInterval(5);
        bool typed = false;
        QObject::connect(&typist, &QTimer::timeout, [&] {
            if (!keypad->isVisible())
                return;
            typist.stop();
            for (const QChar digit : QString::number(value))
                QTest::mouseClick(keypad->Digits[static_cast<size_t>(digit.digitValue())], Qt::LeftButton);
            QTest::mouseClick(keypad->Button8, Qt::LeftButton);
            typed = true;
        });
        typist.start();
        QTimer guard;   // a keypad that never opens or never closes ends the wait
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { keypad->reject(); });
        guard.start(10000);
        QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(10, 10));
        return typed && !keypad->isVisible();
    }

    QString file(const QString &name) const
    {
        QFile f(root_ + "/" + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir_;
    QString root_;
    std::vector<std::pair<const char *, QByteArray>> previous_;   // the variables as the test found them
    std::unique_ptr<QProcess> server_;
};

TEST_F(OperatorEntryTest, KeypadEntryReachesThePlcAndTheValueReadBackIsDrawn)
{
    const quint16 port = startServer();
    ASSERT_NE(port, 0) << file("link.log").toStdString();
    orvex::TMainForm *form = connectOrvex(port);
    ASSERT_NE(form, nullptr) << file("events.log").toStdString() << file("messages.log").toStdString();
    orvex::TOPDisplay *display = form->CurrentDisplay();
    const int slot = registerSlot(kAddress);
    ASSERT_GE(slot, 0);
    orvex::TTntImage *image = display->ElementImage(slot);
    ASSERT_NE(image, nullptr);
    const QImage before = image->Picture().copy();

    ASSERT_TRUE(typeEntry(image, 42)) << "the keypad opened and took the entry";
    // Forget the entry here: from now on only the server's read of the PLC can bring 42 back.
    orvex::wordImage().write(0, kAddress, 0);
    const bool drawn = QTest::qWaitFor(
        [&] { return orvex::wordImage().read(0, kAddress) == 42 && display->Controls()[static_cast<size_t>(slot)].Tag == 42; },
        15000);
    EXPECT_TRUE(drawn) << "server log:\n" << file("link.log").toStdString() << "\nevents:\n" << file("events.log").toStdString();
    EXPECT_NE(image->Picture(), before) << "the element shows the new value";
    EXPECT_FALSE(file("messages.log").contains("range")) << file("messages.log").toStdString();
}

// On the busy screens every entry must reach the device, in order, with no older value sent after
// it, and stay.
class OperatorEntriesOverModbus : public OperatorEntryTest {
protected:
    void SetUp() override
    {
        if (const auto why = modbus_peers::missingPeer())
            GTEST_SKIP() << why->toStdString();
        ASSERT_TRUE(ptys_.open()) << "socat made no pseudo-terminals";
        const auto ready = device_.start(QString::fromLatin1(modbus_peers::kPython),
                                         {modbus_peers::peerScript("modbus_device.py"), "rtu", ptys_.b(), "1"});
        ASSERT_EQ(ready, QStringLiteral("ready")) << device_.errors().toStdString();
        // Modbus RTU at 115200 baud, 8 data bits, reply time-out 100 ms.
        prepare(busyPackage({.stationId = 1, .baudIndex = 7, .timeout = 10, .dataBits = 2, .protocol = 14}));
        ASSERT_TRUE(QDir(root_).mkpath("dosdevices"));
        ASSERT_TRUE(QFile::link(ptys_.a(), root_ + "/dosdevices/com1"));
    }

    std::vector<int> history()
    {
        const QString answer = device_.ask(QStringLiteral("history 1 %1").arg(kEntered));
        std::vector<int> values;
        for (const QString &word : answer.split(' ', Qt::SkipEmptyParts).mid(1))
            values.push_back(word.toInt());
        return values;
    }

    QString deviceValue() { return device_.ask(QStringLiteral("get hr 1 %1 1").arg(kEntered)); }

    static std::string joined(const std::vector<int> &values)
    {
        std::string text;
        for (const int v : values)
            text += std::to_string(v) + ' ';
        return text;
    }

    // What the device took, a write taken twice in a row counted once. A write whose reply comes
    // after the time-out (a busy machine slows the device) is sent again when the device next
    // answers, as Modbus gives no other way to learn it landed: the register then holds the same
    // value twice, which the operator never sees. A lost entry, or an older value after a newer
    // one, still shows.
    std::vector<int> taken()
    {
        std::vector<int> values = history();
        values.erase(std::unique(values.begin(), values.end()), values.end());
        return values;
    }

    modbus_peers::PtyPair ptys_;
    modbus_peers::Child device_;
};

TEST_F(OperatorEntriesOverModbus, FiftyKeypadEntriesReachTheDeviceInOrderAndStay)
{
    struct Pace {
        const char *name;
        int pauseMs;          // between one entry and the next
        bool waitForDevice;   // each entry read back from the device before the next
        bool changeScreen;    // a screen change, with its read scheme, after each entry
    };
    const Pace paces[] = {
        {"operator speed, each read back", 300, true, false},
        {"ten a second", 100, false, false},
        {"ten a second, a screen change after each", 100, false, true},
    };
    const quint16 port = startServer();
    ASSERT_NE(port, 0) << file("link.log").toStdString();
    orvex::TMainForm *form = connectOrvex(port);
    ASSERT_NE(form, nullptr) << file("events.log").toStdString() << file("messages.log").toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return device_.ask(QStringLiteral("get hr 1 %1 1").arg(kClockWrites)) != "values 0"; }, 15000))
        << "the Clock macro writes next to the entered register\n" << file("link.log").right(3000).toStdString();

    int value = 100;
    std::vector<int> entered;
    for (const Pace &pace : paces) {
        for (int n = 0; n < kEntries; ++n) {
            const int slot = registerSlot(kEntered);
            ASSERT_GE(slot, 0) << pace.name;
            orvex::TTntImage *image = form->CurrentDisplay()->ElementImage(slot);
            ASSERT_NE(image, nullptr) << pace.name;
            value = value == 500 ? 100 : value + 1;
            ASSERT_TRUE(typeEntry(image, value)) << pace.name << ", entry " << n;
            entered.push_back(value);
            if (pace.waitForDevice) {
                const QString expected = QStringLiteral("values %1").arg(value);
                ASSERT_TRUE(QTest::qWaitFor([&] { return deviceValue() == expected; }, 10000))
                    << pace.name << ", entry " << n << ": the device holds " << deviceValue().toStdString();
            }
            if (pace.changeScreen) {
                orvex::globals().CurrentScreen = orvex::globals().CurrentScreen == 1 ? 2 : 1;
                form->PageRefresh();
            }
            QTest::qWait(pace.pauseMs);
        }
        const QString last = QStringLiteral("values %1").arg(value);
        EXPECT_TRUE(QTest::qWaitFor([&] { return deviceValue() == last; }, 10000)) << pace.name;
        const std::vector<int> took = taken();
        EXPECT_EQ(took, entered) << pace.name << ": every entry, in order, and nothing older after it\n"
                                 << "took:    " << joined(took) << "\nentered: " << joined(entered) << "\n" << file("link.log").right(4000).toStdString();
        // A second screen reads it afresh: it shows what the device holds.
        orvex::globals().CurrentScreen = orvex::globals().CurrentScreen == 1 ? 2 : 1;
        form->PageRefresh();
        const int slot = registerSlot(kEntered);
        ASSERT_GE(slot, 0);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return form->CurrentDisplay()->Controls()[static_cast<size_t>(slot)].Tag == value; }, 10000))
            << pace.name;
        EXPECT_EQ(deviceValue(), last) << pace.name << ": and it stays";
    }
    EXPECT_FALSE(file("events.log").contains("not sent")) << file("events.log").toStdString();
}

// The same road with the server's window and its simulated PLC in this process, so that the PLC's
// own memory and every write it received can be read. Each entry is one more than the one before,
// so none of the three images (the PLC's, the server's, Orvex's) may ever go back to a smaller
// value: a poll's reply that was read before a write reached the PLC, taken as it came, would, and
// so would a block the server sent before it had the entry, taken by Orvex as it came.
class OperatorEntriesOnTheSimulatedPlc : public OperatorEntryTest {
protected:
    static constexpr int kStation = 3;
    static constexpr int kMoving = 319;

    void SetUp() override
    {
        // Protocol 1 runs on the simulated PLC, which lives as long as the process does.
        prepare(busyPackage({.stationId = kStation, .baudIndex = 3, .timeout = 20, .protocol = 1}));
        outside::SimulatedPlc &plc = outside::simulatedPlc(1);
        plc.setReplyDelay(std::chrono::milliseconds(10));
        plc.setResponding(true);
        plc.setWords(kStation, 0, 300, std::vector<uint16_t>(21, 0));
        // A register beside the entered one that changes at nearly every poll, so that the block
        // goes out to Orvex again and again, one of them often on its way as an entry is made.
        plc.setMotions({{.area = 0, .address = kMoving, .shape = outside::MotionShape::Ramp}});
        plc.takeWrites();
        // Orvex's image, too, lives as long as the process: a test before this one left its last
        // entry there.
        orvex::wordImage().write(0, kEntered, 0);
    }
    void TearDown() override
    {
        outside::simulatedPlc(1).setMotions({});
        watcher_.stop();
        orvex::destroyForms();
        network_.reset();
        window_.reset();
        OperatorEntryTest::TearDown();
    }

    // The port Orvex connects to: the server's, behind a network that takes 20 ms each way. A
    // block the server sent just before it had an entry then reaches Orvex after the entry, as it
    // does between two machines.
    quint16 startServerHere()
    {
        window_ = std::make_unique<merlo::TZem_OPC_Server>(context_, 0);
        window_->show();
        if (!window_->listening())
            return 0;
        network_ = std::make_unique<test_support::SlowTcpRelay>(window_->network().server().serverPort(), std::chrono::milliseconds(20));
        return network_->port();
    }

    static int plcValue() { return outside::simulatedPlc(1).words(kStation, 0, kEntered, 1).at(0); }

    // Every look notes what the PLC received since the last, and whether an image went back.
    void watch()
    {
        for (const outside::PlcWrite &w : outside::simulatedPlc(1).takeWrites()) {
            if (w.station != kStation || w.kind != outside::RegisterKind::Word)
                continue;
            const int end = w.address + static_cast<int>(w.data.size());
            if (w.address <= kEntered && kEntered < end)
                written_.push_back(w.data[static_cast<size_t>(kEntered - w.address)]);
            if (w.address <= kClockWrites && kClockWrites < end)
                ++clockWrites_;
        }
        const int now[3] = {plcValue(), context_.words.read(0, kEntered), orvex::wordImage().read(0, kEntered)};
        static const char *const where[3] = {"the PLC", "the server's image", "Orvex's image"};
        for (size_t i = 0; i < 3; ++i) {
            if (now[i] < highest_[i] && now[i] != seen_[i])
                wentBack_ << QStringLiteral("%1 went back from %2 to %3").arg(where[i]).arg(highest_[i]).arg(now[i]);
            highest_[i] = std::max(highest_[i], now[i]);
            seen_[i] = now[i];
        }
    }

    // A wait that keeps this thread's events flowing all along, the server's polls among them:
    // QTest::qWaitFor sleeps between its looks, and the polls would stop meanwhile.
    template <class Condition>
    static bool spin(Condition condition, int ms)
    {
        return modbus_peers::spinUntil(condition, std::chrono::milliseconds(ms));
    }

    qint64 bufferSize() const
    {
        orvex::TAnnalBufferFrm *buffers = orvex::forms().AnnalBufferFrm;
        return buffers != nullptr ? QFileInfo(buffers->bufferFile(1)).size() : -1;
    }

    merlo::ServerContext context_;
    std::unique_ptr<merlo::TZem_OPC_Server> window_;
    std::unique_ptr<test_support::SlowTcpRelay> network_;
    QTimer watcher_;
    std::vector<int> written_;   // the values the PLC received for the entered register, in order
    int clockWrites_ = 0;
    int highest_[3] = {0, 0, 0};
    int seen_[3] = {0, 0, 0};   // at the last look
    QStringList wentBack_;
};

TEST_F(OperatorEntriesOnTheSimulatedPlc, FiftyKeypadEntriesEachReachThePlcInOrderAndNoImageGoesBack)
{
    struct Pace {
        const char *name;
        bool readBackEach;   // the next entry once the PLC holds this one; else one every 100 ms
        bool changeScreen;   // a screen change, with its read scheme, right after each entry
    };
    const Pace paces[] = {
        {"operator speed, each read back from the PLC", true, false},
        {"operator speed, the screen changed while each write is on its way", true, true},
        {"ten a second", false, false},
        {"ten a second, a screen change after each", false, true},
    };
    const quint16 port = startServerHere();
    ASSERT_NE(port, 0);
    orvex::TMainForm *form = connectOrvex(port);
    ASSERT_NE(form, nullptr) << file("events.log").toStdString() << file("messages.log").toStdString();
    QObject::connect(&watcher_, &QTimer::timeout, [this] { watch(); });
    watcher_.start(1);
    ASSERT_TRUE(spin([&] { return clockWrites_ > 0; }, 15000)) << "the Clock macro writes next to the entered register";

    int value = 100;
    std::vector<int> entered;
    QString fault;
    // Types the next value into the element on the shown screen, as the operator does.
    const auto enter = [&](const Pace &pace) {
        const int slot = registerSlot(kEntered);
        orvex::TTntImage *image = slot >= 0 ? form->CurrentDisplay()->ElementImage(slot) : nullptr;
        if (image == nullptr || !typeEntry(image, value + 1)) {
            fault = QStringLiteral("%1, entry %2: the keypad did not take it").arg(pace.name).arg(entered.size());
            return false;
        }
        entered.push_back(++value);
        if (pace.changeScreen) {
            orvex::globals().CurrentScreen = orvex::globals().CurrentScreen == 1 ? 2 : 1;
            form->PageRefresh();
        }
        return true;
    };
    for (const Pace &pace : paces) {
        const size_t first = entered.size();
        const int clockBefore = clockWrites_;
        const qint64 sampledBefore = bufferSize();
        if (pace.readBackEach) {
            for (int n = 0; n < kEntries; ++n) {
                ASSERT_TRUE(enter(pace)) << fault.toStdString();
                ASSERT_TRUE(spin([&] { return plcValue() == value; }, 10000))
                    << pace.name << ", entry " << n << ": the PLC holds " << plcValue() << ", not " << value;
            }
        } else {
            QTimer pacer;
            QObject::connect(&pacer, &QTimer::timeout, [&] {
                if (entered.size() - first == kEntries || !enter(pace))
                    pacer.stop();
            });
            pacer.start(100);
            ASSERT_TRUE(spin([&] { return !pacer.isActive(); }, 60000)) << pace.name;
            ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
            ASSERT_EQ(entered.size() - first, size_t{kEntries}) << pace.name;
        }
        EXPECT_TRUE(spin(
            [&] { return plcValue() == value && context_.words.read(0, kEntered) == value && orvex::wordImage().read(0, kEntered) == value; },
            10000))
            << pace.name << ": PLC " << plcValue() << ", server " << context_.words.read(0, kEntered) << ", Orvex "
            << orvex::wordImage().read(0, kEntered) << ", entered " << value;
        watch();
        EXPECT_EQ(written_, entered) << pace.name << ": every entry reached the PLC once, in order, and nothing older after it";
        EXPECT_TRUE(wentBack_.isEmpty()) << pace.name << ":\n" << wentBack_.join('\n').toStdString();
        wentBack_.clear();
        EXPECT_GT(clockWrites_, clockBefore) << pace.name << ": the Clock macro wrote meanwhile";
        EXPECT_TRUE(spin([&] { return bufferSize() > sampledBefore; }, 5000))
            << pace.name << ": the record buffer sampled the block meanwhile (" << sampledBefore << " bytes)";
        // A screen shown afresh reads the register again: it draws what the PLC holds.
        orvex::globals().CurrentScreen = orvex::globals().CurrentScreen == 1 ? 2 : 1;
        form->PageRefresh();
        const int slot = registerSlot(kEntered);
        ASSERT_GE(slot, 0);
        EXPECT_TRUE(spin([&] { return form->CurrentDisplay()->Controls()[static_cast<size_t>(slot)].Tag == value; }, 10000))
            << pace.name;
        EXPECT_EQ(plcValue(), value) << pace.name << ": and it stays";
    }
    EXPECT_FALSE(file("events.log").contains("not sent")) << file("events.log").toStdString();
}

// The device's line goes away while Merlo_Server polls it (a USB adapter pulled out); then Orvex
// ends. The server ends after its last client as ever: a read that spun on the dead line once
// held the link's close, and with it the server and its port, so that the next Orvex's server
// could not listen.
TEST_F(OperatorEntriesOverModbus, AServerWhoseDeviceLineWentAwayEndsAfterItsLastClient)
{
    const quint16 port = startServer();
    ASSERT_NE(port, 0) << file("link.log").toStdString();
    ASSERT_NE(connectOrvex(port), nullptr) << file("events.log").toStdString() << file("messages.log").toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return device_.ask(QStringLiteral("get hr 1 %1 1").arg(kClockWrites)) != "values 0"; }, 15000))
        << "the device is polled and written\n" << file("link.log").right(3000).toStdString();
    ptys_.pull();
    // The Clock macro's writes go on: once the line is seen gone and a write given up for it, the
    // worker has met the dead line.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QString log = file("link.log");
        return log.contains(QStringLiteral("device went away")) && log.contains(QStringLiteral("given up"));
    }, 15000)) << file("link.log").right(3000).toStdString();
    orvex::destroyForms();
    EXPECT_TRUE(server_->waitForFinished(30000)) << "the server still runs after its last client\n"
                                                 << file("link.log").right(3000).toStdString();
}

} // namespace
