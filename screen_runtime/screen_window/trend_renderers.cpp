// Renderers of the history trend, the block trend and the XY plot: each plans its element with the
// trends library and paints the plan; the history trend also moves its scroll bar.
#include "screen_model/screen_model.h"
#include "screen_runtime/gauges/step_painting.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/element_image.h"
#include "screen_runtime/trends/trend_plans.h"
#include "shell/project/project_header.h"

#include <QDateTime>
#include <QScrollBar>

#include <array>

namespace orvex {

namespace {

// Trend scales and time lines are in the built-in face whatever the project language.
QFont trendFont(const screen_model::FontSteps &steps, int index)
{
    QFont font(QString::fromUtf8("宋体"));
    // The index must be a valid position in FontSizes. A size of 0 or less becomes 9 points below,
    // because Qt accepts only point sizes above 0.
    const int size = steps.FontSizes[static_cast<size_t>(index)];
    font.setPointSize(size > 0 ? size : 9);
    return font;
}

// Visibility is applied first and does not depend on painting: a plan can show or hide the image
// and draw nothing, and the picture then keeps what was painted before.
void showTrend(TTntImage &image, const trends::TrendPlan &plan, const screen_model::FontSteps &steps)
{
    if (plan.visible)
        image.setVisible(*plan.visible);
    if (!plan.paint.draws)
        return;
    const std::array<QFont, 2> fonts{trendFont(steps, plan.scaleFont), trendFont(steps, plan.lineFont)};
    // The plan is painted straight into the image's picture, so update() has to follow for the
    // change to reach the screen.
    gauges::PaintPlan(image.Picture(), plan.paint, fonts);
    image.update();
}

trends::TrendTime now()
{
    // The clock is read once and split up. Separate readings could straddle midnight and join the
    // old date to a time of the new day.
    const QDateTime t = QDateTime::currentDateTime();
    return {t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(), t.time().second()};
}

} // namespace

void TOPDisplay::LSTrendRefresh()
{
    const int slot = host_.model().CurrentSlot;
    TTntImage *image = ElementImage(slot);
    // The scroll bar is tied to its trend by object name alone, slot 12 to "NScroll12". If the bar
    // is missing, the trend is not drawn either, even though its image exists.
    auto *bar = findChild<QScrollBar *>(QStringLiteral("NScroll") + QString::number(slot));
    if (image == nullptr || bar == nullptr)
        return;
    const auto s = static_cast<size_t>(slot);
    const screen_model::FontSteps steps = screen_model::FontStepsFor(host_.header().fontTableStart);
    // The bar itself keeps the scroll state between refreshes. Its range, page, position and
    // tooltip go into state before planning, and what state holds afterwards is written back
    // below. The tooltip is thus input to the next plan as well as text for the operator.
    trends::ScrollState state{bar->maximum(), bar->pageStep(), bar->value(), bar->toolTip().toStdString()};
    const QImage &picture = image->Picture();
    const trends::TrendPlan plan = trends::PlanHistoryTrend(
        host_.model().ElementTable, s, picture.width(), picture.height(), host_.words(), steps, controls_[s].Tag, state,
        [this](uint8_t buffer, const records::TrendRequest &request) { return host_.loadTrend(buffer, request); });
    if (plan.visible)
        bar->setVisible(*plan.visible);
    if (plan.paint.draws) {
        // The maximum goes first because a scroll bar limits its value to its range: going from
        // maximum 10 to 50 with position 40, setting the value first would leave it at 10.
        bar->setMaximum(state.max);
        bar->setPageStep(state.pageSize);
        bar->setValue(state.position);
        bar->setToolTip(QString::fromStdString(state.hint));
    }
    showTrend(*image, plan, steps);
}

// No scroll state is involved here; the plan gets the current local time on each refresh instead.
void TOPDisplay::SSTrendRefresh()
{
    const int slot = host_.model().CurrentSlot;
    TTntImage *image = ElementImage(slot);
    if (image == nullptr)
        return;
    const screen_model::FontSteps steps = screen_model::FontStepsFor(host_.header().fontTableStart);
    const QImage &picture = image->Picture();
    showTrend(*image,
              trends::PlanBlockTrend(host_.model().ElementTable, static_cast<size_t>(slot), picture.width(),
                                     picture.height(), host_.words(), steps, now()),
              steps);
}

void TOPDisplay::XYTrendRefresh()
{
    const int slot = host_.model().CurrentSlot;
    TTntImage *image = ElementImage(slot);
    if (image == nullptr)
        return;
    const QImage &picture = image->Picture();
    // PlanXYTrend takes no font steps, so showTrend gets default ones for the fonts it builds in
    // any case.
    showTrend(*image,
              trends::PlanXYTrend(host_.model().ElementTable, static_cast<size_t>(slot), picture.width(),
                                  picture.height(), host_.words()),
              {});
}

} // namespace orvex
