#pragma once
// What every benchmark program here shares: run all benchmarks, remember their times while printing as usual,
// then print a ratio of two of them measured in the same run.
//
//     BENCHMARK(BM_Ours)->Apply(bench::FastestOf15);
//     int main(int argc, char** argv) {
//         bench::TimesReporter times;
//         if (!bench::RunAll(argc, argv, times)) return 1;
//         bench::PrintRatio("frame overhead ratio", times.Fastest("BM_Ours"), times.Fastest("BM_Theirs"));
//         return bench::RunPinnedToTwoCores();  // the same figures again on two cores
//     }
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The command line as the program was started (Google Benchmark takes its own flags out of argv).
inline std::vector<std::string>& CommandLine() {
    static std::vector<std::string> line;
    return line;
}

// Whether LP_NUM_THREADS came from whoever started the program (before a window set it from the cores).
inline const bool g_rasterThreadsGiven = std::getenv("LP_NUM_THREADS") != nullptr;

// Runs every benchmark the command line selects; false on an unknown argument.
inline bool RunAll(int& argc, char** argv, TimesReporter& reporter) {
    if (CommandLine().empty()) CommandLine().assign(argv, argv + argc);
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

// Whether this run is the one RunPinnedToTwoCores started.
inline bool IsPinnedRun() {
    const char* pinned = std::getenv("ENCORE_BENCH_PINNED");
    return pinned != nullptr && std::strcmp(pinned, "1") == 0;
}

// Runs this program again with the same arguments on the first two cores it may use (what `taskset -c A,B`
// does: the affinity holds for every thread the run starts, the GL driver's included) and waits for it; its
// figures follow this run's under a heading. Does nothing in the pinned run itself, or with fewer than two cores.
// Returns the pinned run's exit status (0 when it did not run).
inline int RunPinnedToTwoCores() {
    if (IsPinnedRun() || CommandLine().empty()) return 0;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0 || CPU_COUNT(&allowed) < 2) return 0;
    cpu_set_t two;
    CPU_ZERO(&two);
    int first = -1, second = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE && second < 0; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        (first < 0 ? first : second) = cpu;
        CPU_SET(cpu, &two);
    }
    std::printf("\n--- the same run pinned to two cores (%d,%d) ---\n", first, second);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0) return 1;
    if (child == 0) {
        ::setenv("ENCORE_BENCH_PINNED", "1", 1);
        // The window sizes the driver's thread pool from the cores it may use: decided again on two.
        if (!g_rasterThreadsGiven) ::unsetenv("LP_NUM_THREADS");
        if (sched_setaffinity(0, sizeof(two), &two) != 0) ::_exit(126);
        std::vector<char*> args;
        for (std::string& arg : CommandLine()) args.push_back(arg.data());
        args.push_back(nullptr);
        ::execv("/proc/self/exe", args.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace bench
