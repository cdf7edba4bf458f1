#pragma once
// What every benchmark program here shares: run all benchmarks, remember their times while printing as usual,
// then print a ratio of two of them measured in the same run.
//
//     BENCHMARK(BM_Ours)->Apply(bench::FastestOf15);
//     int main(int argc, char** argv) {
//         bench::TimesReporter times;
//         if (!bench::RunAll(argc, argv, times)) return 1;
//         bench::PrintRatio("frame overhead ratio", times.Fastest("BM_Ours"), times.Fastest("BM_Theirs"));
//     }
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

inline double Min(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

// Fifteen repetitions, reported by their fastest: on a shared, busy machine the fastest repetition is the one
// least disturbed by others, so two benchmarks compare like with like.
inline void FastestOf15(benchmark::internal::Benchmark* b) {
    b->Repetitions(15)->ComputeStatistics("min", Min)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}

class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string key = run.run_type == Run::RT_Aggregate ? run.aggregate_name : "";
            auto& [sum, count] = m_times[{run.run_name.function_name, key}];
            sum += run.GetAdjustedRealTime();
            ++count;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Time per iteration of one benchmark, in its display unit: an aggregate of its repetitions ("min",
    // "median", "mean"), or "" for the mean of its plain runs. None when it did not run.
    [[nodiscard]] std::optional<double> Time(const std::string& name, const std::string& aggregate = "") const {
        const auto it = m_times.find({name, aggregate});
        if (it == m_times.end() || it->second.second == 0) return std::nullopt;
        return it->second.first / it->second.second;
    }
    [[nodiscard]] std::optional<double> Fastest(const std::string& name) const { return Time(name, "min"); }
    [[nodiscard]] std::optional<double> Median(const std::string& name) const { return Time(name, "median"); }

private:
    std::map<std::pair<std::string, std::string>, std::pair<double, int>> m_times;
};

// Runs every benchmark the command line selects; false on an unknown argument.
inline bool RunAll(int& argc, char** argv, TimesReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

// "label: X.XX" for numerator / denominator, or "label: n/a" when either did not run. Returns the ratio.
inline std::optional<double> PrintRatio(const char* label, std::optional<double> numerator,
                                        std::optional<double> denominator) {
    if (!numerator || !denominator || *denominator <= 0.0) {
        std::printf("%s: n/a (both benchmarks must run)\n", label);
        return std::nullopt;
    }
    const double ratio = *numerator / *denominator;
    std::printf("%s: %.2f\n", label, ratio);
    return ratio;
}

}  // namespace bench
