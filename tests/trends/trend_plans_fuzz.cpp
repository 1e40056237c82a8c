// Any element fields, registers and curve slot through the three trend plans: no read outside the
// slot or the images, no division by zero, and a bounded number of steps.
#include "screen_model/element_table.h"
#include "screen_runtime/trends/trend_plans.h"
#include "shell/helpers/byte_reader.h"
#include "shell/registers/register_images.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::string_view textOf(shell::ByteReader &r, size_t count)
{
    const auto bytes = r.bytes(count);
    if (!bytes)
        return {};
    return {reinterpret_cast<const char *>(bytes->data()), bytes->size()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const auto table = std::make_unique<screen_model::ElementTable>();
    static const auto words = std::make_unique<registers::WordImage>();
    static const auto slot = std::make_unique<records::TrendSlot>();
    screen_model::FontSteps fonts;
    fonts.FontSizes.fill(9);
    fonts.CharWidths.fill(6);
    fonts.CharHeights.fill(12);

    shell::ByteReader r(std::span<const uint8_t>(data, size));
    screen_model::ElementTable &e = *table;
    const size_t s = 0;
    const int width = r.u16().value_or(0) % 2100;
    const int height = r.u16().value_or(0) % 700;
    const int kind = r.u8().value_or(0) % 3;
    e.Text1[s].assign(textOf(r, 50));
    e.Text2[s].assign(textOf(r, 50));
    e.ShortText1[s].assign(textOf(r, 20));
    e.ShortText2[s].assign(textOf(r, 20));
    e.AreaFormat[s] = r.u8().value_or(0);
    e.Address[s] = r.u16().value_or(0);
    e.Param1[s] = static_cast<int32_t>(r.u32().value_or(0));
    e.Param2[s] = static_cast<int32_t>(r.u32().value_or(0));
    e.Param3[s] = r.u16().value_or(0);
    e.Param4[s] = r.u16().value_or(0);
    e.Param5[s] = r.u8().value_or(0);
    e.Flags[s] = r.u16().value_or(0);
    e.Style[s] = r.u16().value_or(0);
    e.Opt1[s] = r.u8().value_or(0);
    e.Opt2[s] = r.u8().value_or(0);
    e.Opt3[s] = r.u8().value_or(0);
    trends::ScrollState bar{r.u16().value_or(0), r.u16().value_or(0) % 300, r.u16().value_or(0), {}};
    slot->fill(static_cast<int32_t>(r.u32().value_or(0)));
    (*slot)[6] = static_cast<int32_t>(r.u32().value_or(0));

    // The rest: register writes of area, address and value, at most 256 of them.
    std::vector<std::pair<int, int>> written;
    while (written.size() < 256) {
        const auto area = r.u8();
        const auto address = r.u16();
        const auto value = r.u16();
        if (!area || !address || !value)
            break;
        written.emplace_back(*area % 16, *address);
        words->write(*area % 16, *address, *value);
    }

    trends::TrendPlan plan;
    switch (kind) {
    case 0:
        plan = trends::PlanHistoryTrend(e, s, width, height, *words, fonts, 1, bar,
                                        [&](uint8_t, const records::TrendRequest &) { return slot.get(); });
        break;
    case 1:
        plan = trends::PlanBlockTrend(e, s, width, height, *words, fonts, trends::TrendTime{2026, 1, 2, 3, 4, 5});
        break;
    default:
        plan = trends::PlanXYTrend(e, s, width, height, *words);
        break;
    }
    // Five pens of a page, three of a block, grids of 255 lines: a few thousand steps at most.
    if (plan.paint.steps.size() > 20000)
        __builtin_trap();
    for (const auto &[area, address] : written)
        words->write(area, address, 0);
    return 0;
}
