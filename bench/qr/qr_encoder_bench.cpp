// Our QR encoder against libqrencode on the same texts, versions and levels, both choosing
// segments and mask themselves. BM_Ratio times both in the same iterations and reports
// ours / libqrencode, so one run gives the comparison.

#include "screen_runtime/qr/symbol_encoder.h"

#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// One text with the exact version and level at which both encoders must make it. The name becomes
// the part after the slash in the benchmark names, as in "BM_Ratio/v1-L digits".
struct Case {
    const char *name;
    std::string text;
    int version;
    qr::ErrorLevel level;
};

// Appends whole units until the length is reached, then cuts the surplus: the 23-character "LOT
// 4711 weight=12.5kg " at length 120 grows to 138 characters and is cut to 120. The unit must not
// be empty, or the loop would not end for a length above zero.
std::string repeated(const std::string &unit, size_t length)
{
    std::string out;
    while (out.size() < length)
        out += unit;
    out.resize(length);
    return out;
}

// The list is built on the first call, so kRegistered can use it during static initialization.
const std::vector<Case> &cases()
{
    static const std::vector<Case> all = {
        {"v1-L digits", "0123456789012345678901234567890123456789", 1, qr::ErrorLevel::L},
        {"v2-M short text", "LINE 7 STATION 12 OK 20240131", 2, qr::ErrorLevel::M},
        {"v3-L element text", "ORVEX PANEL 3 LINE 2 TEMP 23.5 C", 3, qr::ErrorLevel::L},
        {"v5-M mixed", repeated("Batch 20240131-07 ok; ", 80), 5, qr::ErrorLevel::M},
        {"v10-Q mixed", repeated("LOT 4711 weight=12.5kg ", 120), 10, qr::ErrorLevel::Q},
        {"v20-H lower case", repeated("temperature reading ", 300), 20, qr::ErrorLevel::H},
        {"v40-L bytes", repeated("serial:AB12cd34;", 2900), 40, qr::ErrorLevel::L},
        {"v40-H upper case", repeated("ZEMLOR PANEL ", 1800), 40, qr::ErrorLevel::H},
        // Texts of about 1 KB, where mask scoring is most of the work.
        {"v22-L 1 KB text", repeated("operator panel line, station ok; ", 1000), 22, qr::ErrorLevel::L},
        {"v26-M 1 KB text", repeated("operator panel line, station ok; ", 1000), 26, qr::ErrorLevel::M},
        {"v29-Q 900 B mixed", repeated("Lot 4711/B weight=12.5kg; ", 900), 29, qr::ErrorLevel::Q},
        {"v21-M 1 KB upper case", repeated("ZEMLOR PANEL LINE 7 ", 1000), 21, qr::ErrorLevel::M},
        {"v25-Q 1 KB upper case", repeated("ZEMLOR PANEL LINE 7 ", 1000), 25, qr::ErrorLevel::Q},
        {"v29-H 1 KB upper case", repeated("ZEMLOR PANEL LINE 7 ", 1000), 29, qr::ErrorLevel::H},
    };
    return all;
}

QRecLevel theirLevel(qr::ErrorLevel level)
{
    switch (level) {
    case qr::ErrorLevel::L: return QR_ECLEVEL_L;
    case qr::ErrorLevel::M: return QR_ECLEVEL_M;
    case qr::ErrorLevel::Q: return QR_ECLEVEL_Q;
    case qr::ErrorLevel::H: return QR_ECLEVEL_H;
    }
    return QR_ECLEVEL_L;
}

// Holds the encoder across iterations, so that its construction stays out of the measured time.
struct Ours {
    qr::SymbolEncoder encoder;
    bool encode(const Case &c)
    {
        const auto *bytes = reinterpret_cast<const uint8_t *>(c.text.data());
        // Segment mode and mask are left to the encoder, as libqrencode also picks its own; only
        // version and level are fixed by the case.
        const auto result = encoder.encode(std::span(bytes, c.text.size()),
                                           {c.version, c.level, qr::kAutomaticMode, qr::kAutomaticMask,
                                            qr::AutoKanji::Never});
        benchmark::DoNotOptimize(encoder.matrix());
        return result.has_value();
    }
};

// libqrencode takes the version as a minimum: a symbol of another version would not compare.
bool encodeTheirs(const Case &c)
{
    // QR_MODE_8 is only a hint for text that is not kanji: digits and capitals may still get
    // denser segments. The final 1 keeps lower case as it is.
    QRcode *code = QRcode_encodeString(c.text.c_str(), c.version, theirLevel(c.level), QR_MODE_8, 1);
    const bool same = code != nullptr && code->version == c.version;
    benchmark::DoNotOptimize(code);
    // The symbol is allocated and freed within the call, so both costs count towards libqrencode's
    // time.
    QRcode_free(code);
    return same;
}

void BM_Ours(benchmark::State &state, const Case &c)
{
    auto ours = std::make_unique<Ours>();
    for (auto _ : state)
        if (!ours->encode(c)) {
            // SkipWithError only marks the run as failed; the return is what leaves the loop.
            state.SkipWithError("does not fit");
            return;
        }
}

void BM_Libqrencode(benchmark::State &state, const Case &c)
{
    for (auto _ : state)
        if (!encodeTheirs(c)) {
            state.SkipWithError("libqrencode chose another version");
            return;
        }
}

// Both encoders run back to back in each iteration and share the reading t1, so no gap between
// them goes uncounted.
void BM_Ratio(benchmark::State &state, const Case &c)
{
    using Clock = std::chrono::steady_clock;
    auto ours = std::make_unique<Ours>();
    Clock::duration oursTime{};
    Clock::duration theirsTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool oursOk = ours->encode(c);
        const auto t1 = Clock::now();
        const bool theirsOk = encodeTheirs(c);
        const auto t2 = Clock::now();
        // Checked after t2, so the test itself is not timed, and a failed pair never enters the
        // sums.
        if (!oursOk || !theirsOk) {
            state.SkipWithError("the encoders did not make the same version");
            return;
        }
        oursTime += t1 - t0;
        theirsTime += t2 - t1;
        // The benchmark's own time is that of the pair; the counters below split it.
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const double iterations = static_cast<double>(state.iterations());
    const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / iterations;
    const double theirsUs = std::chrono::duration<double, std::micro>(theirsTime).count() / iterations;
    state.counters["ours_us"] = oursUs;
    state.counters["libqrencode_us"] = theirsUs;
    // Below 1 means ours is faster: 3 us against 6 us gives 0.5. A zero divisor gives 0 instead of
    // a division by zero.
    state.counters["ours_over_libqrencode"] = theirsUs > 0 ? oursUs / theirsUs : 0;
}

// Exists for its initializer, which runs before main and so registers the three benchmarks of each
// case before BENCHMARK_MAIN looks for them.
[[maybe_unused]] const bool kRegistered = [] {
    for (const Case &c : cases()) {
        benchmark::RegisterBenchmark((std::string("BM_Ours/") + c.name).c_str(), BM_Ours, c);
        benchmark::RegisterBenchmark((std::string("BM_Libqrencode/") + c.name).c_str(), BM_Libqrencode, c);
        // Manual time is needed here because BM_Ratio sets each iteration's time itself.
        benchmark::RegisterBenchmark((std::string("BM_Ratio/") + c.name).c_str(), BM_Ratio, c)->UseManualTime();
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
