// Renderers of the dial gauge, the rotating pointer and the arc gauge: each plans its element from
// the registers with the gauges library and paints the plan on the element image.
#include "screen_model/screen_model.h"
#include "screen_runtime/gauges/dial_geometry.h"
#include "screen_runtime/gauges/step_painting.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/element_image.h"
#include "shell/project/project_header.h"

namespace orvex {

namespace {

// The dial's labels and title are in the built-in face whatever the project language.
QFont meterFont(const screen_model::FontSteps &steps, int index)
{
    // Unlike the canvas font, no style byte is applied here, so the text is neither italic nor
    // bold. The index must already lie within FontSizes, as it is not clamped.
    QFont font(QString::fromUtf8("宋体"));
    const int size = steps.FontSizes[static_cast<size_t>(index)];
    font.setPointSize(size > 0 ? size : 9);
    return font;
}

// Shared last step of the three renderers. A plan without a transparent key leaves the image's
// transparency as it was; it does not switch it off.
void showDial(TTntImage &image, const gauges::StepPlan &plan, const QFont &font)
{
    gauges::PaintPlan(image.Picture(), plan, font);
    if (plan.transparentKey) {
        image.Transparent = true;
        image.TransparentColor = ColorOfProject(*plan.transparentKey);
    }
    image.update();
}

} // namespace

// Draws only when the plan says so. PlanMeter() is given the hint of the last drawing, and the
// hint is replaced by the plan's cache only when a new drawing follows, so it keeps describing the
// picture on the screen.
void TOPDisplay::MeterRefresh()
{
    const int slot = host_.model().CurrentSlot;
    TTntImage *image = ElementImage(slot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(slot);
    const QImage &picture = image->Picture();
    const uint8_t start = host_.header().fontTableStart;
    const screen_model::FontSteps steps = screen_model::FontStepsFor(start);
    std::string &hint = controls_[s].Hint;
    const gauges::StepPlan plan = gauges::PlanMeter(host_.model().ElementTable, s, picture.width(),
                                                    picture.height(), host_.words(), steps, start, hint);
    if (!plan.draws)
        return;
    hint = plan.cache;
    showDial(*image, plan, meterFont(steps, plan.fontIndex));
}

// Paints on every call, with no hint or draws check, so sparing needless redraws is left to the
// caller.
void TOPDisplay::HandRefresh()
{
    const int slot = host_.model().CurrentSlot;
    TTntImage *image = ElementImage(slot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(slot);
    const QImage &picture = image->Picture();
    // The pointer's value comes from the control's Tag, not from the registers, and only its low
    // 16 bits count, read as signed: a Tag of 65535 becomes -1, and 40000 becomes -25536.
    const gauges::StepPlan plan = gauges::PlanHand(host_.model().ElementTable, s, picture.width(), picture.height(),
                                                   static_cast<int16_t>(controls_[s].Tag));
    showDial(*image, plan, {});
}

// Takes both the registers and the control's Tag into its plan; when the plan does not draw, the
// picture and its transparency stay untouched.
void TOPDisplay::FanRefresh()
{
    const int slot = host_.model().CurrentSlot;
    TTntImage *image = ElementImage(slot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(slot);
    const QImage &picture = image->Picture();
    const gauges::StepPlan plan = gauges::PlanFan(host_.model().ElementTable, s, picture.width(), picture.height(),
                                                  host_.words(), controls_[s].Tag);
    if (plan.draws)
        showDial(*image, plan, {});
}

} // namespace orvex
