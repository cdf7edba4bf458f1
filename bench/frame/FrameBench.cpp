// What a frame of the engine costs over calling the components' updates by hand: Engine::Step with 1,000
// active objects, one updating component each, against a loop over the same 1,000 components through a
// vector of pointers. Prints "frame overhead ratio: X.XX" (target: at most 2).
#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 1000;
constexpr int kRepetitions = 15;

double Fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}
constexpr float kFrame = 1.0f / 60.0f;

// A typical small per-frame step: turn a little, wrap the angle.
class Spinner : public engine::Component {
public:
    void OnUpdate() override {
        angle += speed * engine::Time::deltaTime;
        if (angle >= 360.0f) angle -= 360.0f;
    }
    float angle = 0.0f;
    float speed = 90.0f;
};

struct Scene {
    engine::Engine engine;
    std::vector<engine::Component*> components;
    Scene() {
        for (int i = 0; i < kObjects; ++i)
            components.push_back(&engine.CreateObject("spinner " + std::to_string(i)).AddComponent<Spinner>());
        engine.Step(kFrame);  // every OnStart is behind us
    }
};

void BM_EngineStep(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.engine.Step(kFrame);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_PlainUpdateLoop(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        for (engine::Component* c : scene.components) c->OnUpdate();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_EngineStep)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainUpdateLoop)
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

    const auto step = reporter.fastest.find("BM_EngineStep");
    const auto loop = reporter.fastest.find("BM_PlainUpdateLoop");
    if (step == reporter.fastest.end() || loop == reporter.fastest.end() || loop->second <= 0.0) {
        std::printf("frame overhead ratio: n/a (both benchmarks must run)\n");
        return 0;
    }
    std::printf("engine step fastest %.2f us, plain loop fastest %.2f us (%d objects)\n", step->second, loop->second,
                kObjects);
    std::printf("frame overhead ratio: %.2f\n", step->second / loop->second);
    return 0;
}
