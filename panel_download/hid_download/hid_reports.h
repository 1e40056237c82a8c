// The output reports Morvane writes to a USB HID panel and the replies it understands, plus the
// pacing and progress arithmetic of a HID download. Plain bytes, no device.
#pragma once

#include "panel_download/tcp_download/panel_messages.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hid_download {

using tcp_download::LocalTime;
using tcp_download::TimeSync;

enum class Command : uint8_t { Start = 0xC0, FileHeader = 0xA0, FileData = 0xA1 };

inline constexpr size_t kReportHeaderSize = 9;      // ID, E9 16, command twice, two parameters, L
inline constexpr size_t kMaxDataPayload = 1016;
inline constexpr size_t kMaxFileNameLength = 250;   // keeps a header's L below 256

// Every report is exactly the device's output report length; nothing when the content does not
// fit into it.
std::optional<std::vector<uint8_t>> hidStartCommand(size_t reportLength, TimeSync sync, const LocalTime &now);
std::optional<std::vector<uint8_t>> hidFileHeader(size_t reportLength, uint8_t index, uint8_t count, uint32_t size,
                                                  std::string_view name);
std::optional<std::vector<uint8_t>> hidFileData(size_t reportLength, std::span<const uint8_t> payload);

// The reply text of an input report: its bytes after the report ID up to the first 0.
std::string replyText(std::span<const uint8_t> report);

enum class PanelMode : uint8_t { None = 0, On = 11, Off = 22 };
PanelMode panelMode(std::string_view reply);

// How long the watchdog and the acknowledgement wait give one file of this size.
struct FilePacing {
    int watchdogSeconds = 30;
    int ackWaitTicks = 240;
};
FilePacing pacingFor(uint64_t size);

// The bar's position and the status of file k of n (1-based): "Send" for the first half of the
// bar, "Update" for the second.
struct FileProgress {
    int position = 0;
    bool sending = true;
    int shown = 0;
    std::string status() const;
};
FileProgress progressFor(int k, int n);

} // namespace hid_download
