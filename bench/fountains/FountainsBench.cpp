// The show screen's coin fountains: every coin is cloned from its template,
// flown by a tween and destroyed on landing, with no pool. This compares a
// frame of the real game scene with all four fountains on against a frame of
// the same screen with them off, and prints both per-frame times and the money
// the coins paid.
#include "../support/BenchTimes.h"
#include "engine/core/Log.h"
#include "game/autoplay/HeadlessGame.h"
#include "game/flow/GameData.h"
#include "game/ui/OnShowUIView.h"
#include "game/ui/UIManager.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kFrames = 3600;

std::unique_ptr<HeadlessGame> g_game;

OnShowUIView* Show() {
    return UIManager::Instance ? UIManager::Instance->onShowUIView.get() : nullptr;
}

void AllFountains(bool on) {
    OnShowUIView* show = Show();
    if (!show) return;
    if (on) {
        // The dancer controller asks every frame while she holds a direction's
        // pose.
        show->ShowUpEffect();
        show->ShowDownEffect();
        show->ShowLeftEffect();
        show->ShowRightEffect();
    } else {
        show->StopUpEffect();
        show->StopDownEffect();
        show->StopLeftEffect();
        show->StopRightEffect();
    }
}

void BM_FountainsOn(benchmark::State& state) {
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            AllFountains(true);
            g_game->Step();
        }
    }
}

void BM_FountainsOff(benchmark::State& state) {
    AllFountains(false);
    g_game->Step(120);  // the last coins land before the clock runs
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            AllFountains(false);
            g_game->Step();
        }
    }
}

void Configure(benchmark::internal::Benchmark* b) {
    b->Iterations(1)
        ->Repetitions(5)
        ->ComputeStatistics("min", bench::Min)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FountainsOn)->Apply(Configure);
BENCHMARK(BM_FountainsOff)->Apply(Configure);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    const auto data = std::filesystem::temp_directory_path() / ("encore-bench-fountains-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    g_game = std::make_unique<HeadlessGame>(ENCORE_ASSETS_DIR, data, 7);
    if (!g_game->Loaded()) return 1;
    // The screens' pictures and music load one a frame from the start: done before any timing.
    g_game->Step(120);
    if (!UIManager::Instance || !Show()) {
        std::fprintf(stderr, "the game scene has no show screen\n");
        return 1;
    }
    // The show screen alone, without a routine playing (which would hand over to
    // the result after its moves).
    UIManager::Instance->HideAllUiView();
    Show()->Owner().SetActive(true);
    const int moneyBefore = GameData::GetInstance().Money;

    bench::TimesReporter times;
    if (!bench::RunAll(argc, argv, times)) return 1;
    const auto on = times.Fastest("BM_FountainsOn");
    const auto off = times.Fastest("BM_FountainsOff");
    const int money = GameData::GetInstance().Money - moneyBefore;
    g_game.reset();
    std::filesystem::remove_all(data);
    if (!on || !off) return 1;
    // Times are per 3,600-frame run, in milliseconds.
    const double onUs = *on * 1000.0 / kFrames;
    const double offUs = *off * 1000.0 / kFrames;
    std::printf(
        "real game scene headless, no renderer, %d frames at 1/60 s per "
        "run (fastest of 5)\n",
        kFrames);
    bench::PrintRatio("fountains ratio", onUs, offUs);
    std::printf("fountains_us_per_frame=%.2f idle_us_per_frame=%.2f money=%d\n", onUs, offUs, money);
    return bench::RunPinnedToTwoCores();
}
