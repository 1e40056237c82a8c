/*
 * Builds the fixed-length output reports for a USB HID panel, interprets its text replies, and
 * turns file sizes and counts into waiting times and progress figures. The three builders check
 * their own limits and then share one routine that lays out the header and the padding. Content
 * that does not fit gives an empty optional and is never cut short. Nothing here keeps state, so
 * the order of start, header and data reports is up to the caller.
 */
#include "panel_download/hid_download/hid_reports.h"

#include <algorithm>

namespace hid_download {

namespace {

std::optional<std::vector<uint8_t>> report(size_t reportLength, Command command, uint8_t first, uint8_t second,
                                           std::span<const uint8_t> payload, size_t trailingZeros = 0)
{
    // L has 16 bits, hence the first limit. The trailing zeros count towards the fit but not
    // towards L. A report of 1025 bytes has room for exactly 1016 payload bytes after the 9 of the
    // header.
    if (payload.size() > 0xFFFF || reportLength < kReportHeaderSize + payload.size() + trailingZeros)
        return std::nullopt;
    // The bytes after the payload mean nothing to the panel and go out as zeros.
    std::vector<uint8_t> bytes(reportLength, 0);
    bytes[1] = 0xE9;
    bytes[2] = 0x16;
    bytes[3] = bytes[4] = static_cast<uint8_t>(command);
    bytes[5] = first;
    bytes[6] = second;
    // Low byte first: a payload of 1016 bytes, 0x03F8, goes out as F8 03.
    bytes[7] = static_cast<uint8_t>(payload.size() & 0xFF);
    bytes[8] = static_cast<uint8_t>(payload.size() >> 8);
    std::ranges::copy(payload, bytes.begin() + kReportHeaderSize);
    return bytes;
}

uint8_t byte(int value) { return static_cast<uint8_t>(value); }

} // namespace

std::optional<std::vector<uint8_t>> hidStartCommand(size_t reportLength, TimeSync sync, const LocalTime &now)
{
    // Without time sync all nine bytes stay 0; with it the first is 1. The year goes low byte
    // first, so 2024 becomes E8 07.
    std::vector<uint8_t> payload(9, 0);
    if (sync == TimeSync::Yes) {
        payload = {1, byte(now.hour), byte(now.minute), byte(now.second), byte(now.year & 0xFF), byte(now.year >> 8),
                   byte(now.month), byte(now.day), byte(now.weekday)};
    }
    return report(reportLength, Command::Start, 0x3F, 0x3F, payload);
}

std::optional<std::vector<uint8_t>> hidFileHeader(size_t reportLength, uint8_t index, uint8_t count, uint32_t size,
                                                  std::string_view name)
{
    if (name.empty() || name.size() > kMaxFileNameLength)
        return std::nullopt;
    // Four size bytes, low byte first, and one for the name's length: "a.bmp" gives L = 10 and
    // needs a report of at least 20 bytes.
    std::vector<uint8_t> payload = {byte(static_cast<int>(size & 0xFF)), byte(static_cast<int>((size >> 8) & 0xFF)),
                                    byte(static_cast<int>((size >> 16) & 0xFF)), byte(static_cast<int>(size >> 24)),
                                    byte(static_cast<int>(name.size()))};
    payload.insert(payload.end(), name.begin(), name.end());
    // One 0 byte follows the name, outside L.
    return report(reportLength, Command::FileHeader, index, count, payload, 1);
}

std::optional<std::vector<uint8_t>> hidFileData(size_t reportLength, std::span<const uint8_t> payload)
{
    if (payload.size() > kMaxDataPayload)
        return std::nullopt;
    return report(reportLength, Command::FileData, 0, 0, payload);
}

std::string replyText(std::span<const uint8_t> report)
{
    // An empty span has no report ID to step over, and subspan(1) on it would be undefined.
    if (report.empty())
        return {};
    const auto body = report.subspan(1);
    const auto end = std::ranges::find(body, uint8_t{0});
    return std::string(body.begin(), end);
}

PanelMode panelMode(std::string_view reply)
{
    if (reply == "_Initialize__ON_")
        return PanelMode::On;
    if (reply == "_Initialize_OFF_")
        return PanelMode::Off;
    return PanelMode::None;
}

FilePacing pacingFor(uint64_t size)
{
    // The division drops the remainder, so the time grows by 2 for each full 15000 bytes: 224999
    // bytes give 28, raised to 30, and 300000 bytes give 40 seconds and 320 ticks.
    const uint64_t seconds = std::max<uint64_t>(30, 2 * (size / 15000));
    // A file of many megabytes would wrap the counts; no panel file comes near this.
    const int capped = static_cast<int>(std::min<uint64_t>(seconds, 1'000'000));
    return {capped, 8 * capped};
}

FileProgress progressFor(int k, int n)
{
    // p runs up to 200, so the bar fills twice. With 4 files, file 1 gives p = 50 and "Send: 50
    // %", file 3 gives 150 and "Update: 49 %", and file 4 gives 200 and "Update: 99 %".
    const int p = n > 0 ? 2 * ((k * 100) / n) : 0;
    FileProgress progress;
    progress.position = p % 101;
    progress.sending = p <= 100;
    progress.shown = progress.sending ? p % 100 : p % 101;
    return progress;
}

std::string FileProgress::status() const
{
    return (sending ? " Send: " : " Update: ") + std::to_string(shown) + " %";
}

} // namespace hid_download
