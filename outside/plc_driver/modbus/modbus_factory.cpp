/*
 * Chooses and opens the backend of a PLC link by its protocol number. The function returned by
 * modbusPlcFactory sends TCP links to openTcp, serial links through openSerial, and all others to
 * the factory held in the setup. A serial link is first checked for a linked device; then the
 * device is looked up, the line opened and the result wrapped in a master or slave backend. A
 * failure at any of these steps goes back as text in the PlcOpening.
 */
#include "outside/plc_driver/modbus/modbus_factory.h"

#include "outside/plc_driver/modbus/modbus_master.h"
#include "outside/plc_driver/modbus/modbus_slave.h"
#include "outside/plc_driver/modbus/serial_line.h"

#include "platform/serial_ports.h"

#include <QFileInfo>

#include <modbus/modbus.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace outside::modbus {

namespace {

PlcOpening openRtuSlave(const std::string &device, const LineSettings &line)
{
    modbus_t *ctx = modbus_new_rtu(device.c_str(), line.baud, line.parity, line.dataBits, line.stopBits);
    if (!ctx)
        return PlcOpening(device + ": " + std::strerror(errno));
    if (modbus_connect(ctx) != 0) {
        // The text is made before modbus_free, which may change errno.
        const std::string why = device + ": " + modbus_strerror(errno);
        modbus_free(ctx);
        return PlcOpening(why);
    }
    return PlcOpening(std::make_unique<ModbusSlaveBackend>(ctx, "Modbus RTU slave on " + device + ", " + lineText(line)));
}

// The line of COMn opened again as it was first: the device link is looked up again, so that an
// adapter that comes back under another device name is found.
SerialOpener reopener(const LinkSettings &settings, const LineSettings &line)
{
    // Ports count from 0, so port 0 is COM1. The function keeps its own copies of the port and
    // line settings, because it may be called long after this one has returned.
    return SerialOpener{"COM" + std::to_string(settings.port + 1),
                        [port = settings.port, line]() -> std::expected<int, std::string> {
                            const auto device = serialDevice(port);
                            if (!device)
                                return std::unexpected(device.error());
                            return openRawSerial(*device, line);
                        }};
}

// Only the slave runs on a libmodbus context. The master opens the raw line itself and gives the
// transport a reopener along with the descriptor, so that the line can be opened again later.
PlcOpening openRtu(const LinkSettings &settings, bool slave)
{
    const auto device = serialDevice(settings.port);
    if (!device)
        return PlcOpening(device.error());
    const LineSettings line = lineSettings(settings);
    if (slave)
        return openRtuSlave(*device, line);
    const auto fd = openRawSerial(*device, line);
    if (!fd)
        return PlcOpening(fd.error());
    return PlcOpening(std::make_unique<ModbusMasterBackend>(rtuTransport(*fd, reopener(settings, line)),
                                                            "Modbus RTU master on " + *device + ", " + lineText(line)));
}

// Takes the same steps as the RTU master; only the transport put on the line differs.
PlcOpening openAscii(const LinkSettings &settings)
{
    const auto device = serialDevice(settings.port);
    if (!device)
        return PlcOpening(device.error());
    const LineSettings line = lineSettings(settings);
    const auto fd = openRawSerial(*device, line);
    if (!fd)
        return PlcOpening(fd.error());
    return PlcOpening(std::make_unique<ModbusMasterBackend>(asciiTransport(*fd, reopener(settings, line)),
                                                            "Modbus ASCII master on " + *device + ", " + lineText(line)));
}

PlcOpening openTcp(int link, const ModbusSetup &setup)
{
    const auto target = setup.tcpTarget ? setup.tcpTarget(link) : std::expected<TcpTarget, std::string>(TcpTarget{});
    if (!target)
        return PlcOpening(target.error());
    const std::string name = "Modbus TCP master to " + target->host + ":" + std::to_string(target->port);
    return PlcOpening(std::make_unique<ModbusMasterBackend>(tcpTransport(target->host, target->port), name));
}

} // namespace

std::expected<TcpTarget, std::string> parseTcpTarget(const std::string &text)
{
    if (text.empty())
        return TcpTarget{};
    // The last colon separates the port, so a host may hold colons itself: "::1:502" gives host
    // "::1" and port 502. A colon in first place means that the host is missing.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return std::unexpected("\"" + text + "\" is not host:port");
    int port = 0;
    const char *first = text.data() + colon + 1;
    const char *last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, port);
    // from_chars stops at the first character that is not part of the number, so `end != last` is
    // what refuses "502x". Nothing after the colon is a conversion error.
    if (error != std::errc() || end != last || port < 1 || port > 65535)
        return std::unexpected("\"" + text + "\" has no port 1..65535");
    return TcpTarget{text.substr(0, colon), port};
}

// Has to name the same protocols as the switch in modbusPlcFactory; a new one must be added in
// both places.
bool hasModbusBackend(int protocol)
{
    return protocol == kRtuSlaveAsked || protocol == kRtuMaster || protocol == kAsciiMaster || protocol == kTcpMaster;
}

namespace {

PlcOpening openOthers(int link, const LinkSettings &settings, const ModbusSetup &setup)
{
    return setup.others ? setup.others(link, settings) : PlcOpening(std::string("no backend for this protocol"));
}

// A serial protocol on a port that no device link names at all runs on the simulated PLC, as
// every link did before there were real ones; a link to a device that is not there is an error.
bool portUnlinked(int port)
{
    const QString link = platform::serialPortLink(port);
    const QFileInfo info(link);
    // exists() follows a link and is false for a dangling one, so isSymLink is asked as well. A
    // link to an unplugged adapter therefore counts as linked, and opening it then reports the
    // error.
    return link.isEmpty() || (!info.isSymLink() && !info.exists());
}

PlcOpening openUnlinked(int link, const LinkSettings &settings, const ModbusSetup &setup)
{
    PlcOpening opening = openOthers(link, settings, setup);
    // The note is added only when a backend was opened; on failure the opening keeps its error as
    // it is.
    if (opening.backend)
        opening.note = " (COM" + std::to_string(settings.port + 1) + " has no device linked at "
            + platform::serialPortLink(settings.port).toStdString() + ")";
    return opening;
}

PlcOpening openSerial(int link, const LinkSettings &settings, const ModbusSetup &setup)
{
    // Asked before the protocol is looked at, so the slave and both serial masters fall back in
    // the same way.
    if (portUnlinked(settings.port))
        return openUnlinked(link, settings, setup);
    if (settings.protocol == kAsciiMaster)
        return openAscii(settings);
    return openRtu(settings, settings.protocol == kRtuSlaveAsked);
}

} // namespace

PlcBackendFactory modbusPlcFactory(ModbusSetup setup)
{
    // The setup moves into the returned function, so its callbacks live as long as the factory and
    // serve each link opened through it.
    return [setup = std::move(setup)](int link, const LinkSettings &settings) -> PlcOpening {
        switch (settings.protocol) {
        case kRtuMaster:
        case kRtuSlaveAsked:
        case kAsciiMaster: return openSerial(link, settings, setup);
        case kTcpMaster: return openTcp(link, setup);
        default: return openOthers(link, settings, setup);
        }
    };
}

} // namespace outside::modbus
