// Morvane's TCP download of a 1 MiB project in 512-byte chunks through its main window, whose
// progress bar moves as the chunks go, from the panel's file request to its last chunk. The
// reference, in the same iteration: the same download from a reader whose window changes go
// nowhere. Both against a fake panel on loopback.
#include "bench/support/paired_timing.h"
#include "panel_download/main_window.h"
#include "panel_download/download_window/morvane_settings.h"
#include "panel_download/tcp_download/tcp_reader.h"
#include "platform/registry.h"
#include "tests/panel_download/fake_panel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace panel_testing;
using Clock = std::chrono::steady_clock;

constexpr size_t kArchiveBytes = 1 << 20;
constexpr uint16_t kChunk = 512;

Bytes archiveBytes()
{
    Bytes bytes(kArchiveBytes);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 13);
    return bytes;
}

// The panel's side from Morvane's hello to the last chunk; the seconds from the file request to
// the last chunk, or a negative number when the dialogue failed.
double playPanel(FakePanel &panel, bool reportSuccess)
{
    if (!panel.accept() || !panel.read(4) || !panel.sendWords({0x9797, 580, 580 ^ 0x9797}) || !panel.read(6))
        return -1;
    const auto start = Clock::now();
    if (!panel.sendWords({0x9B9B, 0x9B9B}) || !panel.readLine())
        return -1;
    for (size_t sent = 0; sent < kArchiveBytes; sent += kChunk)
        if (!panel.sendWords({0, kChunk}) || !panel.read(kChunk))
            return -1;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (reportSuccess && !panel.sendWords({0x9999, 100, 100 ^ 0x9999}))
        return -1;
    return seconds;
}

// Through the window: the Download command against the panel, the window's loop running.
double throughTheWindow(morvane::TMainForm &form)
{
    FakePanel panel;
    form.findChild<QLineEdit *>(QStringLiteral("TCPPort1"))->setText(QString::number(panel.port()));
    std::atomic<double> seconds{-1};
    std::atomic<bool> done{false};
    std::thread panelSide([&] {
        seconds = playPanel(panel, true);
        done = true;
    });
    form.BitBtn1Click();
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!(done && form.downloadEnabled()) && Clock::now() < deadline)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    panelSide.join();
    return seconds;
}

// The same reader with no window.
double withoutAWindow(const Bytes &archive)
{
    FakePanel panel;
    std::atomic<int> watchdog{20};
    tcp_download::ReaderSetup setup;
    setup.services.toWindow = [](tcp_download::WindowChange) {};
    setup.services.runtimeImage = [] { return Bytes(); };
    setup.services.clock = morvane::localTimeNow;
    setup.services.watchdogSeconds = &watchdog;
    setup.choices.fileName = "Taverlin.vn6";
    setup.choices.progressMaximum = static_cast<int64_t>(archive.size());
    setup.sendStream = archive;
    auto socket = link_client::LinkSocket::connectTo("127.0.0.1", panel.port(), std::chrono::seconds(5));
    if (!socket)
        return -1;
    tcp_download::TTCPthread reader(std::move(setup));
    reader.AttachClient(*socket);
    reader.Resume();
    const auto hello = tcp_download::msgHello();
    if (!(*socket)->write(hello))
        return -1;
    const double seconds = playPanel(panel, false);
    (*socket)->shutdown();
    return seconds;
}

void BM_DownloadThroughTheWindowAgainstNoWindow(benchmark::State &state)
{
    QTemporaryDir root;
    qputenv("ZEMLOR_ROOT", root.path().toUtf8());
    qputenv("ZEMLOR_MESSAGE_LOG", (root.path() + "/messages.log").toUtf8());
    QDir().mkpath(root.path() + "/empty");
    // No adapter or HID panel of this machine takes part.
    qputenv("ZEMLOR_NET_SYSFS", (root.path() + "/empty").toUtf8());
    qputenv("ZEMLOR_HIDRAW_SYSFS", (root.path() + "/empty").toUtf8());
    const Bytes archive = archiveBytes();
    QDir().mkpath(root.path() + "/drive_c");
    QFile file(root.path() + "/drive_c/Taverlin.vn6");
    if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char *>(archive.data()), kArchiveBytes) != kArchiveBytes) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    file.close();
    const QString key = platform::registryKeyFile(platform::Hive::LocalMachine, QString::fromLatin1(morvane::kSettingsKey));
    QDir().mkpath(QFileInfo(key).path());
    QFile settings(key);
    if (!settings.open(QIODevice::WriteOnly)
        || settings.write("[Values]\nIP=127.0.0.1\nLinkMode=1\nRUN_Updating=NO\nFileName=C:\\Taverlin.vn6\nTCPPort0=0\n"
                          "TCPPort1=1\nEnglishE1=1\n") < 0) {
        state.SkipWithError("cannot write the settings");
        return;
    }
    settings.close();
    morvane::TMainForm form;
    form.show();
    form.timer(5)->stop();
    bench_support::PairedTiming timing("window", "no_window");
    for (auto _ : state) {
        const double ours = throughTheWindow(form);
        const double reference = withoutAWindow(archive);
        if (ours < 0 || reference < 0) {
            state.SkipWithError("the download failed");
            return;
        }
        timing.add(state, ours, reference);
    }
    timing.report(state);
}

} // namespace

BENCHMARK(BM_DownloadThroughTheWindowAgainstNoWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
