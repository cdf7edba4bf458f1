/*
 * Checks that SDK results are delivered by Engine::Step itself, with no extra tick from the app. A
 * Requester component runs a one-shot request from a frame hook against the SDK that ScopedCurrent
 * has made current, and the callback records what it saw. The SDK and its scope are declared
 * before the Engine, so they outlive it.
 */
#include "engine/core/Engine.h"
#include "engine/sdk/RecordingSdk.h"
#include "engine/sdk/SandboxSdk.h"
#include "tests/support/Frames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

using fixture::kFrame;

// Asks the current SDK for something from one of its hooks, on the frame the test names.
class Requester : public Component {
public:
    std::function<void()> onUpdate, onLateUpdate;
    void OnUpdate() override {
        // The exchange empties the member before the call, so a request runs once and may store a
        // new one while it runs.
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
    void OnLateUpdate() override {
        if (onLateUpdate) std::exchange(onLateUpdate, nullptr)();
    }
};

// Notes the phases after the SDK's, so a test can tell that a result came before the frame was drawn.
class RenderMarker : public Subsystem {
public:
    // Signs up for the render phase alone, so renders goes up once per Step.
    explicit RenderMarker(Engine& engine) { engine.Schedule(FramePhase::Render, this); }
    void Tick(FramePhase) override { ++renders; }
    int renders = 0;
};

}  // namespace

TEST(SdkInTheFrame, AResultAskedForDuringAFrameArrivesInThatFramesStep) {
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "asked in OnLateUpdate" : "asked in OnUpdate");
        sdk::RecordingSdk recording;
        recording.answers.rewardedAvailable = true;
        sdk::ScopedCurrent current(recording);
        Engine engine;
        auto& marker = engine.GetSubsystem<RenderMarker>();
        auto& requester = engine.CreateObject("ads").AddComponent<Requester>();
        engine.Step(kFrame);

        // -1 stands for no result yet. After the first Step renders is 1, so 1 at the callback
        // means the second Step had not rendered; 2 would be too late.
        int rendersAtResult = -1;
        std::function<void()> ask = [&] {
            sdk::Current().ShowRewardedVideo("bonus", [&](bool earned) {
                EXPECT_TRUE(earned);
                rendersAtResult = marker.renders;
            });
        };
        (late ? requester.onLateUpdate : requester.onUpdate) = ask;
        engine.Step(kFrame);
        // Delivered inside the second Step, before its render phase.
        EXPECT_EQ(rendersAtResult, 1);
        EXPECT_EQ(recording.PendingCount(), 0u);
    }
}

TEST(SdkInTheFrame, SandboxEventsAndTimedAdvertsArriveWithoutATickFromTheApp) {
    // mkdtemp writes the final name into this array, so it cannot be a pointer to a string
    // literal.
    char pattern[] = "/tmp/encore-sdk-frame-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    {
        sdk::SandboxSdk sandbox(dir, {.bannerHeight = 120, .adSeconds = 0.5f});
        sdk::ScopedCurrent current(sandbox);
        Engine engine;
        auto& requester = engine.CreateObject("ads").AddComponent<Requester>();
        std::vector<int> heights;
        sandbox.BannerStatusChanged.Add([&](int height) { heights.push_back(height); });
        bool over = false;
        requester.onUpdate = [&] {
            sdk::Current().Setup();
            sdk::Current().ShowBanner();
        };
        engine.Step(kFrame);
        EXPECT_EQ(heights, std::vector<int>{120});

        requester.onUpdate = [&] { sdk::Current().ShowInterstitial("level_end", [&] { over = true; }); };
        engine.Step(kFrame);  // asked here: half a second to go
        // 28 steps here, with the asking Step before and one more after, make 30: half a second at
        // kFrame.
        for (int frame = 1; frame < 29; ++frame) engine.Step(kFrame);
        EXPECT_FALSE(over);
        engine.Step(kFrame);
        EXPECT_TRUE(over);
    }
    std::filesystem::remove_all(dir);
}
