#include "outside/tsclib/label_spooler.h"

namespace tsclib {

LabelSpooler::LabelSpooler(std::unique_ptr<LabelTransport> transport, Report report, std::chrono::milliseconds exitWait)
    : state_(std::make_shared<State>()), exitWait_(exitWait)
{
    state_->transport = std::move(transport);
    state_->report = std::move(report);
    thread_ = std::thread([state = state_] { run(state); });
}

LabelSpooler::~LabelSpooler()
{
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    // The program is ending: a printer that is away would hold the exit for a time-out per
    // waiting job, so those jobs are given up and said so.
    for (const Job &job : state_->queue)
        if (state_->report)
            state_->report({job.printerName, false, QStringLiteral("the program ended before the label was sent")});
    state_->queue.clear();
    state_->wake.notify_all();
    const bool ended = state_->idle.wait_for(lock, exitWait_, [this] { return state_->ended; });
    if (ended) {
        lock.unlock();
        thread_.join();
        return;
    }
    // Whatever the thread still learns goes nowhere: its window is going too.
    state_->report = nullptr;
    lock.unlock();
    thread_.detach();
}

void LabelSpooler::submit(QString printerName, QByteArray job)
{
    Report report;
    {
        std::unique_lock lock(state_->mutex);
        if (state_->queue.size() < kMaxQueued) {
            state_->queue.push_back({std::move(printerName), std::move(job)});
            lock.unlock();
            state_->wake.notify_one();
            return;
        }
        report = state_->report;
    }
    if (report)
        report({printerName, false, QStringLiteral("%1 label jobs are still waiting for the printer").arg(kMaxQueued)});
}

bool LabelSpooler::waitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(state_->mutex);
    return state_->idle.wait_for(lock, timeout, [this] { return state_->queue.empty() && !state_->busy; });
}

void LabelSpooler::run(const std::shared_ptr<State> &state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
        if (state->stopping) {
            state->ended = true;
            state->idle.notify_all();
            return;
        }
        Job job = std::move(state->queue.front());
        state->queue.pop_front();
        state->busy = true;
        lock.unlock();
        JobOutcome outcome{job.printerName, false, {}};
        if (const auto sent = state->transport->send(job.printerName, job.bytes); sent)
            outcome.sent = true;
        else
            outcome.error = sent.error();
        lock.lock();
        // Under the lock, so that a spooler going meanwhile is never reported to after it went.
        if (state->report)
            state->report(outcome);
        state->busy = false;
        state->idle.notify_all();
    }
}

} // namespace tsclib
