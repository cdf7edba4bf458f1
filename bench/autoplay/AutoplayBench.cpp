// A whole day of the game played by the autoplay bot. Without a renderer the
// game only has to think, so the day should run far faster than a player lives
// it; with the renderer (the encore executable, headless) the measures are the
// frames (mean, 99th percentile and worst, as encore prints them at the end)
// and memory: the peak resident set of the process over the day. Each frame of
// the day without a renderer is timed too: a screen that loads what it needs on
// first use shows as its worst frame. The rendered day's slowest frames are
// listed with what each used for the first time (programs built, uploads, files
// read), and its first frame, the game's start, apart from the rest. Then the
// same again pinned to two cores.
//
// `bench_autoplay --one-day` plays a single day without the renderer and prints
// its times, nothing else: the run to put under a profiler.
#include "../support/BenchTimes.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/FrameTimer.h"
#include "game/autoplay/AutoPlay.h"
#include "game/autoplay/HeadlessGame.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path DataFolder(const char* what) {
    return fs::temp_directory_path() / ("encore-bench-" + std::string(what) + "-" + std::to_string(::getpid()));
}

double g_simulatedSeconds = 0.0;
double g_wallSeconds = 0.0;
engine::FrameTimer g_dayFrames;  // the frames of the fastest day

// One day from a fresh data folder; false when the bot did not finish it within
// two simulated hours.
bool PlayOneDay(double& simulated, double& wall, engine::FrameTimer* frames = nullptr) {
    const fs::path data = DataFolder("day");
    fs::remove_all(data);
    bool done = false;
    {
        HeadlessGame game(ENCORE_ASSETS_DIR, data, 7);
        if (!game.Loaded()) return false;
        AutoPlay bot(game.Pointer(), AutoPlay::Options{0, 1}, nullptr);
        const auto start = std::chrono::steady_clock::now();
        if (frames != nullptr) frames->Tick(start);
        done = game.StepUntil(
            [&] {
                if (frames != nullptr) frames->Tick();
                bot.Update();
                return bot.Done();
            },
            7200.0f);
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated = engine::Time::time;
    }
    fs::remove_all(data);
    return done;
}

void BM_DayWithoutRenderer(benchmark::State& state) {
    for (auto _ : state) {
        double simulated = 0.0;
        double wall = 0.0;
        engine::FrameTimer frames;
        if (!PlayOneDay(simulated, wall, &frames)) {
            state.SkipWithError("the bot did not finish the day");
            return;
        }
        state.SetIterationTime(wall);
        // Keep the fastest day: the one least disturbed by other work on the machine.
        if (g_wallSeconds == 0.0 || wall < g_wallSeconds) {
            g_wallSeconds = wall;
            g_simulatedSeconds = simulated;
            g_dayFrames = frames;
        }
    }
}
BENCHMARK(BM_DayWithoutRenderer)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

struct RenderedDay {
    double peakMb = 0.0;
    std::string frames;                // encore's "Frames: ..." line, or empty
    std::string first;                 // its "First frame: ..." line
    std::vector<std::string> slowest;  // its "Slow frame: ..." lines, slowest first
};

// Peak resident memory, in MB, of `encore --headless --autoplay --days N`, and
// its frame times; none when it failed.
std::optional<RenderedDay> HeadlessDays(int days) {
    const fs::path data = DataFolder("rss");
    fs::remove_all(data);
    const fs::path out = data.string() + ".out";
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        const std::string dataDir = data.string();
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        const std::string dayCount = std::to_string(days);
        // Its own output would bury the benchmark's: the bot's lines go to a file read below.
        std::freopen(out.c_str(), "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execl(ENCORE_EXECUTABLE, ENCORE_EXECUTABLE, "--headless", "--autoplay", "--days", dayCount.c_str(), "--seed",
                "7", "--data-dir", dataDir.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) return std::nullopt;
    fs::remove_all(data);
    RenderedDay day;
    {
        std::ifstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("Frames:", 0) == 0) day.frames = line;
            if (line.rfind("First frame: ", 0) == 0) day.first = line.substr(13);
            if (line.rfind("Slow frame:", 0) == 0) day.slowest.push_back(line);
        }
    }
    fs::remove(out);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    day.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes
    return day;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    // One day without the renderer and nothing else, for a profiler (valgrind --tool=callgrind ...).
    if (argc == 2 && std::string(argv[1]) == "--one-day") {
        double simulated = 0.0;
        double wall = 0.0;
        const bool done = PlayOneDay(simulated, wall);
        std::printf("day_simulated_s=%.1f day_wall_s=%.3f%s\n", simulated, wall, done ? "" : " (not finished)");
        return done ? 0 : 1;
    }
    bench::TimesReporter times;
    if (!bench::RunAll(argc, argv, times)) return 1;

    std::printf(
        "one day of autoplay, real game scene headless without a "
        "renderer (fastest of 3)\n");
    bench::PrintRatio("simulated over wall time",
                      g_simulatedSeconds > 0 ? std::optional(g_simulatedSeconds) : std::nullopt,
                      g_wallSeconds > 0 ? std::optional(g_wallSeconds) : std::nullopt);
    std::printf("day_simulated_s=%.1f day_wall_s=%.3f\n", g_simulatedSeconds, g_wallSeconds);
    std::printf("frames of that day without a renderer: %lld, mean %.3f ms, 99th percentile %.2f ms, worst %.2f ms\n",
                static_cast<long long>(g_dayFrames.Frames()), g_dayFrames.MeanSeconds() * 1000.0,
                g_dayFrames.PercentileSeconds(0.99) * 1000.0, g_dayFrames.WorstSeconds() * 1000.0);

    // ENCORE_BENCH_DAYS=30 for the long rendered run.
    const char* daysText = std::getenv("ENCORE_BENCH_DAYS");
    const int days = daysText != nullptr ? std::max(1, std::atoi(daysText)) : 1;
    const auto rendered = HeadlessDays(days);
    if (!rendered) {
        std::printf("peak_rss_mb=n/a (encore --headless --autoplay --days %d failed)\n", days);
        return 1;
    }
    std::printf("encore --headless --autoplay --days %d, with its renderer: %s\n", days,
                rendered->frames.empty() ? "(no frame line)" : rendered->frames.c_str());
    // The game's start (its step runs every component's start: the tables, the progress, the first dancer) apart
    // from the frames of the day that follow it.
    std::printf("the game's first frame: %s\n", rendered->first.empty() ? "(none)" : rendered->first.c_str());
    const auto rest = std::find_if(rendered->slowest.begin(), rendered->slowest.end(),
                                   [](const std::string& line) { return line.rfind("Slow frame: frame 1:", 0) != 0; });
    std::printf("the slowest frame after it: %s\n", rest != rendered->slowest.end() ? rest->c_str() + 12 : "(none)");
    for (size_t i = 0; i < std::min<size_t>(rendered->slowest.size(), 5); ++i)
        std::printf("  %s\n", rendered->slowest[i].c_str());
    std::printf("peak_rss_mb=%.1f\n", rendered->peakMb);
    return bench::RunPinnedToTwoCores();
}
