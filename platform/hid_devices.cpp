/*
 * Lists the hidraw nodes that sysfs shows and exchanges reports with an opened one through
 * non-blocking calls. enumerateHidDevices fills a HidDeviceInfo from the product string and the
 * report descriptor; HidDevice keeps a copy of it, whose usesReportIds decides how readReport lays
 * out its bytes and whose path nodeReplaced looks up again. A HidDevice owns its file descriptor
 * and can be moved but not copied.
 */
#include "platform/hid_devices.h"

#include "platform/device_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A USB product string descriptor holds at most 126 characters.
constexpr qint64 kMaxProductBytes = 512;
// Above any report a hidraw device can send.
constexpr size_t kMaxInputReport = 16384;

QString sysfsRoot()
{
    const QString root = qEnvironmentVariable("ZEMLOR_HIDRAW_SYSFS");
    return root.isEmpty() ? QStringLiteral("/sys/class/hidraw") : root;
}

// The nodes have a variable of their own: replacing the sysfs folder alone leaves them in /dev.
QString deviceFolder()
{
    const QString folder = qEnvironmentVariable("ZEMLOR_HIDRAW_DEV");
    return folder.isEmpty() ? QStringLiteral("/dev") : folder;
}

QByteArray readBounded(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(limit);
}

// The product string belongs to the USB device, a few levels above the HID device.
QString productString(const QString &hidDevice)
{
    // The path is resolved first because it leads through symbolic links: going up must follow the
    // real device tree, not the class folder.
    QDir dir(QFileInfo(hidDevice).canonicalFilePath());
    // Looks in the HID device's own folder and up to three above it; the nearest product file
    // wins.
    for (int level = 0; level < 4 && !dir.isRoot(); ++level) {
        if (QFile::exists(dir.filePath(QStringLiteral("product"))))
            return deviceText(QString::fromUtf8(readBounded(dir.filePath(QStringLiteral("product")), kMaxProductBytes)));
        if (!dir.cdUp())
            break;
    }
    return {};
}

// Cuts off "hidraw" to sort by number: hidraw10 comes after hidraw9, where text order would put it
// before hidraw2.
int hidrawNumber(const QString &name) { return name.mid(6).toInt(); }

} // namespace

std::vector<HidDeviceInfo> enumerateHidDevices()
{
    QStringList names = QDir(sysfsRoot()).entryList({QStringLiteral("hidraw*")}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    std::ranges::sort(names, [](const QString &a, const QString &b) { return hidrawNumber(a) < hidrawNumber(b); });
    std::vector<HidDeviceInfo> devices;
    for (const QString &name : names) {
        const QString device = sysfsRoot() + QLatin1Char('/') + name + QStringLiteral("/device");
        HidDeviceInfo info;
        info.path = deviceFolder() + QLatin1Char('/') + name;
        info.productString = productString(device);
        const QByteArray descriptor = readBounded(device + QStringLiteral("/report_descriptor"),
                                                  static_cast<qint64>(kMaxReportDescriptorSize));
        const auto bytes = std::span(reinterpret_cast<const uint8_t *>(descriptor.constData()), static_cast<size_t>(descriptor.size()));
        // A descriptor that cannot be parsed leaves the lengths at 0; the device is listed all the
        // same.
        if (const auto lengths = reportLengths(bytes))
            info.lengths = *lengths;
        devices.push_back(std::move(info));
    }
    return devices;
}

std::expected<HidDevice, HidError> HidDevice::open(const HidDeviceInfo &info)
{
    const QByteArray path = QFile::encodeName(info.path);
    // O_NONBLOCK is what lets readReport come back with nothing while no report waits.
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(HidError{QString::fromLocal8Bit(std::strerror(errno)), errno});
    return HidDevice(fd, info);
}

bool HidDevice::nodeReplaced() const
{
    // fstat answers for the node held open, stat for whatever bears the name now. If either fails,
    // the node counts as replaced.
    struct stat held {};
    struct stat now {};
    if (::fstat(fd_, &held) != 0 || ::stat(QFile::encodeName(info_.path).constData(), &now) != 0)
        return true;
    return held.st_dev != now.st_dev || held.st_ino != now.st_ino || held.st_rdev != now.st_rdev;
}

HidDevice::~HidDevice()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
HidDevice::HidDevice(HidDevice &&other) noexcept : fd_(std::exchange(other.fd_, -1)), info_(std::move(other.info_)) {}

std::optional<HidError> HidDevice::write(std::span<const uint8_t> report)
{
    // hidraw takes the report ID byte first too, and drops it for devices that use none.
    ssize_t written = 0;
    do {
        written = ::write(fd_, report.data(), report.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0)
        return HidError{QString::fromLocal8Bit(std::strerror(errno)), errno};
    // The rest is not sent by a second write, since hidraw takes each write as a report of its
    // own.
    if (static_cast<size_t>(written) != report.size())
        return HidError{QStringLiteral("short write"), EIO};
    return std::nullopt;
}

std::expected<std::optional<std::vector<uint8_t>>, HidError> HidDevice::readReport()
{
    // Without report IDs hidraw delivers the bare data, so reading starts at index 1 and the zero
    // already in byte 0 serves as the ID: 8 bytes read become a report of 9. With IDs the first
    // byte read is the ID and 8 stay 8.
    std::vector<uint8_t> report(kMaxInputReport + 1);
    const size_t skip = info_.lengths.usesReportIds ? 0 : 1;
    ssize_t got = 0;
    do {
        got = ::read(fd_, report.data() + skip, kMaxInputReport);
    } while (got < 0 && errno == EINTR);
    // Tested ahead of the general error: an empty queue is the normal case of a non-blocking read.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return std::nullopt;
    if (got < 0)
        return std::unexpected(HidError{QString::fromLocal8Bit(std::strerror(errno)), errno});
    if (got == 0)
        return std::unexpected(HidError{QStringLiteral("device gone"), ENODEV});
    report.resize(static_cast<size_t>(got) + skip);
    return report;
}

} // namespace platform
