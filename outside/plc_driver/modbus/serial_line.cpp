/*
 * Turns a link's stored settings into an open serial line. lineSettings converts the codes to real
 * values, serialDevice finds the device behind a port number and checks that it can be used, and
 * openRawSerial opens it and sets the terminal driver. Failures come back as text that names the
 * port or the device.
 */
#include "outside/plc_driver/modbus/serial_line.h"

#include "platform/serial_ports.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace outside::modbus {

namespace {

// Indexed by the baud code, so the order is fixed: code 6 is 9600 and code 13 is 187500.
constexpr std::array<int, 17> kRates{110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200,
                                     38400, 56000, 57600, 115200, 187500, 230400, 460800, 921600};

std::string groupName(gid_t gid)
{
    // getgrgid gives null for a group without an entry; its number is shown then.
    const group *g = getgrgid(gid);
    return g ? std::string(g->gr_name) : std::to_string(gid);
}

struct Speed {
    int baud;
    speed_t speed;
};
// Must stay sorted from fastest to slowest, because speedFor takes the first entry not above the
// wanted rate: 187500 runs at 115200 and 14400 at 9600.
constexpr Speed kSpeeds[] = {{921600, B921600}, {460800, B460800}, {230400, B230400}, {115200, B115200},
                             {57600, B57600},   {38400, B38400},   {19200, B19200},   {9600, B9600},
                             {4800, B4800},     {2400, B2400},     {1200, B1200},     {600, B600},
                             {300, B300},       {110, B110}};

// Rates the terminal driver has no constant for run at the nearest one below.
const Speed &speedFor(int baud)
{
    for (const Speed &s : kSpeeds) {
        if (baud >= s.baud)
            return s;
    }
    return kSpeeds[std::size(kSpeeds) - 1];
}

speed_t speedOf(int baud)
{
    return speedFor(baud).speed;
}

tcflag_t sizeFlag(int dataBits)
{
    switch (dataBits) {
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

} // namespace

int baudRate(int baudCode)
{
    if (baudCode < 0 || baudCode >= static_cast<int>(kRates.size()))
        return 9600;
    return kRates[static_cast<std::size_t>(baudCode)];
}

LineSettings lineSettings(const LinkSettings &settings)
{
    static constexpr char kParity[] = {'N', 'O', 'E'};
    // The rate stored is the one the line really runs at, so lineText shows that too. Codes out of
    // range go to the nearest valid one: data code 3 gives 8 bits, and 0 counts as 1 and gives 6.
    return LineSettings{speedFor(baudRate(settings.baudCode)).baud, kParity[std::clamp(settings.parity, 0, 2)],
                        std::clamp(settings.dataBits, 1, 3) + 5, settings.stopCode == 2 ? 2 : 1};
}

std::string lineText(const LineSettings &line)
{
    return std::to_string(line.baud) + " " + std::to_string(line.dataBits) + line.parity + std::to_string(line.stopBits);
}

std::optional<std::string> deviceProblem(const std::string &device)
{
    struct stat info {};
    // stat comes first because it also brings the group that the permission message names.
    if (stat(device.c_str(), &info) != 0)
        return device + ": the device is missing (" + std::strerror(errno) + ")";
    if (access(device.c_str(), R_OK | W_OK) != 0) {
        if (errno == EACCES)
            return device + ": no permission; the user must be in the group " + groupName(info.st_gid)
                + " that owns the device";
        return device + ": " + std::strerror(errno);
    }
    return std::nullopt;
}

std::expected<std::string, std::string> serialDevice(int port)
{
    const std::string link = platform::serialPortLink(port).toStdString();
    const std::string device = platform::serialPortDevice(port).toStdString();
    // Ports count from 0, their names from 1: port 0 is COM1.
    const std::string name = "COM" + std::to_string(port + 1);
    if (device.empty())
        return std::unexpected(name + ": no device is linked at " + link);
    if (auto problem = deviceProblem(device))
        return std::unexpected(name + " (" + link + "): " + *problem);
    return device;
}

std::expected<int, std::string> openRawSerial(const std::string &device, const LineSettings &line)
{
    // O_NONBLOCK keeps open from waiting for a carrier signal, and O_NOCTTY keeps the line from
    // becoming the controlling terminal.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(device + ": " + std::strerror(errno));
    termios tio {};
    if (tcgetattr(fd, &tio) != 0) {
        // The message is built before close, which may change errno.
        const std::string why = device + ": not a serial line (" + std::strerror(errno) + ")";
        ::close(fd);
        return std::unexpected(why);
    }
    // cfmakeraw itself sets 8 data bits and no parity, so the line's own settings must come after
    // it.
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | sizeFlag(line.dataBits);
    // PARENB alone means even parity; PARODD turns it to odd.
    if (line.parity != 'N')
        tio.c_cflag |= PARENB | (line.parity == 'O' ? PARODD : 0);
    if (line.stopBits == 2)
        tio.c_cflag |= CSTOPB;
    cfsetispeed(&tio, speedOf(line.baud));
    cfsetospeed(&tio, speedOf(line.baud));
    // With both at zero a read does not wait for bytes, so waiting is left to the caller.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        const std::string why = device + ": the line settings are refused (" + std::strerror(errno) + ")";
        ::close(fd);
        return std::unexpected(why);
    }
    // Drops bytes that came in before the settings took hold. The caller owns the returned
    // descriptor and must close it.
    tcflush(fd, TCIOFLUSH);
    return fd;
}

} // namespace outside::modbus
