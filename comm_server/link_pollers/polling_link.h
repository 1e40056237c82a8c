// A link poller in the main thread's event loop: the 5 ms tick, and the waits around closing and
// opening a port, which run as timed steps rather than blocking the loop.
#pragma once

#include "comm_server/link_pollers/com_link.h"
#include "comm_server/server_core/seams.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

namespace merlo {

class PollingLink : public QObject, public LinkPoller {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTick{5};
    static constexpr std::chrono::milliseconds kBeforeClose{300};
    static constexpr std::chrono::milliseconds kAfterClose{500};

    explicit PollingLink(std::unique_ptr<ComLink> link, QObject *parent = nullptr);
    ~PollingLink() override;

    void linkInitialize() override;
    void comLinkClose() override;
    void communicationsScheme() override;

    ComLink &link() { return *link_; }
    bool ticking() const { return Timer1.isActive(); }
    // A close or an open is still waiting for its time.
    bool settling() const { return !steps_.empty() || settle_.isActive(); }

private:
    struct Step {
        std::chrono::milliseconds wait;
        std::function<void()> run;
    };

    void later(std::chrono::milliseconds wait, std::function<void()> run);
    void runSteps();
    void stepDue();
    void reopen();
    void syncTimer();
    void replyArrived();
    void tick();
    // Where the reply is not due for some steps, the timer wakes the loop at the first step that
    // has something to do, not at each 5 ms; the steps between are counted as they pass.
    void planNextTick();
    void startTicking();

    std::unique_ptr<ComLink> link_;
    QTimer Timer1;
    QTimer settle_;
    std::deque<Step> steps_;
    int quiet_ = 0;   // the steps the running interval passes over
    QElapsedTimer sinceTick_;
};

} // namespace merlo
