// An operator's write the whole way round: a panel-mode Orvex (its real main window and link
// receiver, in this process on the offscreen platform) sends a register write through a real
// Merlo_Server process to a Modbus RTU device (pymodbus behind a pseudo-terminal line paced at
// 115200 baud, as a real line passes bytes), the server's next poll reads the value back and
// broadcasts it, and the time ends when both the device holds the value and the element that
// shows the register has painted it. Merlo_Server's image takes a write as soon as it is queued,
// so a broadcast may carry the value before the device has it: the element's paint alone would
// end the time early. Both times are counters of their own, and so is how often the paint came
// first. The device stamps each write it carries out with the monotonic clock, the clock the
// times here are taken with. Orvex's own image is left as it was, so only the value the server
// broadcasts can be drawn. The writes come at varying
// points of the poll cycle, as an operator's do: a pause of 0 to 40 ms lies between a paint and
// the next write, not timed. For scale the run also gives one poll of the link: the mean time
// between two of its broadcasts reaching Orvex while nothing changes.
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/element_image.h"
#include "shell/link_frames/frame_builder.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/send_path.h"
#include "shell/registers/register_images.h"
#include "tests/plc_driver/modbus_peers.h"
#include "tests/support/own_home.h"
#include "tests/support/paced_line.h"
#include "tests/support/process_readings.h"
#include "tests/support/project_builder/package.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace pb = project_builder;
using Clock = std::chrono::steady_clock;

constexpr uint16_t kAddress = 100;
constexpr int kWrites = 80;

// One screen with ten numeric elements, one read block of ten registers, the first of them the
// one written; link 1 is Modbus RTU master at 115200 baud, 8 data bits, reply time-out 100 ms.
pb::ProjectPackage project()
{
    pb::ProjectPackage p;
    p.project.startScreen = 1;
    p.project.header.screenModel = 5;
    p.project.header.link1 = {.stationId = 1, .baudIndex = 7, .timeout = 10, .dataBits = 2, .protocol = 14};
    pb::Screen screen{.number = 1};
    for (uint16_t i = 0; i < 10; ++i) {
        screen.elements.push_back(pb::RegisterElement{
            .head = {.left = 40, .top = static_cast<uint16_t>(40 + 40 * i), .width = 120, .height = 32, .background = 0xFFFFFF},
            .address = static_cast<uint16_t>(kAddress + i), .areaFormat = 0x00, .options = 0x01, .maximum = 9999,
            .minimum = 0, .digits = 4, .decimals = 0});
    }
    p.project.screens = {screen};
    return p;
}

// Runs the event loop until the condition holds or the time is up, looking at least every 0.2 ms:
// some conditions change on the receiver's thread without an event.
template <class Condition>
bool spinUntil(Condition condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The device, the server and Orvex, each with the machine root of the run.
class Road {
public:
    ~Road()
    {
        orvex::destroyForms();
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(10000)) {
                server_.kill();
                server_.waitForFinished(5000);
            }
        }
    }

    // What failed, or empty.
    std::string open()
    {
        if (const auto why = modbus_peers::missingPeer())
            return why->toStdString();
        if (!dir_.isValid() || !line_.ok())
            return "no pseudo-terminal line";
        const auto ready = device_.start(QString::fromLatin1(modbus_peers::kPython),
                                         {modbus_peers::peerScript("modbus_device.py"), "rtu",
                                          QString::fromStdString(line_.deviceDevice()), "1"});
        if (ready != QStringLiteral("ready"))
            return "the Modbus device did not start: " + device_.errors().toStdString();
        root_ = QDir(dir_.path()).canonicalPath();
        QDir().mkpath(root_ + "/registry/HKEY_LOCAL_MACHINE/Software");
        QFile registry(root_ + "/registry/HKEY_LOCAL_MACHINE/Software/Zemlor.ini");
        if (!registry.open(QIODevice::WriteOnly) || registry.write("[Values]\nFlag=1\nChinese=0\n") <= 0)
            return "no registry";
        registry.close();
        for (const char *folder : {"/drive_c", "/dosdevices", "/home", "/config"})
            QDir().mkpath(root_ + folder);
        if (!pb::WriteArchive((root_ + "/drive_c/Taverlin.vn6").toStdString(), pb::Members(project())).empty())
            return "the project archive was not written";
        if (!QFile::link(QString::fromStdString(line_.masterDevice()), root_ + "/dosdevices/com1"))
            return "no COM1";
        qputenv("ZEMLOR_ROOT", root_.toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", (root_ + "/messages.log").toUtf8());
        qputenv("ZEMLOR_EVENT_LOG", (root_ + "/events.log").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root_ + "/config").toUtf8());
        // Orvex finds no Merlo_Server of its own to start: the run's is already listening.
        qputenv("ZEMLOR_PROGRAM_FOLDER", (root_ + "/no-programs").toUtf8());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZEMLOR_MESSAGE_LOG", root_ + "/server-messages.log");
        env.insert("ZEMLOR_LINK_LOG", root_ + "/link.log");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start(QStringLiteral(ZEMLOR_BIN_DIR "/Merlo_Server"), {"--port", "0"});
        quint16 port = 0;
        if (!server_.waitForStarted(10000)
            || !spinUntil([&] { return (port = testing_support::openedPort(root_ + "/link.log")) != 0; }, 15000))
            return "Merlo_Server did not listen";
        qputenv("ZEMLOR_LINK_PORT", QByteArray::number(port));

        orvex::createForms(1);
        form_ = orvex::forms().MainForm;
        form_->show();
        if (!spinUntil(
                [&] {
                    const orvex::TOPDisplay *d = form_->CurrentDisplay();
                    return d != nullptr && orvex::linkConnected() && !d->ReadSchemePending();
                },
                30000))
            return "Orvex showed no connected screen";
        display_ = form_->CurrentDisplay();
        const auto &table = screen_model::OrvexScreenModel().ElementTable;
        for (int s = 0; s < screen_model::kSlotCount && slot_ < 0; ++s) {
            if (table.Kind[static_cast<size_t>(s)] == screen_model::ekRegister && table.Address[static_cast<size_t>(s)] == kAddress)
                slot_ = s;
        }
        image_ = slot_ >= 0 ? display_->ElementImage(slot_) : nullptr;
        if (image_ == nullptr)
            return "the element has no image";
        // The device's first reply is drawn before the writes begin.
        if (!spinUntil([&] { return shown() == 0; }, 15000))
            return "the device's register was not drawn";
        return {};
    }

    // The mean time between two broadcasts of the block reaching Orvex, in seconds; 0 when they
    // stopped.
    double poll()
    {
        Clock::time_point first{};
        constexpr int kPolls = 20;
        for (int n = 0; n <= kPolls; ++n) {
            orvex::setLastBlockEnd(-1);
            if (!spinUntil([] { return orvex::lastBlockEnd() == kAddress + 10; }, 5000))
                return 0;
            if (n == 0)
                first = Clock::now();
        }
        return std::chrono::duration<double>(Clock::now() - first).count() / kPolls;
    }

    int shown() const { return display_->Controls()[static_cast<size_t>(slot_)].Tag; }
    orvex::TTntImage *image() const { return image_; }
    QString deviceValue() { return device_.ask(QStringLiteral("get hr 1 %1 1").arg(kAddress)); }
    // When the device carried out the first write of the value; nothing before it has.
    std::optional<Clock::time_point> deviceWrote(int value)
    {
        const QString answer = device_.ask(QStringLiteral("written 1 %1 %2").arg(kAddress).arg(value));
        if (!answer.startsWith(QStringLiteral("at ")))
            return std::nullopt;
        bool ok = false;
        const qlonglong ns = answer.mid(3).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns)));
    }

private:
    QTemporaryDir dir_;
    QString root_;
    test_support::PacedLine line_{115200};
    modbus_peers::Child device_;
    QProcess server_;
    orvex::TMainForm *form_ = nullptr;
    orvex::TOPDisplay *display_ = nullptr;
    int slot_ = -1;
    orvex::TTntImage *image_ = nullptr;
};

// Ends a wait when the element paints while it holds the awaited value.
class PaintWatch : public QObject {
public:
    PaintWatch(const Road &road, QEventLoop &loop) : road_(road), loop_(loop) { road.image()->installEventFilter(this); }
    ~PaintWatch() override { road_.image()->removeEventFilter(this); }

    void await(int value)
    {
        value_ = value;
        painted_.reset();
    }
    std::optional<Clock::time_point> painted() const { return painted_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted_ && road_.shown() == value_) {
            painted_ = Clock::now();
            loop_.quit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const Road &road_;
    QEventLoop &loop_;
    int value_ = -1;
    std::optional<Clock::time_point> painted_;
};

void BM_WriteUntilTheDeviceHoldsItAndOrvexPaintsIt(benchmark::State &state)
{
    Road road;
    if (const std::string failed = road.open(); !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    const double poll = road.poll();
    QEventLoop loop;
    PaintWatch watch(road, loop);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);

    std::vector<double> trips;
    std::vector<double> painted;
    std::vector<double> held;
    int paintedFirst = 0;
    int value = 1000;
    unsigned pause = 12345;
    for (auto _ : state) {
        // The next write at another point of the poll cycle (a small linear congruential walk).
        pause = pause * 1103515245u + 12345u;
        const int pauseMs = static_cast<int>((pause >> 16) % 41);
        const auto resume = Clock::now() + std::chrono::milliseconds(pauseMs);
        spinUntil([&] { return Clock::now() >= resume; }, pauseMs + 1000);

        ++value;
        watch.await(value);
        const auto frame = link_frames::encode(link_frames::MsgRegisterBlock{0, kAddress, {static_cast<uint16_t>(value)}});
        const auto start = Clock::now();
        orvex::SendFrame(*frame);
        guard.start(10000);
        loop.exec();
        guard.stop();
        if (!watch.painted()) {
            const std::string why = "value " + std::to_string(value) + " was not painted; the device holds "
                                    + road.deviceValue().toStdString() + ", the element shows " + std::to_string(road.shown());
            state.SkipWithError(why.c_str());
            return;
        }
        std::optional<Clock::time_point> wrote;
        if (!spinUntil([&] { return (wrote = road.deviceWrote(value)).has_value(); }, 10000)) {
            const std::string why = "value " + std::to_string(value) + " was painted but never reached the device";
            state.SkipWithError(why.c_str());
            return;
        }
        const double paint = std::chrono::duration<double>(*watch.painted() - start).count();
        const double hold = std::chrono::duration<double>(*wrote - start).count();
        painted.push_back(paint);
        held.push_back(hold);
        paintedFirst += paint < hold ? 1 : 0;
        trips.push_back(std::max(paint, hold));
        state.SetIterationTime(trips.back());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return 1000 * v[v.size() / 2];
    };
    const auto most = [](const std::vector<double> &v) { return 1000 * *std::max_element(v.begin(), v.end()); };
    state.counters["median_ms"] = median(trips);
    state.counters["max_ms"] = most(trips);
    state.counters["min_ms"] = 1000 * *std::min_element(trips.begin(), trips.end());
    state.counters["painted_median_ms"] = median(painted);
    state.counters["painted_max_ms"] = most(painted);
    state.counters["device_median_ms"] = median(held);
    state.counters["device_max_ms"] = most(held);
    state.counters["painted_before_device"] = paintedFirst;
    state.counters["poll_ms"] = 1000 * poll;
}
BENCHMARK(BM_WriteUntilTheDeviceHoldsItAndOrvexPaintsIt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kWrites);

} // namespace

int main(int argc, char **argv)
{
    const test_support::OwnHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The speech engine plays no part in a write.
    if (qEnvironmentVariableIsEmpty("ZEMLOR_SPEECH_ENGINE"))
        qputenv("ZEMLOR_SPEECH_ENGINE", "none");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
