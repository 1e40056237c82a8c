// The messages between Morvane and a panel's runtime over TCP: little-endian 16-bit words. The tag
// words read the same in either byte order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace tcp_download {

namespace tag {
inline constexpr uint16_t Hello = 0x9696;
inline constexpr uint16_t Version = 0x9797;
inline constexpr uint16_t DownloadStart = 0x9898;
inline constexpr uint16_t Progress = 0x9999;
inline constexpr uint16_t FileRequest = 0x9B9B;
} // namespace tag

// Runtimes from this version on take a project directly; from kOldestUpgradable they first get a
// new runtime; older ones can only be upgraded from a USB disk. 502 stands for V5.02.
inline constexpr uint16_t kCurrentRuntime = 575;
inline constexpr uint16_t kOldestUpgradable = 502;

// The PC's local clock as the panels want it.
struct LocalTime {
    int year = 0;     // full year, 2026
    int month = 0;    // 1..12
    int day = 0;      // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;  // 0 Sunday .. 6 Saturday
};

enum class TimeSync : uint8_t { No, Yes };

std::array<uint8_t, 4> msgHello();

// The short form (6 bytes) without the clock, the time form (18 bytes) with it; the last word is
// the XOR of every word before it.
std::array<uint8_t, 6> msgDownloadStartShort();
std::array<uint8_t, 18> msgDownloadStartTimed(const LocalTime &now);

// The value of a version or progress message after its tag: the word, when the check word is the
// value XOR the tag; nothing when it is not or the body is not 4 bytes.
std::optional<uint16_t> checkedValue(uint16_t messageTag, std::span<const uint8_t> body);

enum class VersionGate : uint8_t { Current, UpgradeRuntime, TooOld };
VersionGate versionGate(uint16_t version);

} // namespace tcp_download
