// A progress bar that follows a job of many steps at the pace of shell::ProgressPace, painted at
// once when a step is shown: the jobs that drive it run in the interface thread, where no paint
// event would come before they end.
#pragma once

#include "shell/helpers/progress_pace.h"

#include <QObject>
#include <QPointer>

#include <cstdint>

class QProgressBar;

namespace platform {

class PacedGauge : public QObject {
public:
    explicit PacedGauge(QProgressBar *bar, shell::ProgressPace pace = shell::ProgressPace());

    // A job of total steps: the bar's range becomes 0 .. total (within int) and shows 0.
    void start(uint64_t total);
    // Step done of the job, shown when the pace says so; whether it was.
    bool advance(uint64_t done)
    {
        if (!pace_.due(done))
            return false;
        show(done);
        return true;
    }
    // The paints the bar had since this gauge began following it.
    uint64_t paints() const { return paints_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(uint64_t done);

    QPointer<QProgressBar> bar_;
    shell::ProgressPace pace_;
    uint64_t scale_ = 1;
    uint64_t paints_ = 0;
};

} // namespace platform
