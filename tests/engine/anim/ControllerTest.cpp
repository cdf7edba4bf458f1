#include "engine/anim/AnimComponents.h"
#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationControllerAsset.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/core/Engine.h"
#include "engine/media/MediaComponents.h"
#include "engine/media/Model.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "tests/engine/media/GltfFixture.h"
#include "tests/engine/media/TempDir.h"

#include <gtest/gtest.h>

#include <glm/gtx/euler_angles.hpp>

#include <fstream>

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

const char* kController = R"({
  "model": "player1",
  "triggers": ["up", "down", "never"],
  "states": [
    {"name": "dance_idle", "clip": "idle", "loop": true},
    {"name": "up", "clip": "up", "next": "dance_idle"},
    {"name": "down", "clip": "up", "speed": 2, "next": "dance_idle"},
    {"name": "hold", "clip": "up"}
  ],
  "transitions": [
    {"from": "*", "trigger": "up", "to": "up"},
    {"from": "dance_idle", "trigger": "down", "to": "down"}
  ],
  "humanoid": {"Hips": "Bip001"}
})";

float Bone1Degrees(SceneObject& dancer) {
    return glm::degrees(glm::roll(dancer.GetNode().Find("Bip001/Bone1")->LocalRotation()));
}

class ControllerTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterMediaComponents();
        fixture::Dancer({{"idle", {0.0f, 1.0f}, {0.0f, 10.0f}, {}}, {"up", {0.0f, 1.0f}, {0.0f, 90.0f}, {}}})
            .Write(dir.Path() / "player1.gltf");
        std::filesystem::create_directories(dir.Path() / "anims");
        std::ofstream(dir.Path() / "anims/dancer.controller.json") << kController;
        Resources::SetRoot(dir.Path());
        auto model = Resources::Load<Model>("player1");
        ASSERT_TRUE(model);
        dancer = &engine.Instantiate(model->Root());
        animator = &dancer->AddComponent<AnimationController>();
        animator->controller = Resources::Load<AnimationControllerAsset>("anims/dancer");
        ASSERT_TRUE(animator->controller);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }

    fixture::TempDir dir;
    Engine engine;
    SceneObject* dancer = nullptr;
    AnimationController* animator = nullptr;
};

}  // namespace

TEST_F(ControllerTest, ATriggerMovesToItsStateOnTheNextUpdateAndTheClipEndLeadsToNext) {
    EXPECT_EQ(animator->CurrentStateName(), "dance_idle");
    Frames(1);
    animator->SetTrigger("up");
    EXPECT_TRUE(animator->IsInState("dance_idle"));
    Frames(1);
    EXPECT_TRUE(animator->IsInState("up"));
    EXPECT_FALSE(animator->IsTriggerSet("up"));
    Frames(29);  // half a second into "up"
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 0.01f);
    EXPECT_NEAR(Bone1Degrees(*dancer), 45.0f, 1.0f);
    Frames(29);
    EXPECT_TRUE(animator->IsInState("up"));
    Frames(2);
    EXPECT_TRUE(animator->IsInState("dance_idle"));
    EXPECT_LT(animator->NormalizedTime(), 0.1f);
}

TEST_F(ControllerTest, SpeedTwoHalvesTheTimeAndStateSpeedsMultiply) {
    struct Case {
        const char* trigger;
        float controllerSpeed;
        int framesToReturn;  // the state lasts this many frames
    };
    for (const Case& c :
         {Case{"up", 2.0f, 30}, Case{"down", 1.0f, 30}, Case{"down", 2.0f, 15}, Case{"up", 0.5f, 120}}) {
        SCOPED_TRACE(testing::Message() << c.trigger << " at speed " << c.controllerSpeed);
        animator->Play("dance_idle");
        animator->SetSpeed(c.controllerSpeed);
        animator->SetTrigger(c.trigger);
        Frames(1);
        ASSERT_TRUE(animator->IsInState(c.trigger));
        Frames(c.framesToReturn - 2);
        EXPECT_TRUE(animator->IsInState(c.trigger));
        Frames(2);
        EXPECT_TRUE(animator->IsInState("dance_idle"));
    }
}

TEST_F(ControllerTest, ATriggerWithNoMatchingTransitionStaysSetUntilOneTakesIt) {
    animator->SetTrigger("up");
    Frames(1);
    ASSERT_TRUE(animator->IsInState("up"));
    // "down" only leaves dance_idle: it waits through "up" and fires once dance_idle is back.
    animator->SetTrigger("down");
    animator->SetTrigger("never");
    Frames(30);
    EXPECT_TRUE(animator->IsInState("up"));
    EXPECT_TRUE(animator->IsTriggerSet("down"));
    Frames(32);
    EXPECT_TRUE(animator->IsInState("down"));
    EXPECT_FALSE(animator->IsTriggerSet("down"));
    EXPECT_TRUE(animator->IsTriggerSet("never"));
    animator->ResetTrigger("never");
    EXPECT_FALSE(animator->IsTriggerSet("never"));
    // An unknown trigger is refused with a warning.
    LogCapture log;
    animator->SetTrigger("nope");
    EXPECT_FALSE(animator->IsTriggerSet("nope"));
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
}

TEST_F(ControllerTest, PlayAtANormalisedTimeAndUpdateZeroPoseAtOnce) {
    animator->Play("hold", 0, 0.5f);
    EXPECT_TRUE(animator->IsInState("hold"));
    animator->Update(0.0f);
    EXPECT_NEAR(Bone1Degrees(*dancer), 45.0f, 1e-3f);
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 1e-6f);
    // A state without "next" holds its last pose when its clip ends.
    Frames(90);
    EXPECT_TRUE(animator->IsInState("hold"));
    EXPECT_NEAR(Bone1Degrees(*dancer), 90.0f, 1e-3f);
    animator->PlayInFixedTime("up", 0, 0.25f);
    animator->Update(0.0f);
    EXPECT_NEAR(Bone1Degrees(*dancer), 22.5f, 1e-3f);
    // The skin follows the pose at once too.
    auto* skin = dancer->GetComponentInChildren<SkinnedMeshRenderer>();
    const glm::vec3 v = skin->SkinnedWorldPosition(2);  // (0, 2) in the bind pose: one unit above Bone1
    EXPECT_NEAR(v.x, -std::sin(glm::radians(22.5f)), 1e-4f);

    const auto clips = animator->Clips();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]->name, "idle");
    EXPECT_EQ(clips[1]->name, "up");
    EXPECT_FLOAT_EQ(clips[1]->Length(), 1.0f);
    EXPECT_EQ(animator->GetBoneTransform(HumanBone::Hips), dancer->GetNode().Find("Bip001"));
    EXPECT_EQ(animator->GetBoneTransform(HumanBone::Head), nullptr);
}

TEST_F(ControllerTest, AHiddenControllerStartsOverInTheDefaultState) {
    animator->SetTrigger("up");
    Frames(1);
    dancer->SetActive(false);
    dancer->SetActive(true);
    EXPECT_TRUE(animator->IsInState("dance_idle"));
}

TEST_F(ControllerTest, MalformedAssetsGiveNoneWithOneErrorLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "{ states: "},
        {"not an object", "[1, 2]"},
        {"no states", R"({"triggers": ["a"]})"},
        {"state without a name", R"({"states": [{"clip": "idle"}]})"},
        {"repeated state", R"({"states": [{"name": "a"}, {"name": "a"}]})"},
        {"next names no state", R"({"states": [{"name": "a", "next": "b"}]})"},
        {"speed is text", R"({"states": [{"name": "a", "speed": "fast"}]})"},
        {"transition to nowhere",
         R"({"triggers": ["t"], "states": [{"name": "a"}], "transitions": [{"trigger": "t", "to": "b"}]})"},
        {"undeclared trigger", R"({"states": [{"name": "a"}], "transitions": [{"trigger": "t", "to": "a"}]})"},
        {"unknown bone role", R"({"states": [{"name": "a"}], "humanoid": {"Tail": "Bip001 Tail"}})"},
        {"unknown default", R"({"states": [{"name": "a"}], "defaultState": "b"})"},
    };
    for (const auto& [label, text] : cases) {
        SCOPED_TRACE(label);
        std::ofstream(dir.Path() / "anims/broken.controller.json") << text;
        Resources::ClearCache();
        LogCapture log;
        EXPECT_FALSE(Resources::Load<AnimationControllerAsset>("anims/broken"));
        ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
        EXPECT_NE(log.Texts(LogLevel::Error)[0].find("broken.controller.json"), std::string::npos);
    }
}

TEST_F(ControllerTest, AMissingClipIsReportedButTheControllerStillLoads) {
    std::ofstream(dir.Path() / "anims/partial.controller.json")
        << R"({"model": "player1", "states": [{"name": "a", "clip": "nowhere", "next": "b"}, {"name": "b", "clip": "idle", "loop": true}]})";
    LogCapture log;
    auto asset = Resources::Load<AnimationControllerAsset>("anims/partial");
    ASSERT_TRUE(asset);
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    animator->controller = asset;
    Frames(1);
    // The empty state ends at once and hands over.
    EXPECT_TRUE(animator->IsInState("b"));
}

TEST_F(ControllerTest, TheClipPlayerSamplesAndPlaysNamedClips) {
    auto model = Resources::Load<Model>("player1");
    auto& player = dancer->AddComponent<AnimationPlayer>();
    dancer->GetComponent<AnimationController>()->SetEnabled(false);
    player.AddClip(model->FindClip("up"), "raise");
    player.SampleClip(*model->FindClip("up"), 0.5f);
    EXPECT_NEAR(Bone1Degrees(*dancer), 45.0f, 1e-3f);

    // Pose at one instant without letting it run, like the core library's helper does.
    AnimationPlayerState* state = player.GetState("raise");
    ASSERT_TRUE(state);
    player.Play("raise");
    state->SetNormalizedTime(0.25f);
    player.Sample();
    state->enabled = false;
    EXPECT_NEAR(Bone1Degrees(*dancer), 22.5f, 1e-3f);
    EXPECT_FALSE(player.IsPlaying());

    EXPECT_TRUE(player.Play("raise"));
    EXPECT_TRUE(player.IsPlaying("raise"));
    Frames(30);
    EXPECT_NEAR(Bone1Degrees(*dancer), 45.0f, 1.0f);
    Frames(32);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_NEAR(Bone1Degrees(*dancer), 90.0f, 1e-3f);
    EXPECT_FALSE(player.Play("missing"));
}

TEST_F(ControllerTest, ATemplateSetsTheControllerAssetAndSpeed) {
    RegisterAnimComponents();
    std::ofstream(dir.Path() / "teacher.template.json") << R"({"objects": [{"name": "Teacher", "components": [
        {"type": "AnimationController", "fields": {"controller": "anims/dancer", "speed": 1.5, "ikPass": false}}]}]})";
    auto teacher = Resources::Load<Template>("teacher");
    ASSERT_TRUE(teacher);
    auto* copy = teacher->Instantiate().GetComponent<AnimationController>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->controller, animator->controller);
    EXPECT_FLOAT_EQ(copy->Speed(), 1.5f);
    EXPECT_FALSE(copy->ikPass);
    EXPECT_TRUE(copy->IsInState("dance_idle"));
}
