// Appending to a record buffer that is full: the file drops its oldest records in steps, on a
// worker thread beside the appends, so an append should cost about what it costs in an empty
// buffer, and stay near a SQLite table that keeps its newest 100,000 rows (one insert and one
// delete per sample). Both write without fsync per sample: the record file is opened, written and closed; SQLite runs with
// synchronous=OFF in WAL mode over a connection kept open.
#include "bench/support/paired_timing.h"
#include "records/record_file/record_file_writer.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace records;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kCapacity = 100'000;
// Each iteration appends this many samples to both, so that every iteration crosses one
// roll-over of our file (one per 5000 appends at this capacity).
constexpr int kBatch = 5000;
const RecordTime kNow{2024, 1, 31, 8, 5, 9};

struct Folder {
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "full-buffer-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        path = pattern;
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

void writeBufferFile(const fs::path &file, uint32_t records)
{
    std::ofstream out(file, std::ios::binary);
    const auto header = headerRecord(RecordKind::Buffer);
    out.write(reinterpret_cast<const char *>(header.data()), static_cast<std::streamsize>(header.size()));
    for (uint32_t i = 0; i < records; ++i) {
        const auto record = encodeBufferRecord(BufferRecord{i, kNow, {uint16_t(i)}});
        out.write(reinterpret_cast<const char *>(record.data()), static_cast<std::streamsize>(record.size()));
    }
}

class SqliteBuffer {
public:
    SqliteBuffer(const fs::path &file, uint32_t rows)
    {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK)
            throw std::runtime_error("sqlite3_open");
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=OFF");
        exec("CREATE TABLE Buffer (ID INTEGER PRIMARY KEY, N1 TEXT, N2 TEXT, N3 INTEGER, N4 INTEGER, N5 INTEGER, "
             "N6 INTEGER, N7 INTEGER, N8 INTEGER, N9 INTEGER, N10 INTEGER, N11 INTEGER, N12 INTEGER)");
        prepare(&insert_, "INSERT INTO Buffer (N1, N2, N3, N4, N5, N6, N7, N8, N9, N10, N11, N12) "
                          "VALUES ('2024-01-31', '08:05:09', ?, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
        prepare(&dropOldest_, "DELETE FROM Buffer WHERE ID = (SELECT MIN(ID) FROM Buffer)");
        exec("BEGIN");
        for (uint32_t i = 0; i < rows; ++i)
            insertRow(int(i));
        exec("COMMIT");
    }
    ~SqliteBuffer()
    {
        sqlite3_finalize(insert_);
        sqlite3_finalize(dropOldest_);
        sqlite3_close(db_);
    }

    // One sample into a full table: its own transaction, as a record is its own append.
    void append(int value)
    {
        exec("BEGIN");
        insertRow(value);
        step(dropOldest_);
        exec("COMMIT");
    }

private:
    void exec(const char *sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    void prepare(sqlite3_stmt **statement, const char *sql)
    {
        if (sqlite3_prepare_v2(db_, sql, -1, statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    void step(sqlite3_stmt *statement)
    {
        if (sqlite3_step(statement) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
        sqlite3_reset(statement);
    }
    void insertRow(int value)
    {
        sqlite3_bind_int(insert_, 1, value);
        step(insert_);
    }

    sqlite3 *db_ = nullptr;
    sqlite3_stmt *insert_ = nullptr;
    sqlite3_stmt *dropOldest_ = nullptr;
};

// The batch's seconds; longest keeps the slowest single append seen, in seconds.
double appendBatch(const fs::path &file, uint16_t &value, double *longest = nullptr)
{
    const auto start = Clock::now();
    auto before = start;
    for (int i = 0; i < kBatch; ++i) {
        const auto result = appendBufferRecord(file, kNow, {value++}, {kCapacity});
        if (!result)
            throw std::runtime_error(result.error().text);
        benchmark::DoNotOptimize(result);
        if (longest != nullptr) {
            const auto after = Clock::now();
            *longest = std::max(*longest, std::chrono::duration<double>(after - before).count());
            before = after;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A full file drops its oldest on a worker thread beside the appends; it ends here, untimed,
    // so that it does not run into the batch measured next.
    finishRollOvers();
    return seconds;
}

void BM_FullBufferAgainstSqlite(benchmark::State &state)
{
    Folder folder;
    const auto file = folder.path / "Buffer1.db";
    writeBufferFile(file, kCapacity);
    SqliteBuffer sqlite(folder.path / "Buffer1.sqlite", kCapacity);
    bench_support::PairedTiming timing("record_file", "sqlite3");
    uint16_t value = 0;
    for (auto _ : state) {
        const double ours = appendBatch(file, value);
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            sqlite.append(i);
        timing.add(state, ours, std::chrono::duration<double>(Clock::now() - start).count());
    }
    timing.report(state);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_FullBufferAgainstSqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The same appends into a full file and into one that is far from full.
void BM_FullBufferAgainstEmptyBuffer(benchmark::State &state)
{
    Folder folder;
    const auto full = folder.path / "Buffer1.db";
    const auto empty = folder.path / "Buffer2.db";
    writeBufferFile(full, kCapacity);
    bench_support::PairedTiming timing("full", "empty");
    uint16_t fullValue = 0;
    uint16_t emptyValue = 0;
    double longestFull = 0;
    double longestEmpty = 0;
    for (auto _ : state) {
        const double ours = appendBatch(full, fullValue, &longestFull);
        timing.add(state, ours, appendBatch(empty, emptyValue, &longestEmpty));
    }
    timing.report(state);
    // The sampling of twelve buffers every second must never hold up the screen.
    state.counters["longest_full_append_ms"] = longestFull * 1e3;
    state.counters["longest_empty_append_ms"] = longestEmpty * 1e3;
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_FullBufferAgainstEmptyBuffer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
