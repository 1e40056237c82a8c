// One refresh pass over a screen of 16, 64 or 255 value elements, as the 100 ms timer runs it:
// with nothing changed (the usual pass), with every element changed, and the pass that also
// builds the read scheme.
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/refresh/refresh_pass.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace screen_model;

struct CountingSink final : screen_refresh::RefreshSink {
    long renders = 0;
    void Render(int) override { ++renders; }
    void ShowControl(int, bool) override {}
    void EnableControl(int, bool) override {}
    void RunGif(int, bool) override {}
    void PlaySound(int) override {}
    void SetQRCode(int, std::string_view) override {}
    void RefreshNotepad(int) override {}
    std::string DateText() override { return "2024/1/2"; }
    std::string TimeText() override { return "10:11:12"; }
};

// The kinds that read registers, each bound to registers of its own (four words per slot).
void fillScreen(ScreenModel &model, screen_refresh::ControlTable &controls, int elements)
{
    constexpr ElementKind kinds[] = {ekRegister, ekLamp, ekDText, ekChText, ekBmp, ekRectangle, ekMonogram,
                                     ekMeter, ekDrawLED, ekHand, ekTrackBar, ekDropDownBox, ekBitManipulation,
                                     ekRegister};
    ElementTable &e = model.ElementTable;
    for (int slot = 0; slot < elements; ++slot) {
        const auto s = static_cast<size_t>(slot);
        const ElementKind kind = kinds[s % std::size(kinds)];
        e.Kind[s] = kind;
        e.Address[s] = static_cast<uint16_t>(4 * slot);
        e.AreaFormat[s] = kind == ekChText ? 8 : kind == ekRegister && slot % 2 ? 0x01 : 0x00;
        e.Param1[s] = 4 * slot + 1;
        e.Param2[s] = kind == ekMeter ? 0 : 4 * slot + 2;
        e.Opt1[s] = kind == ekRectangle || kind == ekBmp ? 1 : 0;
        controls[s].exists = true;
    }
}

class RefreshFixture {
public:
    explicit RefreshFixture(int elements)
    {
        fillScreen(*model, controls, elements);
        setRegisters(1);
    }

    void setRegisters(uint16_t value)
    {
        for (int address = 0; address < 4 * 255; ++address)
            words->write(0, address, static_cast<uint16_t>(value + address % 7));
        for (int index = 0; index < 4 * 255; ++index)
            bits->write(0, index, value & 1);
    }

    screen_refresh::PassResult run()
    {
        screen_refresh::PassInputs in{*model, controls, *words, *bits, {}, 0};
        return pass.Timer1Timer(in, sink);
    }

    std::unique_ptr<ScreenModel> model = std::make_unique<ScreenModel>();
    screen_refresh::ControlTable controls{};
    std::unique_ptr<registers::WordImage> words = std::make_unique<registers::WordImage>();
    std::unique_ptr<registers::BitImage> bits = std::make_unique<registers::BitImage>();
    screen_refresh::RefreshPass pass;
    CountingSink sink;
};

void BM_PassNothingChanged(benchmark::State &state)
{
    RefreshFixture f(static_cast<int>(state.range(0)));
    f.run();
    f.sink.renders = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.run());
    state.counters["renders"] = static_cast<double>(f.sink.renders);
}
BENCHMARK(BM_PassNothingChanged)->Arg(16)->Arg(64)->Arg(255)->Unit(benchmark::kMicrosecond);

// The register writes of each round (about a thousand words and bits) are timed with the pass.
void BM_PassAllChanged(benchmark::State &state)
{
    RefreshFixture f(static_cast<int>(state.range(0)));
    uint16_t value = 1;
    for (auto _ : state) {
        f.setRegisters(++value);
        benchmark::DoNotOptimize(f.run());
    }
    state.counters["renders/pass"] = benchmark::Counter(static_cast<double>(f.sink.renders), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PassAllChanged)->Arg(16)->Arg(64)->Arg(255)->Unit(benchmark::kMicrosecond);

void BM_PassBuildingTheReadScheme(benchmark::State &state)
{
    RefreshFixture f(static_cast<int>(state.range(0)));
    f.run();
    for (auto _ : state) {
        f.pass.ReadSchemePending = true;
        benchmark::DoNotOptimize(f.run());
    }
    state.counters["entries"] = static_cast<double>(f.pass.scheme.ReadSchemeList1().size());
}
BENCHMARK(BM_PassBuildingTheReadScheme)->Arg(16)->Arg(64)->Arg(255)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
