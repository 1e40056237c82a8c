// One benchmark that times our way and a reference way in the same iteration, so that both see
// the same machine load: the reported time is ours, and counters give both means and their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace bench_support {

class PairedTiming {
public:
    // Counters "<ours>_ms", "<reference>_ms" and "<ours>_per_<reference>".
    PairedTiming(std::string ours, std::string reference) : ours_(std::move(ours)), reference_(std::move(reference)) {}

    // The two times of one iteration, in seconds.
    void add(benchmark::State &state, double ours, double reference)
    {
        state.SetIterationTime(ours);
        oursSeconds_ += ours;
        referenceSeconds_ += reference;
    }

    void report(benchmark::State &state) const
    {
        const auto iterations = static_cast<double>(state.iterations());
        state.counters[ours_ + "_ms"] = 1000 * oursSeconds_ / iterations;
        state.counters[reference_ + "_ms"] = 1000 * referenceSeconds_ / iterations;
        state.counters[ours_ + "_per_" + reference_] = oursSeconds_ / referenceSeconds_;
    }

private:
    std::string ours_;
    std::string reference_;
    double oursSeconds_ = 0;
    double referenceSeconds_ = 0;
};

} // namespace bench_support
