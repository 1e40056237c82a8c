// One refresh pass over a screen of 16, 64 or 255 elements, as the 100 ms timer runs it: with
// nothing changed, with one register off the screen moving (the usual pass of a running plant),
// with every element changed, and the pass that also builds the read scheme. The mix holds the value kinds and the kinds whose state is a text (strings,
// QR codes, the clock, the seven-segment clock, the block and XY trends' sums).
#include "platform/local_formats.h"
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/refresh/refresh_pass.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace screen_model;

// The clock stands still, so that an unchanged pass stays unchanged; its texts are made by the
// platform's own formats, as the screen window makes them.
struct CountingSink final : screen_refresh::RefreshSink {
    long renders = 0;
    long codes = 0;
    const int64_t clockSecond = QDateTime(QDate(2024, 1, 2), QTime(10, 11, 12)).toSecsSinceEpoch();
    void Render(int) override { ++renders; }
    void ShowControl(int, bool) override {}
    void EnableControl(int, bool) override {}
    void RunGif(int, bool) override {}
    void PlaySound(int) override {}
    void SetQRCode(int, std::string_view) override { ++codes; }
    void RefreshNotepad(int) override {}
    int64_t ClockSecond() override { return clockSecond; }
    std::string DateText(int64_t second) override
    {
        return platform::shortDateText(QDateTime::fromSecsSinceEpoch(second).date()).toStdString();
    }
    std::string TimeText(int64_t second) override
    {
        return platform::longTimeText(QDateTime::fromSecsSinceEpoch(second).time()).toStdString();
    }
};

// A trend's parameter string: "0" everywhere but the fields given (1-based position, digits).
ElementFields withParameters(ElementFields element, std::initializer_list<std::pair<size_t, std::string_view>> fields)
{
    std::string all(100, '0');
    for (const auto &[position, digits] : fields)
        all.replace(position - 1, digits.size(), digits);
    element.Text1.assign(std::string_view(all).substr(0, 50));
    element.Text2.assign(std::string_view(all).substr(50));
    return element;
}

// Every element reads the four words from its Address; the value kinds also find their offset
// words in Param1 and Param2.
struct Prototype {
    ElementFields element;
    bool offsetWords = true;
};

const Prototype kMix[] = {
    {{.Kind = ekRegister}},
    {{.Kind = ekLamp}},
    {{.Kind = ekDText}},
    {{.Kind = ekChText, .AreaFormat = 8}},                               // 8 characters
    {{.Kind = ekBmp, .Opt1 = 1}},
    {{.Kind = ekRectangle, .Opt1 = 1}},
    {{.Kind = ekMonogram}},
    {{.Kind = ekMeter}, false},
    {{.Kind = ekDrawLED}},
    {{.Kind = ekHand}},
    {{.Kind = ekTrackBar}},
    {{.Kind = ekDropDownBox}},
    {{.Kind = ekBitManipulation}},
    {{.Kind = ekRegister, .AreaFormat = 0x01}},                          // 32 bits
    {{.Kind = ekQRCode, .Param3 = 8}, false},                            // 8 characters
    {{.Kind = ekDate}},
    {{.Kind = ekTime}},
    {{.Kind = ekDrawLED, .Param5 = 1}},                                  // the date
    {{.Kind = ekDrawLED, .Param5 = 2}},                                  // the time
    {withParameters({.Kind = ekSSTrend}, {{1, "1"}, {22, "04"}}), false},   // one pen of 4 points
    {withParameters({.Kind = ekXYTrend, .Param1 = 2}, {{1, "1"}}), false},  // one pen of 2 x,y points
};

void fillScreen(ScreenModel &model, screen_refresh::ControlTable &controls, int elements)
{
    for (int slot = 0; slot < elements; ++slot) {
        const Prototype &p = kMix[static_cast<size_t>(slot) % std::size(kMix)];
        ElementFields element = p.element;
        element.Address = static_cast<uint16_t>(4 * slot);
        if (p.offsetWords) {
            element.Param1 = 4 * slot + 1;
            element.Param2 = 4 * slot + 2;
        }
        StoreSlot(model.ElementTable, slot, element);
        controls[static_cast<size_t>(slot)].exists = true;
    }
}

class RefreshFixture {
public:
    explicit RefreshFixture(int elements)
    {
        fillScreen(*model, controls, elements);
        setRegisters(1);
    }

    // Both bytes of every word are letters, so that the strings run to their full length.
    void setRegisters(uint16_t value)
    {
        for (int address = 0; address < 4 * 255; ++address)
            words->write(0, address, static_cast<uint16_t>(0x4141 + value % 16 + address % 7));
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
    f.sink.codes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.run());
    state.counters["renders"] = static_cast<double>(f.sink.renders + f.sink.codes);
}
BENCHMARK(BM_PassNothingChanged)->Arg(16)->Arg(64)->Arg(255)->Unit(benchmark::kMicrosecond);

// A running plant: a register the link polls for another screen moves before every pass.
void BM_PassOneRegisterOffScreenMoving(benchmark::State &state)
{
    RefreshFixture f(static_cast<int>(state.range(0)));
    f.run();
    f.sink.renders = 0;
    f.sink.codes = 0;
    uint16_t value = 0;
    for (auto _ : state) {
        f.words->write(0, 5000, ++value);
        benchmark::DoNotOptimize(f.run());
    }
    state.counters["renders"] = static_cast<double>(f.sink.renders + f.sink.codes);
}
BENCHMARK(BM_PassOneRegisterOffScreenMoving)->Arg(16)->Arg(64)->Arg(255)->Unit(benchmark::kMicrosecond);

// The register writes of each round (about a thousand words and bits) are timed with the pass.
// The clock does not change, so its elements are the ones not drawn again.
void BM_PassAllChanged(benchmark::State &state)
{
    RefreshFixture f(static_cast<int>(state.range(0)));
    uint16_t value = 1;
    for (auto _ : state) {
        f.setRegisters(++value);
        benchmark::DoNotOptimize(f.run());
    }
    state.counters["renders/pass"] =
        benchmark::Counter(static_cast<double>(f.sink.renders + f.sink.codes), benchmark::Counter::kAvgIterations);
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
