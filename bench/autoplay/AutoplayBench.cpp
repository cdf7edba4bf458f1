// A whole day of the game played by the autoplay bot. Without a renderer the
// game only has to think, so the day should run far faster than a player lives
// it; with the renderer (the encore executable, headless) the measure is
// memory: the peak resident set of the process over the day.
//
// `bench_autoplay --one-day` plays a single day without the renderer and prints
// its times, nothing else: the run to put under a profiler.
#include "../support/BenchTimes.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/autoplay/AutoPlay.h"
#include "game/autoplay/HeadlessGame.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path DataFolder(const char* what) {
    return fs::temp_directory_path() / ("encore-bench-" + std::string(what) + "-" + std::to_string(::getpid()));
}

double g_simulatedSeconds = 0.0;
double g_wallSeconds = 0.0;

// One day from a fresh data folder; false when the bot did not finish it within
// two simulated hours.
bool PlayOneDay(double& simulated, double& wall) {
    const fs::path data = DataFolder("day");
    fs::remove_all(data);
    bool done = false;
    {
        HeadlessGame game(ENCORE_ASSETS_DIR, data, 7);
        if (!game.Loaded()) return false;
        AutoPlay bot(game.Pointer(), AutoPlay::Options{0, 1}, nullptr);
        const auto start = std::chrono::steady_clock::now();
        done = game.StepUntil(
            [&] {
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
        if (!PlayOneDay(simulated, wall)) {
            state.SkipWithError("the bot did not finish the day");
            return;
        }
        state.SetIterationTime(wall);
        // Keep the fastest day: the one least disturbed by other work on the machine.
        if (g_wallSeconds == 0.0 || wall < g_wallSeconds) {
            g_wallSeconds = wall;
            g_simulatedSeconds = simulated;
        }
    }
}
BENCHMARK(BM_DayWithoutRenderer)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Peak resident memory, in MB, of `encore --headless --autoplay --days 1`, or
// none when it failed.
std::optional<double> PeakMemoryOfHeadlessDay() {
    const fs::path data = DataFolder("rss");
    fs::remove_all(data);
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        const std::string dataDir = data.string();
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // Its own output would bury the benchmark's; the bot's lines go with it.
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execl(ENCORE_EXECUTABLE, ENCORE_EXECUTABLE, "--headless", "--autoplay", "--days", "1", "--seed", "7",
                "--data-dir", dataDir.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) return std::nullopt;
    fs::remove_all(data);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes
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

    const auto peak = PeakMemoryOfHeadlessDay();
    if (!peak) {
        std::printf("peak_rss_mb=n/a (encore --headless --autoplay --days 1 failed)\n");
        return 1;
    }
    std::printf(
        "peak resident memory of encore --headless --autoplay --days 1, "
        "with its renderer\n");
    std::printf("peak_rss_mb=%.1f\n", *peak);
    return 0;
}
