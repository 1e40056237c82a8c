// The report lengths a HID device declares in its report descriptor, as Windows reports them in
// the device's capabilities: the longest report of a kind plus its report ID byte.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

namespace platform {

// The kernel never hands over more than this.
inline constexpr size_t kMaxReportDescriptorSize = 4096;

struct ReportLengths {
    size_t input = 0;    // 0 when the device declares no such report
    size_t output = 0;
    bool usesReportIds = false;
    bool operator==(const ReportLengths &) const = default;
};

struct DescriptorError {
    size_t offset = 0;
    std::string_view what;
};

std::expected<ReportLengths, DescriptorError> reportLengths(std::span<const uint8_t> descriptor);

} // namespace platform
