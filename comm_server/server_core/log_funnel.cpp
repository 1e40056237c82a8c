/*
 * Carries lines from push to take through a bounded queue, with counters standing in for repeats,
 * held blank lines and overflow. push and wake return true when the reader should be called; the
 * told flag then keeps push quiet until take clears it or wake finds lines still waiting. State is
 * reached through state_.with, and the static helpers expect to be called from inside it.
 */
#include "comm_server/server_core/log_funnel.h"

namespace merlo {

QString groupedCount(qint64 count)
{
    QString digits = QString::number(count);
    // Works from the right: 12345 has five digits, so the comma goes in at 2 and the next
    // position, -1, ends the loop. The isDigit test keeps a comma from following a minus sign, as
    // in -123,456.
    for (qsizetype at = digits.size() - 3; at > 0 && digits[at - 1].isDigit(); at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

void LogFunnel::append(State &s, QString line)
{
    // The newest line is the one given up. Summaries and blank lines pass through here too, so
    // they can also end up in dropped.
    if (s.lines.size() >= kLineLimit) {
        ++s.dropped;
        return;
    }
    s.lines.push_back(std::move(line));
}

void LogFunnel::summarise(State &s, Clock::time_point now)
{
    if (s.repeats == 0)
        return;
    append(s, QStringLiteral("... ") + groupedCount(s.repeats) + QStringLiteral(" more"));
    s.repeats = 0;
    s.summarised = now;
}

bool LogFunnel::push(const QString &line, Clock::time_point now)
{
    return state_.with([&](State &s) {
        if (line.isEmpty()) {
            // Held, so that a block of an empty line and its text counts as the repeat it is.
            ++s.blanks;
            // At most two blanks stay held. A third first flushes the repeat count, which belongs
            // before it, then queues one blank and leaves two.
            if (s.blanks > 2) {
                summarise(s, now);
                append(s, QString());
                --s.blanks;
            }
        } else if (s.hasLast && line == s.last) {
            ++s.repeats;
            s.blanks = 0;
        } else {
            summarise(s, now);
            // Blanks held since the last text go after the summary and before the new line, which
            // keeps the order of arrival.
            for (; s.blanks > 0; --s.blanks)
                append(s, QString());
            append(s, line);
            s.last = line;
            s.hasLast = true;
        }
        return tell(s, now);
    });
}

bool LogFunnel::tell(State &s, Clock::time_point now)
{
    const bool summaryDue = s.repeats > 0 && now - s.summarised >= kSummaryEvery;
    if (s.told || (s.lines.empty() && !summaryDue))
        return false;
    s.told = true;
    return true;
}

bool LogFunnel::wake(Clock::time_point now)
{
    return state_.with([&](State &s) {
        // A reader that was told and missed it is told again, so that lines never wait for good.
        if (!s.lines.empty())
            s.told = false;
        return tell(s, now);
    });
}

QStringList LogFunnel::take(Clock::time_point now)
{
    return state_.with([&](State &s) {
        // Repeats not yet due stay counted, and last is kept, so the same line arriving after a
        // take still counts as a repeat.
        if (s.repeats > 0 && now - s.summarised >= kSummaryEvery)
            summarise(s, now);
        QStringList out(s.lines.begin(), s.lines.end());
        s.lines.clear();
        if (s.dropped > 0) {
            out << QStringLiteral("... ") + groupedCount(s.dropped)
                    + QStringLiteral(" more lines not shown: the log could not keep up");
            s.dropped = 0;
        }
        s.told = false;
        return out;
    });
}

std::size_t LogFunnel::queued() const
{
    return state_.with([](const State &s) { return s.lines.size(); });
}

} // namespace merlo
