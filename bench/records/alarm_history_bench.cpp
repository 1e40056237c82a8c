// A burst of 100 alarms into the alarm history while its table is shown: into a history at its
// 20,000-event limit, which drops its oldest twentieth once and appends the rest, against the
// same burst into a history well below the limit, where every alarm is a plain append. Each
// iteration starts from a fresh copy of the history, made with the timer paused. The times are
// wall times: an append that waits for a copy or a flush of another thread takes no processor
// time of this one, and the operator waits for it all the same. The first alarm of a burst, the
// one that drops the oldest twentieth at the limit, and the longest one are counters of their own.
#include "records/alarm_history/alarm_history.h"
#include "records/record_file/record_file_writer.h"
#include "shell/registers/register_images.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace records;

constexpr int kBurst = 100;

struct Folder {
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "alarm-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        path = pattern;
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

void writeHistory(const fs::path &file, uint32_t events)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const auto header = headerRecord(RecordKind::Alarm);
    out.write(reinterpret_cast<const char *>(header.data()), static_cast<std::streamsize>(header.size()));
    for (uint32_t i = 0; i < events; ++i) {
        const auto record = encodeAlarmRecord(AlarmRecord{i, {2024, 1, 31, 8, 5, 9}, 1, {}});
        out.write(reinterpret_cast<const char *>(record.data()), static_cast<std::streamsize>(record.size()));
    }
}

// A history of eventsBefore events copied into place afresh for each iteration, and the site of
// a shown alarm table.
struct Fresh {
    explicit Fresh(uint32_t eventsBefore)
    {
        writeHistory(source, eventsBefore);
        site.dataFolder = folder.path.string() + "/";
        site.now = {2024, 1, 31, 8, 5, 9};
        site.alarmTextCount = 10;
        site.text = [](uint32_t) { return std::optional<std::u16string>(u"pressure high"); };
        site.tableShown = true;
    }
    // The last iteration's drop may still be pending on the writer's worker: it ends first, so
    // that it cannot rename its copy over the fresh history.
    void place() const
    {
        finishRollOvers();
        fs::copy_file(source, folder.path / "Alarm.db", fs::copy_options::overwrite_existing);
    }
    AlarmAppendOutcome append(uint16_t value) { return Alarm_Append(value, site, *words); }

    Folder folder;
    fs::path source = folder.path / "source.db";
    AlarmSite site;
    std::unique_ptr<registers::WordImage> words = std::make_unique<registers::WordImage>();
};

void burstInto(benchmark::State &state, uint32_t eventsBefore)
{
    Fresh fresh(eventsBefore);
    using Clock = std::chrono::steady_clock;
    double firstMs = 0;
    double longestMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh.place();
        state.ResumeTiming();
        for (int i = 0; i < kBurst; ++i) {
            const auto start = Clock::now();
            const auto outcome = fresh.append(static_cast<uint16_t>(1 + i % 10));
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (i == 0)
                firstMs = std::max(firstMs, ms);
            longestMs = std::max(longestMs, ms);
            if (!outcome.appended)
                state.SkipWithError("an alarm was not appended");
        }
    }
    finishRollOvers();   // before the folder goes
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.counters["first_ms_max"] = firstMs;
    // The first alarm at the limit starts the drop; none may wait for it.
    state.counters["longest_ms"] = longestMs;
}

void BM_AlarmBurstAtTheLimit(benchmark::State &state)
{
    burstInto(state, kAlarmHistoryLimit);
}
BENCHMARK(BM_AlarmBurstAtTheLimit)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_AlarmBurstBelowTheLimit(benchmark::State &state)
{
    burstInto(state, kAlarmHistoryLimit / 2);
}
BENCHMARK(BM_AlarmBurstBelowTheLimit)->UseRealTime()->Unit(benchmark::kMillisecond);

// One alarm into a fresh history, as the operator meets it at the limit: the first alarm there,
// which starts the drop of the oldest thousand, against one alarm well below the limit.
void oneAlarmInto(benchmark::State &state, uint32_t eventsBefore)
{
    Fresh fresh(eventsBefore);
    for (auto _ : state) {
        state.PauseTiming();
        fresh.place();
        state.ResumeTiming();
        if (!fresh.append(1).appended)
            state.SkipWithError("the alarm was not appended");
    }
    finishRollOvers();
}

void BM_FirstAlarmAtTheLimit(benchmark::State &state)
{
    oneAlarmInto(state, kAlarmHistoryLimit);
}
// Each alarm at the limit leaves a copy and a flush to wait for before the next fresh history.
BENCHMARK(BM_FirstAlarmAtTheLimit)->UseRealTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_OneAlarmBelowTheLimit(benchmark::State &state)
{
    oneAlarmInto(state, kAlarmHistoryLimit / 2);
}
BENCHMARK(BM_OneAlarmBelowTheLimit)->UseRealTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
