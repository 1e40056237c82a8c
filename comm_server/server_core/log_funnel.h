// Link-log lines on their way from the server's thread to the window: a line that repeats the one
// before is counted instead of queued, and the queue is bounded, so that a peer sending the same
// frame without end neither grows the server nor floods the window.
#pragma once

#include "comm_server/server_core/guarded.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>

namespace merlo {

class LogFunnel {
public:
    using Clock = std::chrono::steady_clock;
    // Lines waiting for the window beyond which lines are counted and not kept.
    static constexpr std::size_t kLineLimit = 2000;
    // Repeats are summed up at most this often while they go on.
    static constexpr std::chrono::seconds kSummaryEvery{1};

    // True when the reader is to be told that there is something to take: lines came while it
    // had taken everything, or repeats were counted a summary's time ago.
    bool push(const QString &line, Clock::time_point now = Clock::now());
    // Asked now and then: the same, for repeats that ended with no other line after them, and
    // again for lines the reader was told of and has not taken.
    bool wake(Clock::time_point now = Clock::now());
    // The lines queued, with "... 12,345 more" where repeats were counted, and a line for lines
    // that did not fit.
    QStringList take(Clock::time_point now = Clock::now());
    std::size_t queued() const;

private:
    struct State {
        std::deque<QString> lines;
        QString last;              // the last line that is not empty
        bool hasLast = false;
        qint64 repeats = 0;        // of last, since it or the last summary was queued
        int blanks = 0;            // empty lines held back: before a repeat they go with it
        qint64 dropped = 0;
        bool told = false;         // the reader was told and has not taken yet
        Clock::time_point summarised{};
    };
    static void append(State &s, QString line);
    static void summarise(State &s, Clock::time_point now);
    static bool tell(State &s, Clock::time_point now);
    Guarded<State> state_;
};

// 12345 as "12,345".
QString groupedCount(qint64 count);

} // namespace merlo
