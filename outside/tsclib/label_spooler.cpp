#include "outside/tsclib/label_spooler.h"

namespace tsclib {

LabelSpooler::LabelSpooler(std::unique_ptr<LabelTransport> transport, Report report)
    : transport_(std::move(transport)), report_(std::move(report)), thread_([this] { run(); })
{
}

LabelSpooler::~LabelSpooler()
{
    {
        const std::scoped_lock lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void LabelSpooler::submit(QString printerName, QByteArray job)
{
    {
        std::unique_lock lock(mutex_);
        if (queue_.size() < kMaxQueued) {
            queue_.push_back({std::move(printerName), std::move(job)});
            lock.unlock();
            wake_.notify_one();
            return;
        }
    }
    if (report_)
        report_({printerName, false, QStringLiteral("%1 label jobs are still waiting for the printer").arg(kMaxQueued)});
}

bool LabelSpooler::waitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return queue_.empty() && !busy_; });
}

void LabelSpooler::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            // The program is ending: a printer that is away would hold the exit for a time-out
            // per waiting job, so those jobs are given up and said so.
            std::deque<Job> left = std::move(queue_);
            queue_.clear();
            lock.unlock();
            for (const Job &job : left)
                if (report_)
                    report_({job.printerName, false, QStringLiteral("the program ended before the label was sent")});
            return;
        }
        Job job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        JobOutcome outcome{job.printerName, false, {}};
        if (const auto sent = transport_->send(job.printerName, job.bytes); sent)
            outcome.sent = true;
        else
            outcome.error = sent.error();
        if (report_)
            report_(outcome);
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

} // namespace tsclib
