// What the tween runner costs over stepping tweeny's tweens by hand, for 10,000 running tweens:
// - value tweens (a float handed to a callback) against tweeny tweens whose value the loop stores itself;
// - local-position moves of 10,000 nodes against three-value tweeny tweens applied to the same nodes.
// Both use the out-back curve. Prints "tween runner ratio: X.XX", the larger of the two (target: at most 1.5).
#include "bench/support/BenchTimes.h"
#include "engine/core/Engine.h"
#include "engine/tween/TweenRunner.h"
#include "engine/tween/Tweens.h"

#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Shared by all four benchmarks and by the RunningCount checks, so both sides of a ratio advance
// the same number of tweens.
constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60.0f;
// Long enough that no tween ends while the benchmark runs; tweeny counts in milliseconds.
constexpr float kSeconds = 1.0e6f;
// The same length as kSeconds: 1.0e6 s * 1000 = 1,000,000,000 ms, which still fits 32 bits. At 16
// ms a step a tween would need 62,500,000 iterations to end.
constexpr std::uint32_t kTweenyMilliseconds = 1000000000u;
// 1/60 s is 16.67 ms, cut to whole milliseconds. The signed integer type matters: tweeny's step
// also takes a float, which it reads as a share of the whole tween instead of a time.
constexpr std::int32_t kTweenyFrame = 16;

void BM_RunnerValueTweens(benchmark::State& state) {
    engine::Engine engine;
    std::vector<float> out(kTweens);
    for (int i = 0; i < kTweens; ++i)
        engine::Tweens::Value(0.0f, 1.0f, kSeconds, [&out, i](float v) {
            out[static_cast<size_t>(i)] = v;
        }).SetEase(engine::Ease::OutBack);
    // One whole engine frame runs before timing starts; the loop below then ticks the runner
    // alone, so the engine's other work stays out of the measured time.
    engine.Step(kFrame);
    auto& runner = engine.GetSubsystem<engine::TweenRunner>();
    for (auto _ : state) {
        ++engine::Time::frameCount;  // what Step does before the runner's phase
        runner.Tick(engine::FramePhase::Tweens);
        // Makes the compiler treat the values written in this pass as read, so it can't drop the
        // stores.
        benchmark::ClobberMemory();
    }
    // Ended tweens would leave less work and flatter the ratio. A benchmark that fails here in
    // every repetition yields no "min" time, and its ratio prints as n/a.
    if (runner.RunningCount() != kTweens) state.SkipWithError("tweens ended during the benchmark");
}

void BM_TweenyValueTweens(benchmark::State& state) {
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i)
        tweens.push_back(tweeny::from(0.0f).to(1.0f).during(kTweenyMilliseconds).via(tweeny::easing::backOut));
    std::vector<float> out(kTweens);
    for (auto _ : state) {
        for (size_t i = 0; i < tweens.size(); ++i) out[i] = tweens[i].step(kTweenyFrame);
        benchmark::ClobberMemory();
    }
}

// The scene both move benchmarks build, untimed. The pointers are borrowed: the engine owns the
// nodes, so they are good only while this struct lives.
struct Nodes {
    engine::Engine engine;
    std::vector<engine::Node*> nodes;
    Nodes() {
        for (int i = 0; i < kTweens; ++i) nodes.push_back(&engine.CreateObject("coin " + std::to_string(i)).GetNode());
    }
};

void BM_RunnerMoveTweens(benchmark::State& state) {
    Nodes scene;
    for (engine::Node* node : scene.nodes)
        engine::Tweens::MoveLocal(*node, {1.0f, 2.0f, 3.0f}, kSeconds).SetEase(engine::Ease::OutBack);
    scene.engine.Step(kFrame);
    auto& runner = scene.engine.GetSubsystem<engine::TweenRunner>();
    for (auto _ : state) {
        ++engine::Time::frameCount;
        runner.Tick(engine::FramePhase::Tweens);
        benchmark::ClobberMemory();
    }
    if (runner.RunningCount() != kTweens) state.SkipWithError("tweens ended during the benchmark");
}

void BM_TweenyMoveTweens(benchmark::State& state) {
    Nodes scene;
    std::vector<tweeny::tween<float, float, float>> tweens;
    tweens.reserve(kTweens);
    for (engine::Node* node : scene.nodes) {
        // Tweeny needs an explicit start value, while MoveLocal is given only its target.
        const glm::vec3 from = node->LocalPosition();
        tweens.push_back(tweeny::from(from.x, from.y, from.z)
                             .to(1.0f, 2.0f, 3.0f)
                             .during(kTweenyMilliseconds)
                             .via(tweeny::easing::backOut));
    }
    for (auto _ : state) {
        for (size_t i = 0; i < tweens.size(); ++i) {
            // Three values of one type come back as an array, which std::get reads like a tuple.
            const auto& v = tweens[i].step(kTweenyFrame);
            scene.nodes[i]->SetLocalPosition({std::get<0>(v), std::get<1>(v), std::get<2>(v)});
        }
        benchmark::ClobberMemory();
    }
}

// FastestOf15 is what adds the "min" aggregate that Fastest looks up in main; without it the ratio
// would be n/a. The names given to Fastest must match these functions.
BENCHMARK(BM_RunnerValueTweens)->Apply(bench::FastestOf15);
BENCHMARK(BM_TweenyValueTweens)->Apply(bench::FastestOf15);
BENCHMARK(BM_RunnerMoveTweens)->Apply(bench::FastestOf15);
BENCHMARK(BM_TweenyMoveTweens)->Apply(bench::FastestOf15);

}  // namespace

int main(int argc, char** argv) {
    // Set before any benchmark creates an engine, so that lesser log lines don't mix with the
    // results.
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    bench::TimesReporter times;
    if (!bench::RunAll(argc, argv, times)) return 1;
    std::printf("%d tweens advanced by the runner against the same tweeny tweens stepped directly\n", kTweens);
    // The runner's time is on top, so lower is better: 300 us against 240 us gives 1.25.
    const auto values =
        bench::PrintRatio("value tweens", times.Fastest("BM_RunnerValueTweens"), times.Fastest("BM_TweenyValueTweens"));
    const auto moves =
        bench::PrintRatio("node moves", times.Fastest("BM_RunnerMoveTweens"), times.Fastest("BM_TweenyMoveTweens"));
    // The worse ratio counts: 1.25 for values and 1.40 for moves print 1.40. A command-line filter
    // that leaves out one benchmark ends in the n/a line, still with exit code 0.
    if (values && moves)
        std::printf("tween runner ratio: %.2f\n", std::max(*values, *moves));
    else
        std::printf("tween runner ratio: n/a (all four benchmarks must run)\n");
    return 0;
}
