#include "comm_server/link_pollers/polling_link.h"

#include <algorithm>
#include <utility>

namespace merlo {

PollingLink::PollingLink(std::unique_ptr<ComLink> link, QObject *parent) : QObject(parent), link_(std::move(link))
{
    Timer1.setInterval(kTick);
    connect(&Timer1, &QTimer::timeout, this, &PollingLink::tick);
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, &PollingLink::stepDue);
    // The driver's thread only posts: the step itself runs here, in the main thread.
    link_->setReplyReady([this] { QMetaObject::invokeMethod(this, &PollingLink::replyArrived, Qt::QueuedConnection); });
}

PollingLink::~PollingLink()
{
    link_->setReplyReady({});
}

void PollingLink::replyArrived()
{
    if (settling() || !Timer1.isActive())
        return;
    const int quiet = std::exchange(quiet_, 0);
    if (quiet == 0) {
        link_->replyReady();
        return;
    }
    // The steps passed over so far, up to the reply; the next is planned from it.
    const auto passed = static_cast<int>(std::chrono::milliseconds(sinceTick_.elapsed()) / kTick);
    link_->passQuietTicks(std::min(quiet, passed));
    link_->replyReady();
    startTicking();
}

void PollingLink::tick()
{
    link_->passQuietTicks(std::exchange(quiet_, 0));
    link_->Timer1Timer();
    planNextTick();
}

void PollingLink::planNextTick()
{
    if (!Timer1.isActive())
        return;
    sinceTick_.start();
    quiet_ = link_->quietTicks();
    const auto interval = kTick * (quiet_ + 1);
    if (Timer1.intervalAsDuration() != interval)
        Timer1.setInterval(interval);
}

void PollingLink::startTicking()
{
    quiet_ = 0;
    Timer1.setInterval(kTick);
    Timer1.start();
    planNextTick();
}

void PollingLink::linkInitialize()
{
    later(std::chrono::milliseconds(0), [this] { reopen(); });
}

void PollingLink::comLinkClose()
{
    later(kBeforeClose, [this] {
        link_->ComLinkClose();
        steps_.push_front(Step{kAfterClose, [] {}});
    });
}

void PollingLink::communicationsScheme()
{
    // A scheme taken while the port is closed for reopening would leave the reopened link idle
    // until the next screen change: it is taken after the steps already waiting.
    if (settling()) {
        later(std::chrono::milliseconds(0), [this] { link_->CommunicationsScheme(); });
        return;
    }
    link_->CommunicationsScheme();
    syncTimer();
}

// An open link is closed and given its quiet time before it opens with the new settings.
void PollingLink::reopen()
{
    if (!link_->isOpen()) {
        link_->LinkInitialize();
        return;
    }
    link_->closeForReopen();
    steps_.push_front(Step{kAfterClose, [this] { link_->LinkInitialize(); }});
}

void PollingLink::later(std::chrono::milliseconds wait, std::function<void()> run)
{
    steps_.push_back(Step{wait, std::move(run)});
    runSteps();
}

void PollingLink::runSteps()
{
    if (settle_.isActive() || steps_.empty()) {
        syncTimer();
        return;
    }
    // No poll step runs against a port that is being closed or opened.
    Timer1.stop();
    settle_.start(steps_.front().wait);
}

void PollingLink::stepDue()
{
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step.run();
    runSteps();
}

void PollingLink::syncTimer()
{
    if (settling() || !link_->timerEnabled())
        Timer1.stop();
    else if (!Timer1.isActive())
        startTicking();
}

} // namespace merlo
