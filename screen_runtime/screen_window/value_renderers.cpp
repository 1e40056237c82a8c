// Renderers of the elements that show a register value, a string or the clock.
#include "screen_model/screen_model.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/text_plans.h"
#include "screen_runtime/screen_window/text_target.h"

#include <QDateTime>

namespace orvex {

namespace {

drawing::ClockReading clockNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // Qt numbers the days from Monday = 1 to Sunday = 7; the remainder turns Sunday into 0 and
    // leaves Monday to Saturday as 1 to 6. Date and time come from one reading, so they belong to
    // the same moment.
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), d.dayOfWeek() % 7};
}

} // namespace

void TOPDisplay::RegisterRefresh()
{
    if (const auto t = CurrentTextTarget(*this, host_)) {
        const auto &c = controls_[t->slot];
        // Tag is passed on as plain bits, -1 as 0xFFFFFFFF; whether they are read as signed is
        // settled by the element's Opt2 in the drawing.
        const auto bits = static_cast<uint32_t>(c.Tag);
        DrawTextElement(t->image, NumericDisplayDrawing(host_.model().ElementTable, t->slot, bits, c.enabled, t->setting));
    }
}

void TOPDisplay::ChTextRefresh()
{
    if (const auto t = CurrentTextTarget(*this, host_))
        DrawTextElement(t->image,
                        CharStringDrawing(host_.model().ElementTable, t->slot, controls_[t->slot].Hint, t->setting));
}

// Serves dates and times alike, since DateTimeDrawing tells them apart by the element's Kind.
void TOPDisplay::DateTimeRefresh()
{
    if (const auto t = CurrentTextTarget(*this, host_))
        DrawTextElement(t->image, DateTimeDrawing(host_.model().ElementTable, t->slot, clockNow(), t->setting));
}

} // namespace orvex
