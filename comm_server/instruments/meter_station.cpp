/*
 * Builds one port, one poller and one timer per instrument, and each timer's ticks drive its own
 * poller. Every opening or closing first acts on the poller and then sets the timer from the
 * poller's own state, so the two stay in step.
 */
#include "comm_server/instruments/meter_station.h"

#include "comm_server/instruments/meter_settings.h"
#include "comm_server/instruments/register_text.h"
#include "comm_server/serial_port/zem_comm_driver.h"
#include "comm_server/server_core/server_context.h"

namespace merlo {

MeterStation::MeterStation(ServerContext &context, MeterOutputs &out, MeterCommandQueues &queues,
                           MeterSettings &settings, PortFactory ports, QObject *parent)
    : QObject(parent), context_(context), settings_(settings), statistics_(context.words, out)
{
    if (!ports)
        ports = [](int) { return std::make_unique<TZemCommDriver>(); };
    for (int aux = 0; aux < kPortCount; ++aux) {
        const auto i = static_cast<std::size_t>(aux);
        ComDriver[i] = ports(aux);
        pollers_[i] = std::make_unique<MeterPoller>(aux, context, *ComDriver[i], queues, statistics_, out);
        Timer1[i].setInterval(kTickMs);
        // Capturing aux by value gives each timer its own index after the loop variable has gone.
        connect(&Timer1[i], &QTimer::timeout, this, [this, aux] { poller(aux).Timer1Timer(); });
    }
}

// The ports close with their drivers, after the timers have stopped.
MeterStation::~MeterStation() = default;

void MeterStation::openMeters()
{
    for (int aux = 0; aux < 4; ++aux)
        open(aux);
    // The switch is read at each opening, so a change to it takes effect at the next one.
    if (context_.words.read(kMeterArea, kAux56Switch) == 1) {
        open(4);
        open(5);
    }
    settings_.SendInitialMeterSettings();
}

void MeterStation::closeMeters()
{
    // All six are closed whatever the switch says now, since AUX5 and AUX6 may have been opened
    // earlier or by toggle().
    for (int aux = 0; aux < kPortCount; ++aux)
        close(aux);
}

void MeterStation::clearStatistics()
{
    statistics_.ClearMeterStatistics();
}

void MeterStation::toggle(int aux)
{
    if (aux < 0 || aux >= kPortCount)
        return;
    if (poller(aux).isOpen())
        close(aux);
    else
        open(aux);
}

void MeterStation::open(int aux)
{
    poller(aux).LinkInitialize();
    syncTimer(aux);
}

void MeterStation::close(int aux)
{
    poller(aux).ComLinkClose();
    syncTimer(aux);
}

void MeterStation::syncTimer(int aux)
{
    QTimer &timer = Timer1[static_cast<std::size_t>(aux)];
    // LinkInitialize() returns nothing that is checked here; the poller's flag decides whether it
    // ticks.
    if (poller(aux).timerEnabled())
        timer.start();
    else
        timer.stop();
}

} // namespace merlo
