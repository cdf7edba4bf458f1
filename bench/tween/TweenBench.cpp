// What the tween runner costs over stepping tweeny's tweens by hand, for 10,000 running tweens:
// - value tweens (a float handed to a callback) against tweeny tweens whose value the loop stores itself;
// - local-position moves of 10,000 nodes against three-value tweeny tweens applied to the same nodes.
// Both use the out-back curve. Prints "tween runner ratio: X.XX", the larger of the two (target: at most 1.5).
#include "engine/core/Engine.h"
#include "engine/tween/TweenRunner.h"
#include "engine/tween/Tweens.h"

#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kTweens = 10000;
constexpr int kRepetitions = 15;

double Fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}
constexpr float kFrame = 1.0f / 60.0f;
// Long enough that no tween ends while the benchmark runs; tweeny counts in milliseconds.
constexpr float kSeconds = 1.0e6f;
constexpr std::uint32_t kTweenyMilliseconds = 1000000000u;
constexpr std::int32_t kTweenyFrame = 16;

void BM_RunnerValueTweens(benchmark::State& state) {
    engine::Engine engine;
    std::vector<float> out(kTweens);
    for (int i = 0; i < kTweens; ++i)
        engine::Tweens::Value(0.0f, 1.0f, kSeconds, [&out, i](float v) {
            out[static_cast<size_t>(i)] = v;
        }).SetEase(engine::Ease::OutBack);
    engine.Step(kFrame);
    auto& runner = engine.GetSubsystem<engine::TweenRunner>();
    for (auto _ : state) {
        ++engine::Time::frameCount;  // what Step does before the runner's phase
        runner.Tick(engine::FramePhase::Tweens);
        benchmark::ClobberMemory();
    }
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
        const glm::vec3 from = node->LocalPosition();
        tweens.push_back(tweeny::from(from.x, from.y, from.z)
                             .to(1.0f, 2.0f, 3.0f)
                             .during(kTweenyMilliseconds)
                             .via(tweeny::easing::backOut));
    }
    for (auto _ : state) {
        for (size_t i = 0; i < tweens.size(); ++i) {
            const auto& v = tweens[i].step(kTweenyFrame);
            scene.nodes[i]->SetLocalPosition({std::get<0>(v), std::get<1>(v), std::get<2>(v)});
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_RunnerValueTweens)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweenyValueTweens)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunnerMoveTweens)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweenyMoveTweens)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// Prints as usual and keeps each benchmark's fastest repetition: on a shared, busy machine the fastest run is
// the one least disturbed by others, so the ratio compares like with like.
class FastestReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                fastest[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> fastest;
};

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto ratio = [&](const char* ours, const char* theirs, const char* what) -> double {
        const auto a = reporter.fastest.find(ours);
        const auto b = reporter.fastest.find(theirs);
        if (a == reporter.fastest.end() || b == reporter.fastest.end() || b->second <= 0.0) return -1.0;
        std::printf("%s: runner fastest %.1f us, tweeny fastest %.1f us, ratio %.2f\n", what, a->second, b->second,
                    a->second / b->second);
        return a->second / b->second;
    };
    const double values = ratio("BM_RunnerValueTweens", "BM_TweenyValueTweens", "10000 value tweens");
    const double moves = ratio("BM_RunnerMoveTweens", "BM_TweenyMoveTweens", "10000 node moves");
    if (values < 0.0 || moves < 0.0) {
        std::printf("tween runner ratio: n/a (all four benchmarks must run)\n");
        return 0;
    }
    std::printf("tween runner ratio: %.2f\n", std::max(values, moves));
    return 0;
}
