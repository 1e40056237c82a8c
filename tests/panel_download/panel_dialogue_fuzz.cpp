// Whatever a panel sends over TCP: the dialogue reads it through exact reads and serves chunks
// only from what is left of its file.
#include "panel_download/tcp_download/panel_dialogue.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Plays the panel from the fuzz input: reads consume it front to back, and once too little is left
// they fail, as a lost connection would.
class FuzzChannel : public tcp_download::PanelChannel {
public:
    FuzzChannel(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool readExact(std::span<uint8_t> into) override
    {
        // at_ never passes size_, so this subtraction cannot wrap. With 10 bytes and at_ at 8, a
        // 4-byte read fails and consumes nothing.
        if (size_ - at_ < into.size())
            return false;
        std::memcpy(into.data(), data_ + at_, into.size());
        at_ += into.size();
        return true;
    }
    bool write(std::span<const uint8_t> bytes) override
    {
        // Reading every byte lets a memory checker catch a chunk that reaches outside its buffer.
        for (uint8_t b : bytes)
            sum_ += b;
        return true;
    }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
    unsigned sum_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzChannel channel(data, size);
    std::atomic<int> watchdog{0};
    tcp_download::DialogueServices services;
    services.toWindow = [](tcp_download::WindowChange) {};
    services.runtimeImage = [] { return std::vector<uint8_t>(3000, 1); };
    // A fixed time keeps a run repeatable for the same input.
    services.clock = [] { return tcp_download::LocalTime{2026, 1, 1, 0, 0, 0, 4}; };
    // Returns at once, so no input spends time in real waits.
    services.pause = [](std::chrono::milliseconds) { return true; };
    services.watchdogSeconds = &watchdog;
    tcp_download::DownloadChoices choices;
    choices.fileName = "Taverlin.vn6";
    choices.autoDownload = true;
    tcp_download::PanelDialogue dialogue(channel, services, choices, std::vector<uint8_t>(1000, 2));
    dialogue.Execute();
    return 0;
}
