// The history trend (kind 4), the block trend (kind 29) and the XY plot (kind 30): scales, point
// lists and texts as steps in the element image's coordinates.
#pragma once

#include "records/record_buffers/trend_store.h"
#include "screen_model/font_steps.h"
#include "screen_runtime/gauges/paint_steps.h"
#include "screen_runtime/trends/trend_parts.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace registers {
class WordImage;
}
namespace screen_model {
struct ElementTable;
}

namespace trends {

// Labels name font 0 (the scale) or font 1 (the time line or axis), both in the fixed face.
struct TrendPlan {
    gauges::StepPlan paint;
    std::optional<bool> visible;   // set: the image (and scroll bar) is shown or hidden
    int scaleFont = 0;             // font-size indexes of fonts 0 and 1
    int lineFont = 0;
};

// The history trend's scroll bar: Position runs 0..Max.
struct ScrollState {
    int max = 0;
    int pageSize = 0;
    int position = 0;
    std::string hint;
};

// Fills one curve slot for the record buffer numbered `buffer` (0-based) and gives it, or
// nullptr when there is no such slot.
using TrendLoader = std::function<const records::TrendSlot *(uint8_t buffer, const records::TrendRequest &)>;

// The history trend's scale margin u in pixels; 0 without a scale.
int ScaleMargin(const screen_model::ElementTable &e, size_t s, const screen_model::FontSteps &fonts);

// The history trend of the curve slot `slot`: moves the page and the cursor in bar, Param1 and
// Address, loads the page and plans it.
TrendPlan PlanHistoryTrend(screen_model::ElementTable &e, size_t s, int width, int height,
                           const registers::WordImage &words, const screen_model::FontSteps &fonts, int32_t slot,
                           ScrollState &bar, const TrendLoader &load);

// The block trend from its register block; `now` is the PC's time for a time axis.
TrendPlan PlanBlockTrend(const screen_model::ElementTable &e, size_t s, int width, int height,
                         const registers::WordImage &words, const screen_model::FontSteps &fonts,
                         const TrendTime &now);

// The XY plot from its X and Y register blocks.
TrendPlan PlanXYTrend(const screen_model::ElementTable &e, size_t s, int width, int height,
                      const registers::WordImage &words);

} // namespace trends
