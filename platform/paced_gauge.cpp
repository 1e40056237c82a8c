#include "platform/paced_gauge.h"

#include <QEvent>
#include <QProgressBar>

#include <algorithm>
#include <climits>

namespace platform {

namespace {

int barValue(uint64_t steps)
{
    return static_cast<int>(std::min<uint64_t>(steps, INT_MAX));
}

} // namespace

PacedGauge::PacedGauge(QProgressBar *bar, shell::ProgressPace pace) : bar_(bar), pace_(std::move(pace))
{
    if (bar_)
        bar_->installEventFilter(this);
}

bool PacedGauge::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == bar_ && event->type() == QEvent::Paint)
        ++paints_;
    return false;
}

void PacedGauge::start(uint64_t total)
{
    QProgressBar *bar = bar_.data();
    if (bar == nullptr)
        return;
    pace_.start(total, static_cast<uint32_t>(std::max(bar->width(), 1)));
    // A total past int's range is shown on int's range, in proportion.
    scale_ = total / INT_MAX + 1;
    bar->setRange(0, barValue(total / scale_));
    show(0);
}

void PacedGauge::show(uint64_t done)
{
    QProgressBar *bar = bar_.data();
    if (bar == nullptr)
        return;
    const uint64_t before = paints_;
    bar->setValue(barValue(std::min(done, pace_.total()) / scale_));
    // setValue paints by itself when it sees its face change; when it did not, paint here.
    if (paints_ == before)
        bar->repaint();
}

} // namespace platform
