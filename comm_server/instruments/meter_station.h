// The six instrument pollers in the main thread's event loop: their ports, their 25 ms timers,
// and the window messages that open, close and clear them.
#pragma once

#include "comm_server/instruments/meter_poller.h"
#include "comm_server/instruments/meter_statistics.h"
#include "comm_server/serial_port/comm_port.h"
#include "comm_server/server_core/seams.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

namespace merlo {

class MeterSettings;

class MeterStation : public QObject, public InstrumentPollers {
    Q_OBJECT
public:
    static constexpr int kPortCount = 6;
    static constexpr int kTickMs = 25;
    // Word 6680 of word area 1 at 1 lets the meters' opening take AUX5 and AUX6 too.
    static constexpr int kAux56Switch = 6680;

    using PortFactory = std::function<std::unique_ptr<CommPort>(int aux)>;
    // Real serial ports (TZemCommDriver) unless the factory makes others.
    MeterStation(ServerContext &context, MeterOutputs &out, MeterCommandQueues &queues, MeterSettings &settings,
                 PortFactory ports = {}, QObject *parent = nullptr);
    ~MeterStation() override;

    void openMeters() override;
    void closeMeters() override;
    void clearStatistics() override;
    void toggle(int aux) override;

    MeterPoller &poller(int aux) { return *pollers_[static_cast<std::size_t>(aux)]; }
    bool ticking(int aux) const { return Timer1[static_cast<std::size_t>(aux)].isActive(); }

private:
    void open(int aux);
    void close(int aux);
    void syncTimer(int aux);

    ServerContext &context_;
    MeterSettings &settings_;
    MeterStatistics statistics_;
    std::array<std::unique_ptr<CommPort>, kPortCount> ComDriver;
    std::array<std::unique_ptr<MeterPoller>, kPortCount> pollers_;
    std::array<QTimer, kPortCount> Timer1;
};

} // namespace merlo
