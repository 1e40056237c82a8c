// Label jobs leave on a thread of their own, so that a slow or absent printer never holds up
// the 100 ms timer that started the print.
#pragma once

#include "outside/tsclib/transports.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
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

    LabelSpooler(std::unique_ptr<LabelTransport> transport, Report report,
                 std::chrono::milliseconds exitWait = kExitWait);
    // Jobs still waiting are reported as not sent. The job being sent gets up to exitWait to
    // finish; a printer that takes longer is left to its thread, which reports nothing more,
    // so that the program's exit is not held by it.
    ~LabelSpooler();
    LabelSpooler(const LabelSpooler &) = delete;
    LabelSpooler &operator=(const LabelSpooler &) = delete;

    // Queues the job and returns at once. Past kMaxQueued waiting jobs (a printer that has been
    // away for a while) the job is refused and reported, rather than piling up without end.
    void submit(QString printerName, QByteArray job);
    // True when every job submitted so far has been handled within the time.
    bool waitIdle(std::chrono::milliseconds timeout);

    static constexpr size_t kMaxQueued = 32;
    static constexpr std::chrono::milliseconds kExitWait{2000};

private:
    struct Job {
        QString printerName;
        QByteArray bytes;
    };
    // Shared with the thread, which may outlive the spooler while its last job is sent.
    struct State {
        std::unique_ptr<LabelTransport> transport;
        Report report;   // emptied when the spooler goes
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idle;
        std::deque<Job> queue;
        bool busy = false;
        bool stopping = false;
        bool ended = false;
    };
    static void run(const std::shared_ptr<State> &state);

    std::shared_ptr<State> state_;
    std::chrono::milliseconds exitWait_;
    std::thread thread_;
};

} // namespace tsclib
