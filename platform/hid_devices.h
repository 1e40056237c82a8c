// HID devices as the Windows HID functions showed them, stood in for by Linux hidraw: devices
// from /sys/class/hidraw, reports through /dev/hidraw*.
#pragma once

#include "platform/hid_report_descriptor.h"

#include <QString>

#include <expected>
#include <optional>
#include <span>
#include <vector>

namespace platform {

struct HidError {
    QString message;   // the system's text
    int code = 0;
};

struct HidDeviceInfo {
    QString path;            // /dev/hidrawN
    QString productString;   // the USB product string; empty when the device has none
    ReportLengths lengths;
};

// Every hidraw device, in the order of their numbers. $ZEMLOR_HIDRAW_SYSFS replaces /sys/class/hidraw
// (and its device nodes then lie in the same folder), so that tests can lay out devices.
std::vector<HidDeviceInfo> enumerateHidDevices();

class HidDevice {
public:
    // The system's reason when the node cannot be opened: on Debian /dev/hidraw* belongs to root
    // unless a udev rule gives the desktop user access.
    static std::expected<HidDevice, HidError> open(const HidDeviceInfo &info);
    ~HidDevice();
    HidDevice(HidDevice &&other) noexcept;
    HidDevice &operator=(HidDevice &&) = delete;
    HidDevice(const HidDevice &) = delete;

    // One output report, report ID byte first, as Windows writes it. The error when it failed.
    std::optional<HidError> write(std::span<const uint8_t> report);
    // The next input report with its report ID byte first (0 for devices that use none), or
    // nothing when none is waiting; the error when the device failed or went away.
    std::expected<std::optional<std::vector<uint8_t>>, HidError> readReport();
    // The node at the device's path is gone or is another one than was opened: the panel was
    // unplugged, and maybe plugged in again under the same name. Its handle then only fails.
    bool nodeReplaced() const;
    int descriptor() const { return fd_; }
    const HidDeviceInfo &info() const { return info_; }

private:
    HidDevice(int fd, HidDeviceInfo info) : fd_(fd), info_(std::move(info)) {}
    int fd_ = -1;
    HidDeviceInfo info_;
};

} // namespace platform
