// A whole day of autoplay (seed 7) played by the desktop build and by the web build under node, both without
// a display (app/NoDisplay.cpp), run in turn in this one program: simulated seconds over wall seconds for each and
// their ratio (desktop over web: 2 means the web build runs at half the speed). The day's frames are timed by
// the program itself (its "Frames: ... s in all" line: the wall time from the end of the first frame to the end
// of the last); the whole run, start-up included (the runtime, the module, the first scene), by this program.
// Then the web module's size, raw and gzip-compressed, alone and with the assets folder (every asset, so at least
// all that a day reads).
#include "../support/BenchTimes.h"

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Run {
    double wall = 0.0;       // seconds, the whole process
    double simulated = 0.0;  // game seconds of the last autoplay line
    double frames = 0.0;     // wall seconds of the frames, as the program timed them
};

// Runs `argv` with a fresh data folder, its output in a file; none when it fails.
std::optional<Run> RunOnce(std::vector<std::string> argv) {
    const fs::path work = fs::temp_directory_path() / ("encore-bench-web-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string out = (work / "out").string();
    argv.insert(argv.end(), {"--assets", ENCORE_ASSETS_DIR, "--seed", "7", "--data-dir", (work / "data").string()});
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen("/dev/null", "w", stderr)) ::_exit(126);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return std::nullopt;
    Run run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;

    // "autoplay     85.30s  day 1 level 3 ..."
    std::ifstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        double seconds = 0.0;
        long long count = 0;
        if (std::sscanf(line.c_str(), "autoplay %lfs", &seconds) == 1) run.simulated = seconds;
        if (std::sscanf(line.c_str(), "Frames: %lld (not drawn), %lf s in all", &count, &seconds) == 2)
            run.frames = seconds;
    }
    fs::remove_all(work);
    return run;
}

std::vector<std::string> Native(std::vector<std::string> args) {
    args.insert(args.begin(), ENCORE_NODISPLAY_EXECUTABLE);
    return args;
}

std::vector<std::string> Web(std::vector<std::string> args) {
    args.insert(args.begin(), {ENCORE_NODE, ENCORE_WEB_MODULE});
    return args;
}

const std::vector<std::string> kDay = {"--autoplay", "--days", "1"};
const std::vector<std::string> kStart = {"--frames", "1"};

double g_simulated = 0.0;
// The fastest day's frames of each build, in seconds.
double g_nativeFrames = 0.0;
double g_webFrames = 0.0;

void Measure(benchmark::State& state, const std::vector<std::string>& argv, double* frames = nullptr) {
    for (auto _ : state) {
        const auto run = RunOnce(argv);
        if (!run) {
            state.SkipWithError(("failed: " + argv[0] + " " + argv[1]).c_str());
            return;
        }
        if (run->simulated > 0.0) g_simulated = run->simulated;
        if (frames && run->frames > 0.0 && (*frames == 0.0 || run->frames < *frames)) *frames = run->frames;
        state.SetIterationTime(run->wall);
    }
}

void Repeat(benchmark::internal::Benchmark* b) {
    b->Iterations(1)->Repetitions(5)->UseManualTime()->ComputeStatistics("min", bench::Min)->ReportAggregatesOnly(true);
    b->Unit(benchmark::kMillisecond);
}

void BM_NativeDay(benchmark::State& state) {
    Measure(state, Native(kDay), &g_nativeFrames);
}
void BM_WebDay(benchmark::State& state) {
    Measure(state, Web(kDay), &g_webFrames);
}
void BM_NativeStart(benchmark::State& state) {
    Measure(state, Native(kStart));
}
void BM_WebStart(benchmark::State& state) {
    Measure(state, Web(kStart));
}
BENCHMARK(BM_NativeDay)->Apply(Repeat);
BENCHMARK(BM_WebDay)->Apply(Repeat);
BENCHMARK(BM_NativeStart)->Apply(Repeat);
BENCHMARK(BM_WebStart)->Apply(Repeat);

// Bytes of what a shell command prints as a number (the size of a compressed stream).
std::optional<long long> CountBytes(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    long long bytes = -1;
    const int read = std::fscanf(pipe, "%lld", &bytes);
    if (::pclose(pipe) != 0 || read != 1 || bytes < 0) return std::nullopt;
    return bytes;
}

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

double Mb(long long bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path module = ENCORE_WEB_MODULE;
    const fs::path wasm = fs::path(module).replace_extension(".wasm");
    std::error_code error;
    if (!fs::is_regular_file(module, error) || !fs::is_regular_file(wasm, error)) {
        std::printf("no web build at %s: scripts/web-deps.sh, then cmake --preset web && cmake --build --preset web\n",
                    module.c_str());
        return 1;
    }
    bench::TimesReporter times;
    if (!bench::RunAll(argc, argv, times)) return 1;

    // In milliseconds, as the reporter keeps them.
    const auto nativeDay = times.Fastest("BM_NativeDay");
    const auto webDay = times.Fastest("BM_WebDay");
    const auto nativeStart = times.Fastest("BM_NativeStart");
    const auto webStart = times.Fastest("BM_WebStart");
    if (!nativeDay || !webDay || !nativeStart || !webStart || g_simulated <= 0.0) {
        std::printf("a run failed: no ratio\n");
        return 1;
    }
    std::printf("one day of autoplay (seed 7, %.1f simulated s), no display, fastest of 5 each\n", g_simulated);
    const auto speed = [](double simulated, double seconds) { return simulated / seconds; };
    if (g_nativeFrames > 0.0 && g_webFrames > 0.0) {
        std::printf("day's frames: desktop %.0f sim s/wall s (%.3f s), web under node %.0f sim s/wall s (%.3f s)\n",
                    speed(g_simulated, g_nativeFrames), g_nativeFrames, speed(g_simulated, g_webFrames), g_webFrames);
        bench::PrintRatio("day's frames, desktop speed over web speed (target at most 2)", g_webFrames, g_nativeFrames);
    }
    std::printf("whole run:    desktop %.0f sim s/wall s (%.3f s), web under node %.0f sim s/wall s (%.3f s)\n",
                speed(g_simulated, *nativeDay / 1000.0), *nativeDay / 1000.0, speed(g_simulated, *webDay / 1000.0),
                *webDay / 1000.0);
    bench::PrintRatio("whole run, desktop speed over web speed", webDay, nativeDay);
    std::printf("start-up (a run of one frame): desktop %.3f s, web under node %.3f s\n", *nativeStart / 1000.0,
                *webStart / 1000.0);

    const auto rawCode = CountBytes("cat " + Quoted(module) + " " + Quoted(wasm) + " | wc -c");
    const auto gzipCode = CountBytes("cat " + Quoted(module) + " " + Quoted(wasm) + " | gzip -9 | wc -c");
    const fs::path assets = ENCORE_ASSETS_DIR;
    const auto rawAssets = CountBytes("tar -C " + Quoted(assets) + " -cf - . | wc -c");
    const auto gzipAssets = CountBytes("tar -C " + Quoted(assets) + " -cf - . | gzip -9 | wc -c");
    if (!rawCode || !gzipCode || !rawAssets || !gzipAssets) {
        std::printf("could not measure the sizes (cat, tar, gzip)\n");
        return 1;
    }
    std::printf("module (js + wasm): %.2f MB raw, %.2f MB gzip\n", Mb(*rawCode), Mb(*gzipCode));
    std::printf("assets folder (tar): %.2f MB raw, %.2f MB gzip\n", Mb(*rawAssets), Mb(*gzipAssets));
    std::printf("module + assets: %.2f MB gzip (target at most 8 MB)\n", Mb(*gzipCode + *gzipAssets));
    return 0;
}
