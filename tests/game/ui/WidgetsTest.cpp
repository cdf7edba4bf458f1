// The common widgets under scripted fingers: the standard button's press feedback, the tap sound, popups,
// long presses and the idle animations.
#include "GameUiFixture.h"

#include "engine/media/MeshRenderer.h"
#include "engine/media/ParticleEmitter.h"
#include "engine/media/SortingLayers.h"
#include "engine/resources/Template.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "game/GameComponents.h"
#include "game/audio/SoundManagerPlayer.h"
#include "game/ui/BuildTipScale.h"
#include "game/ui/CommonSoundButton.h"
#include "game/ui/LongPressOrClickEventTrigger.h"
#include "game/ui/NormalButton.h"
#include "game/ui/PopupAnim.h"
#include "game/ui/RotatePic.h"
#include "game/ui/SetSortingLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr glm::vec2 kButtonCentre{375, 600};
// The button is 100 high around y = 600, so it ends 50 away from its centre; this point is 500
// away at the same x and clearly misses it.
constexpr glm::vec2 kOffButton{375, 1100};

class Widgets : public gameui::GameUiTest {
protected:
    // The listener counts clicks into the fixture, which is new for each test, so the count starts
    // at zero without a reset.
    NormalButton& MakeButton() {
        engine::SceneObject& object = Box("Button", kButtonCentre, {240, 100});
        object.AddComponent<engine::Image>();
        NormalButton& button = object.AddComponent<NormalButton>();
        button.onClick.Add([this] { ++clicks; });
        return button;
    }
    // Reads x alone, so a test that uses it would not notice a button scaled unevenly.
    [[nodiscard]] static float ScaleOf(const engine::Component& c) { return c.GetNode().LocalScale().x; }
    int clicks = 0;
};

TEST_F(Widgets, NormalButtonGrowsWhilePressedAndSettlesWhenLifted) {
    NormalButton& button = MakeButton();
    // The script is only queued here; its steps are carried out as frames run. The press takes one
    // frame and the wait twenty, so the first 8 frames end with the finger still down, and the 22
    // after them include the release and the time to shrink back.
    script.Press(kButtonCentre, 0).WaitFrames(20, 0).Release(0);
    Frame(8);
    EXPECT_FLOAT_EQ(ScaleOf(button), 1.1f);
    Frame(22);
    EXPECT_FLOAT_EQ(ScaleOf(button), 1.0f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, NormalButtonWithoutAllowClickNeitherGrowsNorShrinks) {
    NormalButton& button = MakeButton();
    button.allowClick = false;
    // The scale is kept for each of the 30 frames rather than read at the end, so that even a
    // brief growth that had settled again would show up.
    std::vector<float> scales;
    script.Press(kButtonCentre, 0).WaitFrames(20, 0).Release(0);
    for (int i = 0; i < 30; ++i) {
        Frame();
        scales.push_back(ScaleOf(button));
    }
    EXPECT_EQ(scales, std::vector<float>(30, 1.0f));
    EXPECT_EQ(clicks, 1) << "the click is the base button's";
}

TEST_F(Widgets, NormalButtonDraggedOffReturnsToScaleOneInATenthOfASecond) {
    NormalButton& button = MakeButton();
    // One frame for the press and fifteen for the wait make the 16 frames below; the move is the
    // 17th. At 60 frames a second, 3 more frames are 0.05 s, halfway back, and 7 are about 0.117
    // s, just past the tenth of a second.
    script.Press(kButtonCentre, 0).WaitFrames(15, 0).MoveTo(kOffButton, 0.0f, 0);
    Frame(16);
    ASSERT_FLOAT_EQ(ScaleOf(button), 1.1f);
    Frame(1);  // the move: exit
    Frame(3);
    EXPECT_GT(ScaleOf(button), 1.0f);
    EXPECT_LT(ScaleOf(button), 1.1f);
    Frame(4);
    EXPECT_FLOAT_EQ(ScaleOf(button), 1.0f);
    script.Release(0);
    Frame(2);
    EXPECT_EQ(clicks, 0);
}

TEST_F(Widgets, APressStopsTheButtonsShowTweenWhereItStands) {
    NormalButton& button = MakeButton();
    // Starts from nothing, as a button popping in would. The press waits until frame 10 of an
    // 18-frame tween, when the button has grown enough to be hit but is still well short of full
    // size.
    button.GetNode().SetLocalScale(glm::vec3(0.0f));
    engine::Tween show = engine::Tweens::Scale(button.GetNode(), glm::vec3(1.0f), 0.3f);
    Frame(9);
    script.Press(kButtonCentre, 0);
    Frame();
    EXPECT_FALSE(show.IsActive());
    Frame(20);  // the press feedback runs from where the show stopped, to the pressed size, and stays
    EXPECT_FLOAT_EQ(ScaleOf(button), 1.1f);
}

TEST_F(Widgets, HideBtnShrinksToNothing) {
    NormalButton& button = MakeButton();
    // The hide has to last longer than 7 frames and be over by 13, that is between about 0.12 and
    // 0.22 s. The last check is exact: the scale must land on zero, not near it.
    button.HideBtn();
    Frame(7);
    EXPECT_GT(ScaleOf(button), 0.0f);
    Frame(6);
    EXPECT_EQ(ScaleOf(button), 0.0f);
}

TEST_F(Widgets, TapSoundPlaysOncePerClickOrOncePerPressAsSet) {
    // The templates loaded below carry game components, so those types have to be registered
    // first.
    RegisterGameComponents();
    struct Case {
        const char* playType;
        bool dragOff;  // the press ends off the button: no click
        bool heard;
    };
    // The same drag off the button is silent for Click and heard for PressDown, which tells apart
    // a sound tied to the click from one tied to the press.
    const Case cases[] = {{"Click", false, true}, {"Click", true, false}, {"PressDown", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.playType) + (c.dragOff ? " dragged off" : " tapped"));
        const auto prototype = engine::Resources::Load<engine::Template>(std::string("SoundButton") + c.playType);
        ASSERT_NE(prototype, nullptr);
        engine::SceneObject& object = engine.Instantiate(*prototype->Root(), &canvasObject.GetNode());
        if (c.dragOff)
            script.Press(kButtonCentre, 0).WaitFrames(2, 0).MoveTo(kOffButton, 0.0f, 0).Release(0);
        else
            script.Tap(kButtonCentre, 0);
        // Long enough for the longer script, which takes five frames: press, two of waiting, move
        // and release. It is also short enough that the tap can still be heard playing.
        Frame(6);
        SoundManagerPlayer* player = SoundManagerPlayer::Instance();
        EXPECT_EQ(player->IsPlaying("sounds/tap", SoundType::SFX), c.heard);
        // Without this pause the first case's sound would still be playing when the second case
        // expects silence.
        Seconds(0.5f);  // the tap is over
        // The button goes at once, so it cannot take the next case's press, which lands on the
        // same spot.
        engine.DestroyImmediate(&object);
    }
}

TEST_F(Widgets, TapSoundWithNoPathPlaysNothing) {
    engine::SceneObject& object = Box("SoundButton", kButtonCentre, {240, 100});
    object.AddComponent<engine::Image>();
    object.AddComponent<CommonSoundButton>();
    script.Tap(kButtonCentre, 0);
    Frame(3);
    SoundManagerPlayer* player = SoundManagerPlayer::Instance();
    EXPECT_FALSE(player->IsPlaying("", SoundType::SFX));
    // Looks at the sources themselves as well, because a sound started under some other path would
    // slip past the check above.
    for (auto* source : player->Owner().GetComponents<engine::AudioSource>()) EXPECT_FALSE(source->IsPlaying());
}

class Popup : public gameui::GameUiTest {
protected:
    // Nothing hands the two groups to PopupAnim, so it has to find them itself; they are built
    // before it is added. The fixture keeps its own pointers to watch what the popup does to them.
    Popup() {
        engine::SceneObject& root = Box("Popup", {375, 667}, {600, 800});
        scaled = &Box("UIRoot", {0, 0}, {600, 800}, &root.GetNode()).AddComponent<engine::CanvasGroup>();
        unscaled = &Box("UnAnimRoot", {0, 0}, {600, 800}, &root.GetNode()).AddComponent<engine::CanvasGroup>();
        popup = &root.AddComponent<PopupAnim>();
    }
    engine::CanvasGroup* scaled = nullptr;
    engine::CanvasGroup* unscaled = nullptr;
    PopupAnim* popup = nullptr;
};

TEST_F(Popup, HideShrinksAndFadesInAFifthOfASecondButCallsBackAfterThirtyFiveHundredths) {
    int over = 0;
    // Touches are cut off in the call itself, before a frame has run. At 60 frames a second, 13
    // frames are about 0.217 s, past the fade; 20 are 0.333 s, still short of the callback; the
    // 21st reaches 0.35 s, which is where touches come back.
    popup->HideUI([&] { ++over; });
    EXPECT_FALSE(scaled->blocksRaycasts);
    EXPECT_FALSE(unscaled->blocksRaycasts);
    Frame(13);
    EXPECT_EQ(scaled->GetNode().LocalScale(), glm::vec3(0.0f));
    EXPECT_EQ(scaled->alpha, 0.0f);
    EXPECT_EQ(unscaled->alpha, 0.0f);
    EXPECT_EQ(unscaled->GetNode().LocalScale(), glm::vec3(1.0f)) << "the other root only fades";
    Frame(7);
    EXPECT_EQ(over, 0);
    EXPECT_FALSE(scaled->blocksRaycasts);
    Frame(1);
    EXPECT_EQ(over, 1);
    EXPECT_TRUE(scaled->blocksRaycasts);
    EXPECT_TRUE(unscaled->blocksRaycasts);
}

TEST_F(Popup, ShowPopsInFromNothingAndTakesTouchesOnlyWhenDone) {
    bool over = false;
    // The call itself sets the starting state, so the popup cannot flash at full size for a frame.
    // After 15 frames, 0.25 s, it is opaque and above full size but still closed to touches; by 22
    // frames, about 0.37 s, it has settled and the callback has run.
    popup->ShowUis([&] { over = true; });
    EXPECT_EQ(scaled->GetNode().LocalScale(), glm::vec3(0.0f));
    EXPECT_EQ(scaled->alpha, 0.0f);
    Frame(15);
    EXPECT_GT(scaled->GetNode().LocalScale().x, 1.0f) << "the back-out curve overshoots";
    EXPECT_EQ(scaled->alpha, 1.0f);
    EXPECT_FALSE(over);
    EXPECT_FALSE(scaled->blocksRaycasts);
    Frame(7);
    EXPECT_TRUE(over);
    EXPECT_EQ(scaled->GetNode().LocalScale(), glm::vec3(1.0f));
    EXPECT_TRUE(scaled->blocksRaycasts);
}

// Long presses in frames of 1/64 s, so that a held second is exactly 64 frames of game time.
class LongPress : public gameui::GameUiTest {
protected:
    // A power of two is exact in binary floating point, so 64 of these add up to exactly 1.0.
    // Steps of 1/60 would round, and a hold of exactly the threshold could fall on either side of
    // it.
    static constexpr float kTick = 1.0f / 64.0f;
    // The listeners write to one log, so the tests check the order of the events as well as which
    // ones came. The long press also notes its frame, which it reads from the counter that the
    // stepping loops advance.
    LongPress() {
        engine::SceneObject& object = Box("Hold", kButtonCentre, {240, 100});
        object.AddComponent<engine::Image>();
        trigger = &object.AddComponent<LongPressOrClickEventTrigger>();
        trigger->OnLongPress.Add([this] { events.push_back("long@" + std::to_string(frame)); });
        trigger->OnClick.Add([this] { events.push_back("click"); });
        trigger->OnPointDown.Add([this] { events.push_back("down"); });
        trigger->OnPointUp.Add([this] { events.push_back("up"); });
    }
    // Presses now (frame 0) and releases after `heldFrames`, running `total` frames.
    void Hold(int heldFrames, int total) {
        script.Press(kButtonCentre, 0).WaitFrames(heldFrames, 0).Release(0);
        // The loop counts in the member, not in a local, because the long press listener reads it
        // during the step.
        for (frame = 0; frame < total; ++frame) engine.Step(kTick);
    }
    LongPressOrClickEventTrigger* trigger = nullptr;
    std::vector<std::string> events;
    int frame = 0;
};

TEST_F(LongPress, IsReportedInTheThirdFrameAfterTheThresholdIsPassed) {
    Hold(100, 110);
    // Pressed in frame 0; frame 65 is the first past one second; 65, 66, 67.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "long@67", "up", "click"}))
        << "the pointer-up before the click clears the long press, so the click is reported too";
}

TEST_F(LongPress, HeldForExactlyTheThresholdOrLiftedBeforeTheReportIsNoLongPress) {
    // The press is in frame 0, so the releases fall in frames 65 and 67. The second is the very
    // frame in which a longer hold is reported: a lift in that frame still wins.
    for (int held : {64, 66}) {
        SCOPED_TRACE(held);
        // Both holds use the same fixture, and the log would otherwise still contain the first
        // one's events.
        events.clear();
        Hold(held, 80);
        EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "click"}));
    }
}

TEST_F(LongPress, LeavingTheTargetCancelsTheLongPress) {
    // The finger leaves in frame 11 and lifts in frame 92, so it stays down far beyond the 64
    // frames of the threshold. Only leaving the target can explain the missing long press.
    script.Press(kButtonCentre, 0).WaitFrames(10, 0).MoveTo(kOffButton, 0.0f, 0).WaitFrames(80, 0).Release(0);
    for (frame = 0; frame < 100; ++frame) engine.Step(kTick);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"})) << "the release off the target is still an up";
}

TEST_F(Widgets, BuildTipScalePulsesOnceASecondAndNeverAgainAfterReactivation) {
    engine::SceneObject& tip = Box("Tip", kButtonCentre, {100, 100});
    tip.AddComponent<BuildTipScale>();
    // At 60 frames a second the tip grows for half a second and shrinks for the next half: the
    // peak is seen at frame 31, the rest size at 61 and the next peak at 91.
    Frame(31);
    EXPECT_FLOAT_EQ(tip.GetNode().LocalScale().x, 1.2f);
    Frame(30);
    EXPECT_FLOAT_EQ(tip.GetNode().LocalScale().x, 1.0f);
    Frame(30);
    EXPECT_FLOAT_EQ(tip.GetNode().LocalScale().x, 1.2f);

    tip.SetActive(false);
    tip.SetActive(true);
    // A second is left for whatever is still moving to come to rest. The 90 frames after it cover
    // one and a half pulses, so a restarted pulse could not go unseen.
    Frame(60);
    const float settled = tip.GetNode().LocalScale().x;
    for (int i = 0; i < 90; ++i) {
        Frame();
        EXPECT_EQ(tip.GetNode().LocalScale().x, settled);
    }
}

TEST_F(Widgets, RotatePicTurnsAboutItsDepthAxisAtItsSpeed) {
    engine::SceneObject& glow = Box("Glow", kButtonCentre, {100, 100});
    glow.AddComponent<RotatePic>().speed = 45.0f;
    // Sixty frames make one second, so 45 degrees a second gives 45 degrees. The tolerance allows
    // for the rounding of sixty small turns.
    Frame(60);
    const glm::vec3 euler = glow.GetNode().LocalEulerAngles();
    EXPECT_NEAR(euler.z, 45.0f, 0.05f);
    EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
    EXPECT_NEAR(euler.y, 0.0f, 1e-3f);
}

}  // namespace

namespace {

TEST(SortingLayerSetter, SortsItsOwnRendererOrTheOneSetEachTimeItIsEnabled) {
    engine::Engine engine;
    // The layer list is shared beyond this test's engine, which is why Reload is called at the
    // end; otherwise later tests in the program would see these three names.
    engine::SortingLayers::Set({"Background", "Default", "Effects"});
    engine::SceneObject& burst = engine.CreateObject("Burst");
    auto& emitter = burst.AddComponent<engine::ParticleEmitter>();
    auto& setter = burst.AddComponent<SetSortingLayer>();  // enabled before its fields: no layer name yet
    setter.MySortingLayer = "Effects";
    setter.MySortingOrderInLayer = 4;
    burst.SetActive(false);
    // Puts the layer back to a different one while the object is off, so that finding "Effects"
    // afterwards proves that enabling applied it.
    emitter.SetSortingLayerName("Default");
    burst.SetActive(true);
    EXPECT_EQ(emitter.SortingLayerName(), "Effects");
    EXPECT_EQ(emitter.sortingOrder, 4);
    EXPECT_EQ(setter.MyRenderer, &emitter);

    engine::SceneObject& glow = engine.CreateObject("Glow");
    auto& other = glow.AddComponent<engine::MeshRenderer>();
    // A renderer that is set takes the place of the object's own: SetLayer then changes the mesh
    // on the other object and leaves the emitter on its earlier layer.
    setter.MyRenderer = &other;
    setter.MySortingLayer = "Background";
    setter.SetLayer();
    EXPECT_EQ(other.SortingLayerName(), "Background");
    EXPECT_EQ(emitter.SortingLayerName(), "Effects");
    engine::SortingLayers::Reload();
}

TEST(SortingLayerSetter, WithoutARendererSaysSoAndGoesOn) {
    engine::Engine engine;
    // The capture has to exist before the component is added, since the message is expected from
    // that very call, with no frame run.
    engine::LogCapture log;
    engine.CreateObject("Empty").AddComponent<SetSortingLayer>();
    EXPECT_EQ(log.Count("SetSortingLayer on 'Empty': no renderer to sort"), 1);
}

}  // namespace
