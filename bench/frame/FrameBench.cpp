// What a frame of the engine costs over calling the components' updates by hand: Engine::Step with 1,000
// active objects, one updating component each, against a loop over the same 1,000 components through a
// vector of pointers. Prints "frame overhead ratio: X.XX" (target: at most 2).
#include "bench/support/BenchTimes.h"
#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 1000;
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

BENCHMARK(BM_EngineStep)->Apply(bench::FastestOf15);
BENCHMARK(BM_PlainUpdateLoop)->Apply(bench::FastestOf15);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    bench::TimesReporter times;
    if (!bench::RunAll(argc, argv, times)) return 1;
    std::printf("Engine::Step against a bare loop over the same %d update functions (fastest of 15 each)\n", kObjects);
    bench::PrintRatio("frame overhead ratio", times.Fastest("BM_EngineStep"), times.Fastest("BM_PlainUpdateLoop"));
    return 0;
}
