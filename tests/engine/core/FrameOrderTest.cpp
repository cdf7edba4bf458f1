/*
 * Runs a single engine step and compares the order of frame phases and component hooks with a
 * fixed list. A subsystem and a component write to the same global list, which shows how the two
 * interleave.
 */
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string> g_order;

// Sits in every phase of the frame and notes each one as it runs.
class PhaseRecorder : public Subsystem {
public:
    explicit PhaseRecorder(Engine& engine) {
        for (int phase = 0; phase < static_cast<int>(FramePhase::Count); ++phase)
            engine.Schedule(static_cast<FramePhase>(phase), this);
    }
    void Tick(FramePhase phase) override {
        // Indexed by the phase's number, so the names must stay in the order of FramePhase, with
        // one for each value before Count.
        static const char* const names[] = {"Input", "UIEvents",  "Sequences", "Tweens", "Animation",
                                            "Sdk",   "Particles", "Physics",   "Render", "EndOfFrame"};
        g_order.emplace_back(names[static_cast<int>(phase)]);
    }
};

class HookRecorder : public Component {
public:
    void OnStart() override { g_order.emplace_back("OnStart"); }
    void OnUpdate() override { g_order.emplace_back("OnUpdate"); }
    void OnLateUpdate() override { g_order.emplace_back("OnLateUpdate"); }
    void OnDestroy() override { g_order.emplace_back("OnDestroy"); }
};

}  // namespace

TEST(FrameOrder, OneStepRunsEveryPhaseAndHookInTheEnginesOrder) {
    g_order.clear();
    Engine engine;
    // Asking for the subsystem creates it, and its constructor enters it in every phase.
    engine.GetSubsystem<PhaseRecorder>();
    SceneObject& object = engine.CreateObject("recorder");
    object.AddComponent<HookRecorder>();
    // Destruction is deferred: the object still starts and updates in this step, and OnDestroy
    // comes after EndOfFrame.
    engine.Destroy(&object);
    engine.Step(1.0f / 60);

    const std::vector<std::string> expected{"Input",   "UIEvents",  "OnStart",      "OnUpdate", "Sequences",
                                            "Tweens",  "Animation", "OnLateUpdate", "Sdk",      "Particles",
                                            "Physics", "Render",    "EndOfFrame",   "OnDestroy"};
    EXPECT_EQ(g_order, expected);
}
