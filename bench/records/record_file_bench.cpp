// Record files at the sizes the record buffers reach: appends that open and close the file each
// time, a full read of a 100,000-record file, and the roll-over of such a file.
#include "records/record_file/record_file_reader.h"
#include "records/record_file/record_file_writer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace records;

// Serves as the length of the prepared file, the modulus of the read index and the limit given to
// the roll-over append, so the three stay in step.
constexpr uint32_t kLargeFile = 100'000;

struct Folder {
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "record-bench-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so pattern holds the real folder name only after
        // the call succeeds; on failure path stays empty.
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

// A buffer file of n records written in one go, as a long-running buffer leaves it.
void writeLargeFile(const fs::path &file, uint32_t n)
{
    // The stream flushes and closes when the function returns, so a benchmark that opens the file
    // next finds all n records.
    std::ofstream out(file, std::ios::binary);
    const auto header = headerRecord(RecordKind::Buffer);
    out.write(reinterpret_cast<const char *>(header.data()), static_cast<std::streamsize>(header.size()));
    for (uint32_t i = 0; i < n; ++i) {
        // The index keeps counting while the value wraps at 16 bits: record 65,536 carries 0
        // again, and record 99,999 carries 34,463.
        const auto record = encodeBufferRecord(BufferRecord{i, {2024, 1, 31, 8, 5, 9}, {uint16_t(i)}});
        out.write(reinterpret_cast<const char *>(record.data()), static_cast<std::streamsize>(record.size()));
    }
}

void BM_AppendOpensAndClosesEachTime(benchmark::State &state)
{
    Folder folder;
    const auto file = folder.path / "Buffer1.db";
    uint16_t value = 0;
    for (auto _ : state) {
        // The folder starts out empty and the file is kept between iterations, so later appends
        // meet a longer file.
        const auto result = appendBufferRecord(file, {2024, 1, 31, 8, 5, 9}, {value++});
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendOpensAndClosesEachTime);

void BM_ReadLargeFileWhole(benchmark::State &state)
{
    Folder folder;
    const auto file = folder.path / "Buffer1.db";
    writeLargeFile(file, kLargeFile);
    for (auto _ : state) {
        // Opening is inside the timed loop, so its cost is part of each full read.
        auto reader = RecordFileReader::open(file, RecordKind::Buffer, TagCheck::Required);
        uint64_t sum = 0;
        reader->forEach([&](uint64_t, std::span<const uint8_t> record) {
            sum += decodeBufferRecord(record)->values[0];
            return true;
        });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLargeFile);
    // Counts the records alone; the header's bytes are left out of the rate.
    state.SetBytesProcessed(state.iterations() * kLargeFile * kBufferRecordSize);
}
BENCHMARK(BM_ReadLargeFileWhole)->Unit(benchmark::kMillisecond);

void BM_ReadOneRecordByIndex(benchmark::State &state)
{
    Folder folder;
    const auto file = folder.path / "Buffer1.db";
    writeLargeFile(file, kLargeFile);
    uint64_t index = 0;
    for (auto _ : state) {
        // As a table row is drawn: open, read one record, close.
        auto reader = RecordFileReader::open(file, RecordKind::Buffer, TagCheck::Skipped);
        benchmark::DoNotOptimize(reader->recordOrLast(index));
        // 7919 shares no factor with 100,000, so every index comes up once before any repeats: 0,
        // 7919, and so on to 95,028, then 2,947.
        index = (index + 7919) % kLargeFile;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadOneRecordByIndex);

void BM_RollOverFullLargeFile(benchmark::State &state)
{
    Folder folder;
    const auto file = folder.path / "Buffer1.db";
    writeLargeFile(file, kLargeFile);
    for (auto _ : state) {
        // The file is filled once, before the loop, so each append works on what the previous one
        // left.
        const auto result = appendBufferRecord(file, {2024, 1, 31, 8, 5, 9}, {1}, {kLargeFile});
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * kLargeFile * kBufferRecordSize);
}
BENCHMARK(BM_RollOverFullLargeFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
