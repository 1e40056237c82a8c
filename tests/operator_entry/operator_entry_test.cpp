// The road of one operator write: a value typed on the numeric keypad of a panel-mode Orvex goes
// through Merlo_Server to its PLC, and the value the server reads back is drawn.
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/numeric_keypad_form/numeric_key_frm.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/element_image.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/send_path.h"
#include "shell/registers/register_images.h"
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

namespace {

namespace pb = project_builder;

constexpr uint16_t kAddress = 100;

class OperatorEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = QDir(dir_.path()).canonicalPath();
        QDir().mkpath(root_ + "/registry/HKEY_LOCAL_MACHINE/Software");
        QFile registry(root_ + "/registry/HKEY_LOCAL_MACHINE/Software/Zemlor.ini");
        ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
        registry.write("[Values]\nFlag=1\nChinese=0\n");   // panel mode
        registry.close();
        QDir().mkpath(root_ + "/drive_c");
        ASSERT_EQ(pb::WriteArchive((root_ + "/drive_c/Taverlin.vn6").toStdString(), pb::Members(package())), "");
        for (const auto &[name, value] : variables())
            qputenv(name, value.toUtf8());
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
        qunsetenv("ZEMLOR_LINK_PORT");
    }

    std::vector<std::pair<const char *, QString>> variables() const
    {
        return {{"ZEMLOR_ROOT", root_},
                {"ZEMLOR_MESSAGE_LOG", root_ + "/messages.log"},
                {"ZEMLOR_EVENT_LOG", root_ + "/events.log"},
                {"XDG_CONFIG_HOME", root_ + "/config"},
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

    QString file(const QString &name) const
    {
        QFile f(root_ + "/" + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir_;
    QString root_;
    std::unique_ptr<QProcess> server_;
};

TEST_F(OperatorEntryTest, KeypadEntryReachesThePlcAndTheValueReadBackIsDrawn)
{
    const quint16 port = startServer();
    ASSERT_NE(port, 0) << file("link.log").toStdString();
    qputenv("ZEMLOR_LINK_PORT", QByteArray::number(port));

    orvex::createForms(1);
    orvex::TMainForm *form = orvex::forms().MainForm;
    form->show();
    // The server sends the project, Orvex loads it and shows its start screen, whose first pass
    // sends the read scheme.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const orvex::TOPDisplay *d = form->CurrentDisplay();
            return d != nullptr && orvex::linkConnected() && !d->ReadSchemePending();
        },
        30000))
        << file("events.log").toStdString() << file("messages.log").toStdString();
    orvex::TOPDisplay *display = form->CurrentDisplay();
    const auto &table = screen_model::OrvexScreenModel().ElementTable;
    int slot = -1;
    for (int s = 0; s < screen_model::kSlotCount && slot < 0; ++s)
        slot = table.Kind[static_cast<size_t>(s)] == screen_model::ekRegister ? s : -1;
    ASSERT_GE(slot, 0);
    orvex::TTntImage *image = display->ElementImage(slot);
    ASSERT_NE(image, nullptr);
    const QImage before = image->Picture().copy();

    // The keypad is modal: its keys are pressed from inside its own event loop.
    orvex::TNumericKeyFrm *keypad = orvex::forms().NumericKeyFrm;
    QTimer typist;
    typist.setInterval(20);
    bool typed = false;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        if (!keypad->isVisible())
            return;
        typist.stop();
        QTest::mouseClick(keypad->Digits[4], Qt::LeftButton);
        QTest::mouseClick(keypad->Digits[2], Qt::LeftButton);
        QTest::mouseClick(keypad->Button8, Qt::LeftButton);
        typed = true;
    });
    typist.start();
    QTimer guard;   // a keypad that never opens or never closes ends the wait
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { keypad->reject(); });
    guard.start(10000);
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(10, 10));
    guard.stop();
    typist.stop();
    ASSERT_TRUE(typed) << "the keypad opened and took the entry";
    // The keypad's own store is not checked here: a broadcast of a read the server made before the
    // write reached the PLC may already have put the old value back. Forget the entry here: from
    // now on only the server's read of the PLC can bring 42 back.
    orvex::wordImage().write(0, kAddress, 0);
    const bool drawn = QTest::qWaitFor(
        [&] { return orvex::wordImage().read(0, kAddress) == 42 && display->Controls()[static_cast<size_t>(slot)].Tag == 42; },
        15000);
    EXPECT_TRUE(drawn) << "server log:\n" << file("link.log").toStdString() << "\nevents:\n" << file("events.log").toStdString();
    EXPECT_NE(image->Picture(), before) << "the element shows the new value";
    EXPECT_FALSE(file("messages.log").contains("range")) << file("messages.log").toStdString();
}

} // namespace
