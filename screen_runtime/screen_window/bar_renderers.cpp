// Renderers of the bar graph, the slider and the seven-segment display: each reads its element
// and registers into a plan of the gauges library and paints it on the element image.
#include "screen_model/screen_model.h"
#include "screen_runtime/gauges/gauge_painting.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/element_image.h"

#include <QDateTime>

namespace orvex {

namespace {

drawing::ClockReading pcClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), d.dayOfWeek() % 7};
}

} // namespace

void TOPDisplay::VirgateRefresh()
{
    const int slot = host_.model().CurrentSlot;
    TTntImage *image = ElementImage(slot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(slot);
    const screen_model::ElementTable &e = host_.model().ElementTable;
    const gauges::BarReading r = gauges::ReadBar(e, s, host_.words());
    QImage &picture = image->Picture();
    const gauges::BarPlan plan =
        gauges::PlanBar(r.value, r.minimum, r.maximum, e.Style[s], picture.width(), picture.height(),
                        static_cast<uint32_t>(e.BackColor[s]), static_cast<uint32_t>(e.ForeColor[s]));
    // The pass calls the bar in every pass; the scaled length kept as the hint spares the redraw.
    std::string &hint = controls_[s].Hint;
    if (plan.hint == hint)
        return;
    hint = plan.hint;
    gauges::PaintBar(picture, plan);
    image->update();
}

void TOPDisplay::TrackBarRefresh()
{
    const int slot = host_.model().CurrentSlot;
    TTntImage *image = ElementImage(slot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(slot);
    const screen_model::ElementTable &e = host_.model().ElementTable;
    QImage &picture = image->Picture();
    const gauges::SliderRange range = gauges::ReadSliderRange(e, s, host_.words());
    gauges::PaintSlider(picture, gauges::PlanSlider(e, s, picture.width(), picture.height(), controls_[s].Tag, range));
    image->update();
}

void TOPDisplay::DrawLEDRefresh()
{
    const int slot = host_.model().CurrentSlot;
    TTntImage *image = ElementImage(slot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(slot);
    const screen_model::ElementTable &e = host_.model().ElementTable;
    QImage &picture = image->Picture();
    const gauges::SegmentPlan plan =
        gauges::PlanSegments(e, s, picture.width(), picture.height(), controls_[s].Tag, pcClock());
    gauges::PaintSegments(picture, plan);
    image->Transparent = plan.transparent;
    image->TransparentColor = ColorOfProject(plan.background);
    image->update();
}

} // namespace orvex
