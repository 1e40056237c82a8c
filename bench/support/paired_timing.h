// One benchmark that times our way and a reference way in the same iteration, so that both see
// the same machine load: the reported time is ours, and counters give both means and their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bench_support {

class PairedTiming {
public:
    // Counters "<ours>_ms", "<reference>_ms", "<ours>_per_<reference>" (of the means) and
    // "<ours>_per_<reference>_median" (the middle of the iterations' own ratios: on a loaded
    // machine one iteration that lost the processor moves the mean, not the median).
    PairedTiming(std::string ours, std::string reference) : ours_(std::move(ours)), reference_(std::move(reference)) {}

    // The two times of one iteration, in seconds.
    void add(benchmark::State &state, double ours, double reference)
    {
        state.SetIterationTime(ours);
        oursSeconds_ += ours;
        referenceSeconds_ += reference;
        if (reference > 0)
            ratios_.push_back(ours / reference);
    }

    // Times both in one iteration, each going first in every other one, so that what the first
    // warms (caches, fonts, the page cache of a file) serves each side as often.
    template <typename Ours, typename Reference>
    void addInTurn(benchmark::State &state, Ours &&ours, Reference &&reference)
    {
        const double first = oursFirst_ ? ours() : reference();
        const double second = oursFirst_ ? reference() : ours();
        add(state, oursFirst_ ? first : second, oursFirst_ ? second : first);
        oursFirst_ = !oursFirst_;
    }

    void report(benchmark::State &state) const
    {
        const auto iterations = static_cast<double>(state.iterations());
        state.counters[ours_ + "_ms"] = 1000 * oursSeconds_ / iterations;
        state.counters[reference_ + "_ms"] = 1000 * referenceSeconds_ / iterations;
        state.counters[ours_ + "_per_" + reference_] = oursSeconds_ / referenceSeconds_;
        if (ratios_.empty())
            return;
        std::vector<double> sorted = ratios_;
        const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
        std::nth_element(sorted.begin(), middle, sorted.end());
        state.counters[ours_ + "_per_" + reference_ + "_median"] = *middle;
    }

private:
    std::string ours_;
    std::string reference_;
    double oursSeconds_ = 0;
    double referenceSeconds_ = 0;
    std::vector<double> ratios_;
    bool oursFirst_ = true;
};

} // namespace bench_support
