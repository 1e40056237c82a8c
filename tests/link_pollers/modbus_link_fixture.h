// Link 1 of a server over the real Modbus backends, for the tests against peers on real lines.
#pragma once

#include "comm_server/link_pollers/com_link1.h"
#include "comm_server/link_pollers/polling_link.h"
#include "outside/plc_driver/modbus/modbus_factory.h"
#include "tests/link_pollers/poller_fixture.h"
#include "tests/plc_driver/modbus_peers.h"

#include <algorithm>

namespace modbus_link {

using namespace merlo;
using namespace modbus_peers;
using namespace std::chrono_literals;

constexpr uint8_t W = 0;
constexpr uint8_t B = 1;
constexpr int kBaud115200 = 7;   // item of the link's baud box
constexpr int kEightBits = 2;
constexpr int kTimeoutTicks = 20;   // 100 ms

// Polled by its own timer in the event loop.
struct ModbusLink {
    // Members are built in this order and destroyed in reverse: the poller is made from the
    // context, the outputs and the driver's link 1, so it must stay last.
    ServerContext context;
    RecordedOutputs out;
    outside::PlcDriver driver;
    PollingLink poller;

    ModbusLink(int protocol, int station, int tcpPort = 0)
        : driver(factory(tcpPort)), poller(std::make_unique<TComLink1>(context, driver.link(1), out))
    {
        driver.init(nullptr, nullptr);
        context.header.with([&](ServerHeader &h) {
            h.links[0] = LinkControls{.protocol = protocol, .com = 0, .id = station, .baud = kBaud115200, .data = kEightBits};
            h.timeoutTicks = {kTimeoutTicks, kTimeoutTicks};
        });
    }

    static outside::PlcBackendFactory factory(int tcpPort)
    {
        outside::modbus::ModbusSetup setup;
        // The lambda ignores its argument, so whichever link asks gets the same local port; serial
        // tests leave it at 0.
        setup.tcpTarget = [tcpPort](int) { return outside::modbus::TcpTarget{"127.0.0.1", tcpPort}; };
        return outside::modbus::modbusPlcFactory(std::move(setup));
    }

    // Returns false if the poller is still settling after 5 s or the link does not end up open.
    // The scheme is stored only after settling and before communicationsScheme() is called.
    bool open(const SchemeEntries &scheme)
    {
        poller.linkInitialize();
        if (!spinUntil([&] { return !poller.settling(); }, 5s))
            return false;
        context.readSchemes.with([&](ReadSchemes &s) { s.link1 = scheme; });
        poller.communicationsScheme();
        return poller.link().isOpen();
    }

    // Matches the whole text, as in "W 0 3 100" for three words from address 100. The search
    // covers everything recorded so far, so an old broadcast also counts; to see a new one,
    // compare counts.
    bool sent(const std::string &broadcast) const
    {
        return std::find(out.sent.begin(), out.sent.end(), broadcast) != out.sent.end();
    }
};

} // namespace modbus_link
