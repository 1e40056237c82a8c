// The panel's side of a TCP download as Morvane answers it: the version gates, the download start,
// the file transfer and the progress reports. No sockets and no windows: it reads and writes a
// channel and hands every window change to a callback.
#pragma once

#include "panel_download/tcp_download/panel_messages.h"
#include "panel_download/tcp_download/window_changes.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tcp_download {

// Blocking reads of exactly the given number of bytes; false once the connection is over.
class PanelChannel {
public:
    virtual ~PanelChannel() = default;
    virtual bool readExact(std::span<uint8_t> into) = 0;
    virtual bool write(std::span<const uint8_t> bytes) = 0;
};

// What the main window decided when the download started; the reader never asks a control.
struct DownloadChoices {
    TimeSync timeSync = TimeSync::No;
    bool autoDownload = false;            // close the program after success
    Language language = Language::Chinese;
    std::string fileName;                 // the archive's name without its folder, as sent
    int64_t progressMaximum = 100;        // what the Download command gave the bar
};

// Why no runtime image can go to a panel that needs one.
enum class RuntimeImageProblem : uint8_t {
    Missing,       // no image file at all: the program carries no runtime of its own
    Unreadable,    // the file is there but cannot be read whole
    Implausible,   // too small or too large to be a panel runtime
};

using RuntimeImage = std::expected<std::vector<uint8_t>, RuntimeImageProblem>;

struct DialogueServices {
    std::function<void(WindowChange)> toWindow;
    // The runtime image, loaded only when a panel needs it.
    std::function<RuntimeImage()> runtimeImage;
    std::function<LocalTime()> clock;
    // Waits on the reader's thread; false when the reader is being stopped meanwhile.
    std::function<bool(std::chrono::milliseconds)> pause;
    // The watchdog's countdown, shared with the main thread.
    std::atomic<int> *watchdogSeconds = nullptr;
};

// Every wait of the reader gets this many seconds from the watchdog.
inline constexpr int kReadWatchdogSeconds = 20;
// The runtime image goes out under this name, whatever file it came from.
inline constexpr std::string_view kRuntimeImageName = "Quenor.BIN";

class PanelDialogue {
public:
    PanelDialogue(PanelChannel &channel, DialogueServices services, DownloadChoices choices,
                  std::vector<uint8_t> sendStream);

    // Handles messages until a read or write fails or the reader is stopped.
    void Execute();
    // Reads one tag and handles its message; false once the dialogue is over.
    bool step();

    bool runtimeUpgrade() const { return RuntimeUpgrade; }

private:
    bool handleVersion();
    void refuseUpgrade(RuntimeImageProblem problem);
    bool handleProgress();
    bool handleFileRequest();
    bool SendTimeSync();
    bool SendFile();
    bool announce();
    bool sendChunks();
    void progressSucceeded();

    bool readWord(uint16_t &word);
    bool readBody(std::span<uint8_t> body);
    void armWatchdog();
    void show(std::string_view chinese, std::string_view english);
    void toWindow(WindowChange change);
    void setProgress(int64_t maximum, int64_t position);
    void setPosition(int64_t position);

    PanelChannel &channel_;
    DialogueServices services_;
    DownloadChoices choices_;
    std::vector<uint8_t> SendStream;
    size_t position_ = 0;                 // SendStream's read position
    bool RuntimeUpgrade = false;
    // Loaded when the version asks for an upgrade; empty when it was refused.
    std::optional<std::vector<uint8_t>> upgradeImage_;
    int64_t BytesSent = 0;
    bool TransferDone = false;
    int64_t progressMaximum_ = 100;       // what the bar was last given, as the bar clamps to it
    int64_t progressPosition_ = 0;
};

} // namespace tcp_download
