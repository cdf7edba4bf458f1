/*
 * Checks an animation state machine described in JSON by running it on a small generated model and
 * reading the angle of one bone. The base fixture writes the model and a controller file into a
 * temporary folder, makes that folder the resource root and puts the controller on an instance of
 * the model. A second fixture swaps in an asset with typed parameters and cross-fades. Tests ask
 * for a change by trigger, parameter or direct play, step the engine and then compare state names
 * and angles, since a request takes effect only on an update. Loaded assets are cached, so a test
 * that rewrites a file clears the cache before loading it again.
 */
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
#include "tests/support/Frames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <glm/gtx/euler_angles.hpp>

#include <fstream>

using namespace engine;

namespace {

using fixture::kFrame;

// "up" and "down" share one clip, but "down" runs it at double speed and so lasts half as long.
// "hold" has no "next" and stays on its last pose. "never" is declared without a transition, so
// nothing ever consumes it. The "*" transition can start from any state, the other one from
// dance_idle only.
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

// Reads the bone's local turn about z, the axis the test clips animate. The path is looked up
// without a null check, so the dancer must have this rig.
float Bone1Degrees(SceneObject& dancer) {
    return glm::degrees(glm::roll(dancer.GetNode().Find("Bip001/Bone1")->LocalRotation()));
}

class ControllerTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterMediaComponents();
        // Each clip has a name, key times and Bone1 angles in degrees. "up" goes evenly from 0 to
        // 90 in 1 s, so the angle is 90 times the time: 45 at 0.5 s. The two hold clips keep a
        // constant angle, which makes a blend between them easy to read.
        fixture::Dancer({{"idle", {0.0f, 1.0f}, {0.0f, 10.0f}, {}},
                         {"up", {0.0f, 1.0f}, {0.0f, 90.0f}, {}},
                         {"hold0", {0.0f, 1.0f}, {0.0f, 0.0f}, {}},
                         {"hold60", {0.0f, 1.0f}, {60.0f, 60.0f}, {}}})
            .Write(dir.Path() / "player1.gltf");
        std::filesystem::create_directories(dir.Path() / "anims");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before it is loaded. Its suffix is left out of the resource name "anims/dancer".
        std::ofstream(dir.Path() / "anims/dancer.controller.json") << kController;
        Resources::SetRoot(dir.Path());
        auto model = Resources::Load<Model>("player1");
        ASSERT_TRUE(model);
        dancer = &engine.Instantiate(model->Root());
        animator = &dancer->AddComponent<AnimationController>();
        // The component is added without an asset and gets it afterwards, so assigning the
        // controller has to start the state machine.
        animator->controller = Resources::Load<AnimationControllerAsset>("anims/dancer");
        ASSERT_TRUE(animator->controller);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }

    // Declared before the engine and therefore destroyed after it, so the files are still there
    // while the engine shuts down.
    fixture::TempDir dir;
    Engine engine;
    // Both pointers refer to objects the engine owns and are valid only while it keeps them.
    SceneObject* dancer = nullptr;
    AnimationController* animator = nullptr;
};

}  // namespace

TEST_F(ControllerTest, ATriggerMovesToItsStateOnTheNextUpdateAndTheClipEndLeadsToNext) {
    EXPECT_EQ(animator->CurrentStateName(), "dance_idle");
    Frames(1);
    animator->SetTrigger("up");
    // Setting a trigger only marks it. The state changes in the next update, which also uses the
    // trigger up.
    EXPECT_TRUE(animator->IsInState("dance_idle"));
    Frames(1);
    EXPECT_TRUE(animator->IsInState("up"));
    EXPECT_FALSE(animator->IsTriggerSet("up"));
    // The frame that entered "up" has already advanced it once, so this makes 30 frames, or 0.5 s
    // and 45 degrees.
    Frames(29);  // half a second into "up"
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 0.01f);
    EXPECT_NEAR(Bone1Degrees(*dancer), 45.0f, 1.0f);
    // 59 frames in all, one short of the clip's 1 s, so the state must not have changed yet.
    Frames(29);
    EXPECT_TRUE(animator->IsInState("up"));
    // Two frames rather than one leave room for rounding at the exact end of the clip. The low
    // normalised time then shows that dance_idle started from its beginning.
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
    // The state lasts 1 s / (state speed * controller speed). "up" at 2 takes 0.5 s or 30 frames,
    // "down" at 2 takes 1 / (2 * 2) = 0.25 s or 15 frames, and "up" at 0.5 takes 2 s or 120
    // frames.
    for (const Case& c :
         {Case{"up", 2.0f, 30}, Case{"down", 1.0f, 30}, Case{"down", 2.0f, 15}, Case{"up", 0.5f, 120}}) {
        SCOPED_TRACE(testing::Message() << c.trigger << " at speed " << c.controllerSpeed);
        // Brings each case back to the same starting point, since the loop keeps using one
        // controller.
        animator->Play("dance_idle");
        animator->SetSpeed(c.controllerSpeed);
        animator->SetTrigger(c.trigger);
        Frames(1);
        ASSERT_TRUE(animator->IsInState(c.trigger));
        // Together with the entering frame this is one frame less than the full time, so the state
        // is still active. Two more go one past the end, and the exact last frame is left
        // unchecked because of rounding.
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
    // 31 frames into "up", about half of its clip. The "down" trigger is still set because its
    // only transition starts from dance_idle.
    Frames(30);
    EXPECT_TRUE(animator->IsInState("up"));
    EXPECT_TRUE(animator->IsTriggerSet("down"));
    // 63 frames since "up" began: it ended after about 60, dance_idle came back and "down" was
    // taken from there. "down" lasts about 30 frames, so it is still running now.
    Frames(32);
    EXPECT_TRUE(animator->IsInState("down"));
    EXPECT_FALSE(animator->IsTriggerSet("down"));
    EXPECT_TRUE(animator->IsTriggerSet("never"));
    // A trigger that no transition consumes stays set until it is reset by hand.
    animator->ResetTrigger("never");
    EXPECT_FALSE(animator->IsTriggerSet("never"));
    // An unknown trigger is refused with a warning.
    LogCapture log;
    animator->SetTrigger("nope");
    EXPECT_FALSE(animator->IsTriggerSet("nope"));
    // The capture starts just before the call, so the unknown trigger accounts for this one
    // warning alone.
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
}

TEST_F(ControllerTest, PlayAtANormalisedTimeAndUpdateZeroPoseAtOnce) {
    // Starts the state at half of its clip. Play by itself does not promise a new pose, so the
    // Update that follows applies it.
    animator->Play("hold", 0, 0.5f);
    EXPECT_TRUE(animator->IsInState("hold"));
    // An update of zero seconds poses the bones without moving time on: half of the way to 90
    // degrees is 45, and the normalised time stays at 0.5.
    animator->Update(0.0f);
    EXPECT_NEAR(Bone1Degrees(*dancer), 45.0f, 1e-3f);
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 1e-6f);
    // A state without "next" holds its last pose when its clip ends.
    Frames(90);
    EXPECT_TRUE(animator->IsInState("hold"));
    EXPECT_NEAR(Bone1Degrees(*dancer), 90.0f, 1e-3f);
    // Here the start is given in seconds. The clip lasts 1 s, so 0.25 s is a quarter of it and
    // gives 22.5 degrees.
    animator->PlayInFixedTime("up", 0, 0.25f);
    animator->Update(0.0f);
    EXPECT_NEAR(Bone1Degrees(*dancer), 22.5f, 1e-3f);
    // The skin follows the pose at once too.
    auto* skin = dancer->GetComponentInChildren<SkinnedMeshRenderer>();
    const glm::vec3 v = skin->SkinnedWorldPosition(2);  // (0, 2) in the bind pose: one unit above Bone1
    // Turning a point one unit above the bone by 22.5 degrees about z moves it to x = -sin(22.5),
    // about -0.383.
    EXPECT_NEAR(v.x, -std::sin(glm::radians(22.5f)), 1e-4f);

    const auto clips = animator->Clips();
    // Four states name only two clips between them, and each clip is listed once, in the order of
    // first use. The model's hold clips are absent because no state of this asset names them.
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]->name, "idle");
    EXPECT_EQ(clips[1]->name, "up");
    EXPECT_FLOAT_EQ(clips[1]->Length(), 1.0f);
    EXPECT_EQ(animator->GetBoneTransform(HumanBone::Hips), dancer->GetNode().Find("Bip001"));
    // The asset maps only Hips to a bone, so another role gives null, not a guess by name.
    EXPECT_EQ(animator->GetBoneTransform(HumanBone::Head), nullptr);
}

TEST_F(ControllerTest, AHiddenControllerStartsOverInTheDefaultState) {
    animator->SetTrigger("up");
    Frames(1);
    // Hiding and showing the object drops the running state. The asset names no default, so the
    // first one listed, dance_idle, is where it starts again.
    dancer->SetActive(false);
    dancer->SetActive(true);
    EXPECT_TRUE(animator->IsInState("dance_idle"));
}

TEST_F(ControllerTest, MalformedAssetsGiveNoneWithOneErrorLine) {
    // Each entry pairs a label for the failure trace with a text that breaks one rule. The rules
    // go beyond valid JSON: names must resolve, types must fit their tests, and a transition needs
    // a trigger, a condition or an exit time so that it does not fire on every update.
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
        {"unknown parameter type", R"({"parameters": [{"name": "p", "type": "vector"}], "states": [{"name": "a"}]})"},
        {"parameter declared twice",
         R"({"triggers": ["p"], "parameters": [{"name": "p", "type": "bool"}], "states": [{"name": "a"}]})"},
        {"int default is a fraction",
         R"({"parameters": [{"name": "p", "type": "int", "default": 1.5}], "states": [{"name": "a"}]})"},
        {"condition on an undeclared parameter",
         R"({"states": [{"name": "a"}], "transitions": [{"to": "a", "conditions": [{"parameter": "p", "is": true}]}]})"},
        {"bool compared with a number",
         R"({"parameters": [{"name": "p", "type": "bool"}], "states": [{"name": "a"}],
             "transitions": [{"to": "a", "conditions": [{"parameter": "p", "greater": 1}]}]})"},
        {"condition with two tests",
         R"({"parameters": [{"name": "p", "type": "int"}], "states": [{"name": "a"}],
             "transitions": [{"to": "a", "conditions": [{"parameter": "p", "greater": 1, "less": 3}]}]})"},
        {"transition that would always fire",
         R"({"states": [{"name": "a"}, {"name": "b"}], "transitions": [{"from": "a", "to": "b"}]})"},
        {"negative fade",
         R"({"states": [{"name": "a"}], "transitions": [{"to": "a", "exitTime": 1, "duration": -0.25}]})"},
    };
    for (const auto& [label, text] : cases) {
        SCOPED_TRACE(label);
        // The same file is overwritten for each case, and the cache is then cleared so that the
        // load reads the new text.
        std::ofstream(dir.Path() / "anims/broken.controller.json") << text;
        Resources::ClearCache();
        LogCapture log;
        EXPECT_FALSE(Resources::Load<AnimationControllerAsset>("anims/broken"));
        // Asserted rather than expected because the next line reads the first entry. One line per
        // broken asset means that loading stops at the first problem or reports it once.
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
    // A clip name the model lacks costs one error line but does not reject the asset, unlike the
    // malformed texts above.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    animator->controller = asset;
    // A state without a usable clip has no length to wait for, so one frame is enough to pass
    // through "a" into "b".
    Frames(1);
    // The empty state ends at once and hands over.
    EXPECT_TRUE(animator->IsInState("b"));
}

TEST_F(ControllerTest, TheClipPlayerSamplesAndPlaysNamedClips) {
    auto model = Resources::Load<Model>("player1");
    auto& player = dancer->AddComponent<AnimationPlayer>();
    // Otherwise the controller would go on posing the same bones each frame and overwrite what the
    // player does.
    dancer->GetComponent<AnimationController>()->SetEnabled(false);
    // Stored under a name of its own, so the player is asked for "raise" although the clip is
    // called "up".
    player.AddClip(model->FindClip("up"), "raise");
    // Poses from the clip itself at 0.5 s, without a named state and without starting to play.
    player.SampleClip(*model->FindClip("up"), 0.5f);
    EXPECT_NEAR(Bone1Degrees(*dancer), 45.0f, 1e-3f);

    // Pose at one instant without letting it run, like the core library's helper does.
    AnimationPlayerState* state = player.GetState("raise");
    ASSERT_TRUE(state);
    player.Play("raise");
    // The order matters here: Play enables the state, the time is then moved to a quarter, Sample
    // writes that pose, and disabling the state keeps later frames from changing it.
    state->SetNormalizedTime(0.25f);
    player.Sample();
    state->enabled = false;
    EXPECT_NEAR(Bone1Degrees(*dancer), 22.5f, 1e-3f);
    EXPECT_FALSE(player.IsPlaying());

    EXPECT_TRUE(player.Play("raise"));
    EXPECT_TRUE(player.IsPlaying("raise"));
    // 30 frames give 45 degrees, so Play started again from the beginning. Going on from the
    // earlier quarter would have given 67.5.
    Frames(30);
    EXPECT_NEAR(Bone1Degrees(*dancer), 45.0f, 1.0f);
    // 62 frames in all, past the clip's 1 s. The player stops by itself and leaves the last pose,
    // 90 degrees, in place.
    Frames(32);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_NEAR(Bone1Degrees(*dancer), 90.0f, 1e-3f);
    EXPECT_FALSE(player.Play("missing"));
}

TEST_F(ControllerTest, ATemplateSetsTheControllerAssetAndSpeed) {
    // The component type must be known by name before a template that uses it is loaded.
    RegisterAnimComponents();
    std::ofstream(dir.Path() / "teacher.template.json") << R"({"objects": [{"name": "Teacher", "components": [
        {"type": "AnimationController", "fields": {"controller": "anims/dancer", "speed": 1.5, "ikPass": false}}]}]})";
    auto teacher = Resources::Load<Template>("teacher");
    ASSERT_TRUE(teacher);
    auto* copy = teacher->Instantiate().GetComponent<AnimationController>();
    ASSERT_TRUE(copy);
    // The two pointers are equal because the path in the template leads to the same cached asset.
    // Controllers share the asset and keep their running state to themselves.
    EXPECT_EQ(copy->controller, animator->controller);
    EXPECT_FLOAT_EQ(copy->Speed(), 1.5f);
    EXPECT_FALSE(copy->ikPass);
    EXPECT_TRUE(copy->IsInState("dance_idle"));
}

namespace {

// The two moves return to idle in different ways: "12" by a transition with an exit time, "13" by
// its own "next" with a fade. Idle holds 0 degrees and the others hold 60, so an angle in between
// can only come from a blend. "onPole" opens the way into "climb" from any state and, when false,
// the way back.
const char* kShowController = R"({
  "model": "player1",
  "parameters": [
    {"name": "12", "type": "trigger"}, {"name": "13", "type": "trigger"},
    {"name": "onPole", "type": "bool"}, {"name": "level", "type": "int", "default": 2},
    {"name": "tempo", "type": "float", "default": 1.0}
  ],
  "defaultState": "dance_idle",
  "states": [
    {"name": "dance_idle", "clip": "hold0", "loop": true},
    {"name": "12", "clip": "hold60"},
    {"name": "13", "clip": "hold60", "next": "dance_idle", "nextDuration": 0.25},
    {"name": "climb", "clip": "hold60", "loop": true},
    {"name": "gated", "clip": "hold60", "loop": true}
  ],
  "transitions": [
    {"from": "dance_idle", "trigger": "12", "to": "12"},
    {"from": "dance_idle", "trigger": "13", "to": "13"},
    {"from": "12", "exitTime": 1, "duration": 0.25, "to": "dance_idle"},
    {"from": "*", "conditions": [{"parameter": "onPole", "is": true}], "to": "climb"},
    {"from": "climb", "conditions": [{"parameter": "onPole", "is": false}], "to": "dance_idle"}
  ]
})";

class ShowControllerTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        std::ofstream(dir.Path() / "anims/show.controller.json") << kShowController;
        // Replaces the asset set by the base fixture on the same controller, which then runs with
        // the new states and parameters.
        animator->controller = Resources::Load<AnimationControllerAsset>("anims/show");
        ASSERT_TRUE(animator->controller);
    }
    // Steps until a cross-fade begins; false when none does within `limit` frames.
    bool FramesUntilFade(int limit) {
        for (int i = 0; i < limit; ++i) {
            Frames(1);
            // Returns right after the frame in which the fade began, so callers have to count that
            // frame as part of the fade.
            if (animator->IsInTransition()) return true;
        }
        return false;
    }
};

}  // namespace

TEST_F(ShowControllerTest, AMoveCrossFadesIntoIdleWhichItReportsAtOnceAndKeepsATriggerSetMeanwhile) {
    Frames(1);
    animator->SetTrigger("12");
    Frames(1);
    ASSERT_TRUE(animator->IsInState("12"));
    // The transition into "12" has no duration, so the pose jumps to 60 degrees without a blend.
    EXPECT_NEAR(Bone1Degrees(*dancer), 60.0f, 1e-3f);

    // The move's clip lasts 1 s; its exit-time transition then fades into dance_idle over 0.25 s.
    ASSERT_TRUE(FramesUntilFade(70));
    // During a fade the state being entered is the current one, though the old pose still shows.
    EXPECT_EQ(animator->CurrentStateName(), "dance_idle");
    EXPECT_TRUE(animator->IsInState("dance_idle"));
    // The frame that began the fade already counts, so subtracting it gives 0.125 s of 0.25 s.
    // Half of the way from 60 to 0 degrees is 30.
    engine.Step(0.125f - kFrame);  // half way through the fade
    ASSERT_TRUE(animator->IsInTransition());
    EXPECT_NEAR(Bone1Degrees(*dancer), 30.0f, 0.5f);
    EXPECT_EQ(animator->CurrentStateName(), "dance_idle");

    // The show asks for the next move as soon as it sees dance_idle: the trigger waits out the fade.
    animator->SetTrigger("13");
    // Seven more frames bring the fade to about 0.242 s of its 0.25 s, so it is still running and
    // the trigger is not taken.
    Frames(7);
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_TRUE(animator->IsTriggerSet("13"));
    EXPECT_TRUE(animator->IsInState("dance_idle"));
    // The eighth frame passes 0.25 s and ends the fade. The trigger is only taken in the update
    // after that, so the end of the fade and the next move fall on separate frames.
    Frames(1);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_NEAR(Bone1Degrees(*dancer), 0.0f, 1e-3f);
    Frames(1);
    EXPECT_TRUE(animator->IsInState("13"));
    EXPECT_FALSE(animator->IsTriggerSet("13"));

    // A state's "next" can fade too.
    ASSERT_TRUE(FramesUntilFade(70));
    EXPECT_TRUE(animator->IsInState("dance_idle"));
    // About 0.13 s into the fade of 0.25 s, so the angle is near the middle. The wide bounds only
    // rule out both end poses, meaning that a blend is under way.
    Frames(7);
    const float between = Bone1Degrees(*dancer);
    EXPECT_GT(between, 5.0f);
    EXPECT_LT(between, 55.0f);
}

TEST_F(ShowControllerTest, ABoolParameterGatesATransitionBothWays) {
    // "onPole" starts as false, so its any-state transition stays closed without being set.
    Frames(5);
    EXPECT_TRUE(animator->IsInState("dance_idle"));
    animator->SetBool("onPole", true);
    EXPECT_TRUE(animator->GetBool("onPole"));
    Frames(1);
    EXPECT_TRUE(animator->IsInState("climb"));
    // The any-state transition keeps holding but does not restart the state it leads to.
    Frames(90);
    EXPECT_TRUE(animator->IsInState("climb"));
    // About 91 frames on a looping clip of 1 s give roughly 1.5, so the normalised time keeps
    // counting past one loop. Had the still true condition restarted the state each frame, it
    // would be near zero.
    EXPECT_GT(animator->NormalizedTime(), 1.4f);
    animator->SetBool("onPole", false);
    Frames(1);
    EXPECT_TRUE(animator->IsInState("dance_idle"));
    // With the parameter false neither "onPole" transition applies to dance_idle, so the state
    // holds.
    Frames(30);
    EXPECT_TRUE(animator->IsInState("dance_idle"));
}

TEST_F(ShowControllerTest, NumericConditionsCompareWithTheirThreshold) {
    struct Case {
        const char* condition;
        bool isInt;
        float before;  // a value that keeps the transition closed
        float value;
        bool taken;
    };
    // Comparisons are strict: 2 is not greater than 2 and 0.5 is not less than 0.5. Where a test
    // is meant to pass, the earlier value fails it, so a change of state is due to the new value.
    const Case cases[] = {
        {R"({"parameter": "level", "greater": 2})", true, 0, 2, false},
        {R"({"parameter": "level", "greater": 2})", true, 0, 3, true},
        {R"({"parameter": "level", "less": 2})", true, 2, 1, true},
        {R"({"parameter": "level", "equals": 2})", true, 0, 2, true},
        {R"({"parameter": "level", "notEqual": 2})", true, 2, 2, false},
        {R"({"parameter": "level", "notEqual": 2})", true, 2, -2, true},
        {R"({"parameter": "tempo", "greater": 1.5})", false, 0, 1.75f, true},
        {R"({"parameter": "tempo", "less": 0.5})", false, 1, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        std::ofstream(dir.Path() / "anims/gate.controller.json")
            << R"({"model": "player1", "parameters": [{"name": "level", "type": "int"},
                  {"name": "tempo", "type": "float"}], "states": [{"name": "dance_idle", "clip": "hold0", "loop": true},
                  {"name": "gated", "clip": "hold60", "loop": true}],
                  "transitions": [{"from": "dance_idle", "to": "gated", "conditions": [)"
            << c.condition << "]}]}";
        // The file changes with each case, so the cached asset must go first. Assigning the new
        // one also brings the controller back to dance_idle after a case that ended in "gated".
        Resources::ClearCache();
        animator->controller = Resources::Load<AnimationControllerAsset>("anims/gate");
        ASSERT_TRUE(animator->controller);
        // Sends the value to the parameter the case is about, with the setter that matches its
        // declared type.
        auto set = [&](float v) {
            if (c.isInt)
                animator->SetInteger("level", static_cast<int>(v));
            else
                animator->SetFloat("tempo", v);
        };
        set(c.before);
        // One frame with the closing value shows that the transition does not fire too early.
        Frames(1);
        ASSERT_TRUE(animator->IsInState("dance_idle"));
        set(c.value);
        Frames(1);
        EXPECT_EQ(animator->IsInState("gated"), c.taken);
    }
    // Wrong names and types are refused with a warning and read as zero.
    animator->SetInteger("level", 4);
    LogCapture log;
    animator->SetBool("level", true);
    // The bool setter is refused for an int parameter, so the 4 set before remains.
    EXPECT_EQ(animator->GetInteger("level"), 4);
    EXPECT_FALSE(animator->GetBool("nope"));
    // One warning comes from the setter of the wrong type and one from reading the unknown name.
    // Reading "level" with the right type adds none.
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 2u);
}

TEST_F(ShowControllerTest, ACopyAndAShownAgainControllerStartWithDefaultParameters) {
    animator->SetBool("onPole", true);
    animator->SetInteger("level", 5);
    Frames(1);
    // The source has changed parameters and is in "climb" by now. The copy takes the asset but not
    // these running values: "level" reads its declared default 2, not 5.
    auto& copy = engine.Instantiate(*dancer);
    EXPECT_FALSE(copy.GetComponent<AnimationController>()->GetBool("onPole"));
    EXPECT_EQ(copy.GetComponent<AnimationController>()->GetInteger("level"), 2);
    // Hiding and showing resets the parameters as well as the state. If "onPole" stayed true, the
    // any-state transition would lead straight back to "climb".
    dancer->SetActive(false);
    dancer->SetActive(true);
    EXPECT_FALSE(animator->GetBool("onPole"));
    EXPECT_EQ(animator->GetInteger("level"), 2);
    EXPECT_TRUE(animator->IsInState("dance_idle"));
}
