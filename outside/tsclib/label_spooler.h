// Label jobs leave on a thread of their own, so that a slow or absent printer never holds up
// the 100 ms timer that started the print.
#pragma once

#include "outside/tsclib/transports.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tsclib {

struct JobOutcome {
    QString printerName;
    bool sent = false;
    QString error;   // why it was not sent
};

class LabelSpooler {
public:
    // report runs on the spooler's thread once per job; a window hands it on to its own thread.
    using Report = std::function<void(const JobOutcome &)>;

    LabelSpooler(std::unique_ptr<LabelTransport> transport, Report report);
    // Lets the job being sent finish; jobs still waiting are reported as not sent.
    ~LabelSpooler();
    LabelSpooler(const LabelSpooler &) = delete;
    LabelSpooler &operator=(const LabelSpooler &) = delete;

    // Queues the job and returns at once. Past kMaxQueued waiting jobs (a printer that has been
    // away for a while) the job is refused and reported, rather than piling up without end.
    void submit(QString printerName, QByteArray job);
    // True when every job submitted so far has been handled within the time.
    bool waitIdle(std::chrono::milliseconds timeout);

    static constexpr size_t kMaxQueued = 32;

private:
    struct Job {
        QString printerName;
        QByteArray bytes;
    };
    void run();

    std::unique_ptr<LabelTransport> transport_;
    Report report_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tsclib
