// Decoding a screen on a screen change: 16, 64 or 255 elements of mixed kinds, a screen at the
// end of a project image of 5 MiB, and the index of the screens built once at load.
#include "screen_model/project_constants.h"
#include "screen_model/screen_model.h"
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

} // namespace

BENCHMARK_MAIN();
