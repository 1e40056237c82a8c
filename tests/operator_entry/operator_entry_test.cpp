// The road of one operator write: a value typed on the numeric keypad of a panel-mode Orvex goes
// through Merlo_Server to its PLC, and the value the server reads back is drawn. The PLC is the
// server's simulated one, or a Modbus RTU device (pymodbus) on a pseudo-terminal pair that the
// test asks what it was written.
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/numeric_keypad_form/numeric_key_frm.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/element_image.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/send_path.h"
#include "shell/registers/register_images.h"
#include "tests/plc_driver/modbus_peers.h"
#include "tests/support/project_builder/package.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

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
        static const QRegularExpression opened(QStringLiteral("Open TCP(\\d+) PortSucceed"));
        quint16 port = 0;
        const bool listening = QTest::qWaitFor(
            [&] {
                QFile log(root_ + "/link.log");
                if (!log.open(QIODevice::ReadOnly))
                    return false;
                const auto match = opened.match(QString::fromUtf8(log.readAll()));
                port = match.hasMatch() ? static_cast<quint16>(match.captured(1).toUInt()) : 0;
                return port != 0;
            },
            15000);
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

// The register the operator writes lies inside a block the server polls without pause, next to one
// a Clock macro writes every 100 ms, and a record buffer samples the block: every entry must reach
// the device, in order, with no older value sent after it, and stay.
class OperatorEntriesOverModbus : public OperatorEntryTest {
protected:
    static constexpr uint16_t kEntered = 320;     // inside the polled block 300..320
    static constexpr uint16_t kClockWrites = 318;
    static constexpr int kEntries = 50;

    void SetUp() override
    {
        if (const auto why = modbus_peers::missingPeer())
            GTEST_SKIP() << why->toStdString();
        ASSERT_TRUE(ptys_.open()) << "socat made no pseudo-terminals";
        const auto ready = device_.start(QString::fromLatin1(modbus_peers::kPython),
                                         {modbus_peers::peerScript("modbus_device.py"), "rtu", ptys_.b(), "1"});
        ASSERT_EQ(ready, QStringLiteral("ready")) << device_.errors().toStdString();
        prepare(busyPackage());
        ASSERT_TRUE(QDir(root_).mkpath("dosdevices"));
        ASSERT_TRUE(QFile::link(ptys_.a(), root_ + "/dosdevices/com1"));
    }

    static pb::ProjectPackage busyPackage()
    {
        pb::ProjectPackage p;
        p.project.startScreen = 1;
        p.project.header.screenModel = 5;
        // Modbus RTU at 115200 baud, 8 data bits, reply time-out 100 ms.
        p.project.header.link1 = {.stationId = 1, .baudIndex = 7, .timeout = 10, .dataBits = 2, .protocol = 14};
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

    std::vector<int> history()
    {
        const QString answer = device_.ask(QStringLiteral("history 1 %1").arg(kEntered));
        std::vector<int> values;
        for (const QString &word : answer.split(' ', Qt::SkipEmptyParts).mid(1))
            values.push_back(word.toInt());
        return values;
    }

    QString deviceValue() { return device_.ask(QStringLiteral("get hr 1 %1 1").arg(kEntered)); }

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
        EXPECT_EQ(history(), entered) << pace.name << ": every entry once, in order, and nothing older after it\n"
                                      << file("link.log").right(4000).toStdString();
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

} // namespace
