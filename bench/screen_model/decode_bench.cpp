// Decoding a screen on a screen change: 16, 64 or 255 elements of mixed kinds, a screen at the
// end of a project image of 5 MiB, and the index of the screens built once at load; beside them
// the screen change as Orvex makes it, from the tables kept at the load, and what keeping them
// costs the load.
#include "screen_model/project_constants.h"
#include "screen_model/screen_model.h"
#include "screen_model/screen_tables.h"
#include "tests/support/project_builder/project_builder.h"
#include "tests/support/project_builder/samples.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace pb = project_builder;

// The kinds 1..46 over and over: of 255 elements about 55 list elements, the rest ordinary.
pb::Screen mixedScreen(uint8_t number, size_t elements = 255)
{
    const auto kinds = pb::OneOfEachKind();
    pb::Screen screen{.number = number, .title = "Mixed;Gemischt"};
    while (screen.elements.size() < elements)
        screen.elements.push_back(kinds[screen.elements.size() % kinds.size()]);
    return screen;
}

void decode(benchmark::State &state, const std::vector<uint8_t> &image, int screen, int elements = 255)
{
    const auto model = std::make_unique<screen_model::ScreenModel>();
    const auto settings = screen_model::SettingsFromHeader(image);
    const screen_model::ScreenIndex screens(image);
    const auto first = screen_model::DecodeScreen(*model, image, screens, screen, settings);
    if (!first || first->elementsRead != elements || first->cutShort) {
        state.SkipWithError("the benchmark screen does not decode whole");
        return;
    }
    for (auto _ : state) {
        auto result = screen_model::DecodeScreen(*model, image, screens, screen, settings);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
}

// Arguments: the elements of the screen, and the extra languages its records carry.
void BM_DecodeMixedScreen(benchmark::State &state)
{
    const auto elements = static_cast<int>(state.range(0));
    pb::Project project;
    project.extraLanguageCount = static_cast<uint8_t>(state.range(1));
    project.screens = {mixedScreen(1, static_cast<size_t>(elements))};
    decode(state, pb::LoadedImage(project), 1, elements);
}
BENCHMARK(BM_DecodeMixedScreen)->ArgsProduct({{16, 64, 255}, {0, 2}})->Unit(benchmark::kMicrosecond);

// A full-size image whose second screen lies at its very end.
std::vector<uint8_t> fullImage()
{
    pb::Project project;
    project.screens = {mixedScreen(1)};
    auto image = pb::LoadedImage(project);
    const auto last = pb::EncodeScreen(mixedScreen(2), 0);
    image.resize(project::kProjectImageCapacity - last.size(), 0x11);
    image.insert(image.end(), last.begin(), last.end());
    return image;
}

// The screen wanted lies at the end of the image: with the index, as fast as the first.
void BM_DecodeLastScreenOfFullImage(benchmark::State &state)
{
    decode(state, fullImage(), 2);
}
BENCHMARK(BM_DecodeLastScreenOfFullImage)->Unit(benchmark::kMicrosecond);

// What the index costs, once per project load.
void BM_IndexScreensOfFullImage(benchmark::State &state)
{
    const auto image = fullImage();
    for (auto _ : state) {
        screen_model::ScreenIndex screens(image);
        benchmark::DoNotOptimize(screens);
    }
}
BENCHMARK(BM_IndexScreensOfFullImage)->Unit(benchmark::kMicrosecond);

// A screen change of Orvex: the kept tables of the screen copied into the shown model. The
// argument is the elements of the screen.
void BM_ShowKeptScreen(benchmark::State &state)
{
    const auto elements = static_cast<size_t>(state.range(0));
    pb::Project project;
    project.screens = {mixedScreen(1, elements), mixedScreen(2, elements)};
    const auto image = pb::LoadedImage(project);
    const screen_model::ScreenIndex screens(image);
    const screen_model::ScreenTables tables(image, screens, screen_model::SettingsFromHeader(image));
    const auto model = std::make_unique<screen_model::ScreenModel>();
    const auto first = tables.Show(*model, 1);
    if (!first || first->elementsRead != static_cast<int>(elements) || first->cutShort) {
        state.SkipWithError("the benchmark screen does not decode whole");
        return;
    }
    int screen = 1;
    for (auto _ : state) {
        // From the other screen each time, as a switch does.
        screen = 3 - screen;
        auto result = tables.Show(*model, screen);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ShowKeptScreen)->Arg(16)->Arg(64)->Arg(255)->Unit(benchmark::kMicrosecond);

// What the load pays for it: 240 screens of 1 or 255 elements each decoded and kept.
void BM_KeepTablesOfFullProject(benchmark::State &state)
{
    pb::Project project;
    for (int n = 1; n <= 240; ++n)
        project.screens.push_back(mixedScreen(static_cast<uint8_t>(n), static_cast<size_t>(state.range(0))));
    const auto image = pb::LoadedImage(project);
    const screen_model::ScreenIndex screens(image);
    const auto settings = screen_model::SettingsFromHeader(image);
    size_t bytes = 0;
    for (auto _ : state) {
        screen_model::ScreenTables tables(image, screens, settings);
        bytes = tables.bytes();
        benchmark::DoNotOptimize(tables);
    }
    state.counters["kept_bytes"] = static_cast<double>(bytes);
    state.counters["image_bytes"] = static_cast<double>(image.size());
}
BENCHMARK(BM_KeepTablesOfFullProject)->Arg(1)->Arg(255)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
