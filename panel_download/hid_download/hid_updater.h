// The whole download to a USB HID panel: ask its mode, unpack the project into the staging
// folder, adjust the files for the mode and send each file as a header and data reports. It runs
// on the main thread; at every wait it is suspended and the window's own loop handles its events,
// which is how replies arrive, and resumes it.
#pragma once

#include "panel_download/hid_download/download_task.h"
#include "panel_download/hid_download/hid_reports.h"
#include "platform/hid_devices.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <functional>

namespace hid_download {

// The selected panel.
class HidLink {
public:
    virtual ~HidLink() = default;
    virtual size_t outputReportLength() const = 0;
    virtual std::optional<platform::HidError> write(std::span<const uint8_t> report) = 0;
};

// The download's waits.
enum class Wait {
    Step,    // 10 ms, then until the next reply, or an eighth of a second without one
    Event,   // one window event
    Sleep,   // the duration
};

// The windows' side: the main window's status, bar, indicator and timers, the HID log and the
// event loop.
class HidWindow {
public:
    virtual ~HidWindow() = default;
    virtual void status(const QString &text) = 0;            // repainted
    virtual void setProgress(int maximum, int position) = 0;
    virtual void setPosition(int position) = 0;
    virtual void addLogLine(const QString &line) = 0;
    virtual void appendToLog(const QString &text) = 0;       // to the end of the log's text
    virtual void clearLog() = 0;
    // True when the window has waited on the spot; else it resumes the download from its event
    // loop once the wait is over, and never while another wait of it is pending.
    virtual bool wait(Wait kind, std::chrono::milliseconds duration, std::coroutine_handle<> download) = 0;
    virtual void toggleActivity() = 0;
    virtual void resetActivity() = 0;
    virtual void enableDownload() = 0;
    virtual void startCloseTimer() = 0;
    virtual void warning(const QString &caption, const QString &text) = 0;
    // The archive progress window while the project unpacks: total and done bytes; shown from
    // the first call, closed with done == total. False aborts the unpacking.
    virtual bool unpackProgress(uint64_t total, uint64_t done) = 0;
};

// What the download shares with the windows and the watchdog.
struct HidShared {
    std::atomic<int> *watchdogSeconds = nullptr;
    bool *downloadAborted = nullptr;
    bool HidReplyReceived = false;
    std::string HidReplyText;
};

struct HidDownloadSetup {
    TimeSync timeSync = TimeSync::No;
    bool autoDownload = false;
    bool chinese = true;
    QString archive;          // native path of the project archive
    QString stagingFolder;    // native, no trailing separator
    QString machineRoot;      // the folder clean-up stays inside it
    std::function<LocalTime()> clock;
};

// The product string that marks a panel.
inline constexpr auto kPanelProductString = "VELNO_HMI_";

// The first device, in enumeration order, whose product string is exactly the panel's.
std::optional<size_t> findPanel(const std::vector<platform::HidDeviceInfo> &devices);

// The order the panel takes the files in: by name without regard to case, the same under every
// desktop locale; names that differ only in case (possible here, not on the panel's side) keep
// a fixed order among themselves.
void sortForPanel(QStringList &names);

// Mode OFF leaves these out, matched without regard to case as the archive's members are.
bool leftOutInModeOff(const QString &name);

// Steps of the wait for the panel's mode.
inline constexpr int kModeWaitSteps = 3001;

class HidUpdater {
public:
    HidUpdater(HidLink &link, HidWindow &window, HidShared &shared, HidDownloadSetup setup);

    // The download; true when every file went out.
    Task<bool> HMI_N329xx_Updating();
    // One file of the staging folder as its header and data reports; true when it was read.
    Task<bool> Write_File(QString folder, QString name, uint8_t index, uint8_t count);
    // A download given up on half-way (the program ends): nothing of the project stays behind.
    void clearStaging();

    int AckWaitTicks = 0;

private:
    struct Pause {
        HidWindow &window;
        Wait kind;
        std::chrono::milliseconds duration;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> download) { return !window.wait(kind, duration, download); }
        void await_resume() const noexcept {}
    };
    Pause pause(Wait kind, std::chrono::milliseconds duration = std::chrono::milliseconds(0)) { return {window_, kind, duration}; }

    Task<PanelMode> waitForMode();
    Task<bool> stageProject(PanelMode mode);
    Task<bool> sendFiles(QStringList files);
    void writeReport(const std::optional<std::vector<uint8_t>> &report);

    HidLink &link_;
    HidWindow &window_;
    HidShared &shared_;
    HidDownloadSetup setup_;
    std::vector<uint8_t> SendStream;
    size_t BytesSent = 0;
};

} // namespace hid_download
