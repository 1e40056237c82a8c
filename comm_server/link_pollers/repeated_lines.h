// Link-log lines of a poller that say again what the line before said: written once, then counted.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace merlo {

class RepeatedLines {
public:
    // What to write for line: the count of the run it ends, if any, then line itself; nothing
    // while it repeats the line before. Lines repeat where their keys are equal, so that a write
    // line that differs only in its queue position counts as a repeat; an empty key is the line.
    // An empty line always goes out, and ends a run.
    QStringList add(const QString &line, const QString &key = {});
    // The run's count so far as a line ("... 12,345 more"), when there is one, so that a run that
    // goes on or stopped is told without waiting for another line.
    std::optional<QString> flush();

private:
    QString last_;
    bool hasLast_ = false;
    qint64 repeats_ = 0;
};

} // namespace merlo
