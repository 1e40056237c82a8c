/*
 * Opens, closes and toggles the six instruments of a MeterStation whose ports are scripted
 * instruments. The fixture hands the station a function that makes each port and keeps a plain
 * pointer to it, so a test can look at what was sent. Open flags come from the shared context and
 * the timer states from the station, and the two are expected to agree. Commands go out only while
 * the event loop runs, which heardWithin takes care of.
 */
#include "comm_server/instruments/meter_settings.h"
#include "comm_server/instruments/meter_station.h"
#include "meter_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

using namespace merlo;

struct StationFixture {
    merlo::ServerContext context;
    RecordedMeterOutputs out;
    MeterCommandQueues queues;
    MeterSettings settings{context.words, queues, context.metersOpen};
    // These pointers own nothing; the ports belong to the station. The array stands before the
    // station because the function given to the station writes into it, and that function holds
    // this, so the fixture must stay where it was built.
    std::array<ScriptedInstrument *, 6> ports{};
    MeterStation station{context, out, queues, settings, [this](int aux) {
                             auto port = std::make_unique<ScriptedInstrument>();
                             ports[static_cast<std::size_t>(aux)] = port.get();
                             return port;
                         }};

    std::vector<bool> open() const
    {
        std::vector<bool> states;
        for (const auto &flag : context.auxOpen)
            states.push_back(flag);
        return states;
    }
};

TEST(MeterStation, OpeningTakesAux5And6OnlyWhenWord6680Says)
{
    struct Case {
        const char *name;
        uint16_t switchWord;
        std::vector<bool> open;
    };
    const Case cases[] = {
        {"four instruments", 0, {true, true, true, true, false, false}},
        {"all six", 1, {true, true, true, true, true, true}},
        {"only 1 switches them on", 2, {true, true, true, true, false, false}},
    };
    for (const Case &c : cases) {
        StationFixture f;
        f.context.words.write(kMeterArea, MeterStation::kAux56Switch, c.switchWord);
        f.context.metersOpen = true;
        f.station.openMeters();
        EXPECT_EQ(f.open(), c.open) << c.name;
        for (int aux = 0; aux < 6; ++aux)
            EXPECT_EQ(f.station.ticking(aux), c.open[static_cast<std::size_t>(aux)]) << c.name << " AUX" << aux + 1;
        // The event loop has not run since opening, so no timer has fired yet and the initial
        // commands are all still waiting: ten for AUX1 and three for AUX4.
        EXPECT_EQ(f.queues.pending(0), 10) << c.name << ": the initial settings are queued";
        EXPECT_EQ(f.queues.pending(3), 3) << c.name;

        f.station.closeMeters();
        EXPECT_EQ(f.open(), std::vector<bool>(6, false)) << c.name;
        for (int aux = 0; aux < 6; ++aux)
            EXPECT_FALSE(f.station.ticking(aux)) << c.name;
    }
}

// The event loop runs the 25 ms timers until the port has heard something, at most 5 s.
bool heardWithin(const ScriptedInstrument &port)
{
    QDeadlineTimer deadline(5000);
    while (port.heard.empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // The answer depends on what was heard, not on the deadline, so a command sent during the last
    // pass still counts.
    return !port.heard.empty();
}

TEST(MeterStation, ALampRightClickTogglesThatInstrumentAndTheTimerSends)
{
    StationFixture f;
    // AUX6 opens here without word 6680 being set: that word governs openMeters, not a toggle.
    f.station.toggle(5);
    EXPECT_EQ(f.open(), (std::vector<bool>{false, false, false, false, false, true}));
    EXPECT_TRUE(f.station.ticking(5));
    EXPECT_TRUE(heardWithin(*f.ports[5])) << "the timer polls";
    EXPECT_EQ(f.ports[5]->heard.front(), "DISP:PAGE MEAS");
    f.station.toggle(5);
    EXPECT_FALSE(f.context.auxOpen[5]);
    EXPECT_FALSE(f.station.ticking(5));
    // Numbers outside 0 to 5 are ignored and leave every instrument closed.
    f.station.toggle(6);
    f.station.toggle(-1);
    EXPECT_EQ(f.open(), std::vector<bool>(6, false));
}

} // namespace
