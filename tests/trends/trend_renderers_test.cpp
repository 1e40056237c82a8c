// The trend renderers in a screen window: their place in the renderer table, and the history
// trend drawn from the host's curve slot with its scroll bar moved.
#include "tests/screen_window/fake_host.h"

#include "screen_model/element_kinds.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_renderers.h"
#include "screen_runtime/screen_window/element_image.h"
#include "tests/support/project_builder/project_builder.h"

#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

namespace pb = project_builder;
using namespace screen_model;
using orvex::TOPDisplay;
using screen_window_test::FakeHost;

constexpr uint32_t kBack = 0xFFFFFF;
constexpr uint32_t kFore = 0x000000;
constexpr uint32_t kPen = 0x0000FF;

QRgb rgb(uint32_t projectColour) { return drawing::DrawingColor(projectColour).rgb(); }

TEST(RendererTable, NamesTheTrendRenderers)
{
    EXPECT_EQ(orvex::RendererOf(ekLSTrend), &TOPDisplay::LSTrendRefresh);
    EXPECT_EQ(orvex::RendererOf(ekSSTrend), &TOPDisplay::SSTrendRefresh);
    EXPECT_EQ(orvex::RendererOf(ekXYTrend), &TOPDisplay::XYTrendRefresh);
}

TEST(HistoryTrendRenderer, DrawsTheHostsCurveSlotAndMovesTheScrollBar)
{
    FakeHost host;
    QWidget hostPanel;
    hostPanel.resize(640, 480);
    pb::Project project;
    project.screens = {pb::Screen{
        .number = 1,
        .title = "One;One",
        .elements = {pb::RecordTrendElement{
            .trend = {.head = {.left = 10, .top = 10, .width = 101, .height = 60, .background = kBack,
                               .foreground = kFore}}}}}};
    const auto image = pb::LoadedImage(project);
    ASSERT_TRUE(DecodeScreen(host.model(), image, 1, SettingsFromHeader(image)).has_value());
    ElementTable &e = host.model().ElementTable;
    ASSERT_EQ(e.Kind[0], ekLSTrend);
    e.Opt1[0] = 1;   // no time line
    e.Opt2[0] = 1;   // no scale: the plot starts at the left edge
    e.Param5[0] = 2;
    // Pen 1: a line from 0 to 100 at value 0 of the records; no grid.
    std::string fields = "1" "0000FF" "0" "1" "00000064" "0000" "00" + std::string(75, '0') + "1";
    e.Text1[0].assign(std::string_view(fields).substr(0, 50));
    e.Text2[0].assign(std::string_view(fields).substr(50));
    records::TrendSlot &slot = *host.trendStore_.slot(1);
    slot[6] = 3;
    slot[15] = 0;
    slot[16] = 100;
    slot[17] = 0;

    TOPDisplay display(&hostPanel);
    auto *bar = display.findChild<QScrollBar *>(QStringLiteral("NScroll0"));
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(host.trendRequests_.empty()) << "the creation step draws the trend once";
    EXPECT_EQ(host.trendRequests_.back().first, 2);
    EXPECT_EQ(host.trendRequests_.back().second.slot, 1);
    EXPECT_EQ(host.trendRequests_.back().second.count, 11);
    // Three records fit in one page: one page, the cursor back at the left.
    EXPECT_EQ(bar->maximum(), 11);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->toolTip(), QString());
    EXPECT_EQ(e.Address[0], 0);
    EXPECT_EQ(e.Param1[0], 3);

    const QImage &picture = display.ElementImage(0)->Picture();
    EXPECT_EQ(picture.pixel(10, 0), rgb(kPen)) << "the peak of the curve";
    EXPECT_EQ(picture.pixel(60, 0), rgb(kFore)) << "the plot frame";
    EXPECT_EQ(picture.pixel(60, 20), rgb(kBack));

    // The buffer grows past a page while the page shows its start: the page creeps forward.
    slot[6] = 40;
    display.RenderSlot(0);
    EXPECT_EQ(bar->maximum(), 40);
    EXPECT_EQ(host.trendRequests_.back().second.first, 1);
    display.RenderSlot(0);
    EXPECT_EQ(host.trendRequests_.back().second.first, 2);
    EXPECT_EQ(bar->value(), 2);
}

} // namespace
