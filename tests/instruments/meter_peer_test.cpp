/*
 * Runs a MeterStation against an instrument program at the other end of a serial line and checks
 * that its polling settles. Toggling AUX1 opens the port, the station's timers send the set-up
 * commands, and the instrument's process output gives back what it heard. After 18 commands their
 * order and two register texts are compared, and a second toggle must close the port.
 */
#include "comm_server/instruments/meter_settings.h"
#include "comm_server/instruments/meter_station.h"
#include "instrument_peers.h"
#include "meter_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace merlo;
using namespace std::chrono_literals;

// AUX1 on a real serial port: the station's own timers and TZemCommDriver against the python
// instrument, from opening to readings only.
TEST(MeterPeer, Aux1OverASerialLineSettlesToReadings)
{
    if (const auto missing = instrument_peers::missingPeer())
        GTEST_SKIP() << missing->toStdString();
    instrument_peers::InstrumentLine line;
    if (const auto failed = line.start("th2817a"))
        FAIL() << failed->toStdString();

    ServerContext context;
    context.auxPorts.with([](AuxPorts &ports) { ports.com[0] = 0; });
    RecordedMeterOutputs out;
    MeterCommandQueues queues;
    MeterSettings settings{context.words, queues, context.metersOpen};
    MeterStation station(context, out, queues, settings);
    station.toggle(0);
    ASSERT_TRUE(context.auxOpen[0]) << out.logLines.join(" | ").toStdString();

    QStringList heard;
    const bool settled = instrument_peers::spinUntil(
        [&] {
            while (line.instrument.process().canReadLine())
                heard << QString::fromLatin1(line.instrument.process().readLine()).trimmed();
            return heard.size() >= 18;
        },
        30s);
    ASSERT_TRUE(settled) << heard.join(" | ").toStdString();
    EXPECT_EQ(heard.mid(0, 2), (QStringList{"DISP:PAGE MEAS", "COMP:MODE?"}));
    // One set-up pass takes indexes 0 to 12, so 13 to 17 are all FETC? only when every step was
    // answered. A step left open would bring DISP:PAGE MEAS back at index 15.
    EXPECT_EQ(heard.mid(13, 5), QStringList(5, QStringLiteral("FETC?"))) << heard.join(" | ").toStdString();
    EXPECT_EQ(GetRegisterText(context.words, 160, 10), "1.00500uF");
    EXPECT_EQ(GetRegisterText(context.words, 110, 6), "1KHz");
    station.toggle(0);
    EXPECT_FALSE(context.auxOpen[0]);
}

} // namespace
