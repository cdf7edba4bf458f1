/*
 * Checks the tween library end to end by running a real engine in fixed steps. A test creates
 * tweens through the static Tweens calls, steps the engine a counted number of frames, then
 * compares node transforms, captured values and callback counts with what that much time must
 * give. Tweens calls take no engine argument, so an Engine has to exist before the first of them.
 * Callbacks capture test locals by reference, so those locals must live until the tween ends, is
 * killed or its engine goes.
 */
#include "engine/tween/Tweens.h"
#include "tests/support/Frames.h"

#include "engine/core/Engine.h"
#include "engine/tween/TweenRunner.h"

#include <gtest/gtest.h>
#include <tweeny/tweeny.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace engine;

namespace {

using fixture::kFrame;

// Anything with Alpha/SetAlpha fades, like the UI's canvas groups.
class Fader : public Component {
public:
    [[nodiscard]] float Alpha() const { return m_alpha; }
    void SetAlpha(float alpha) { m_alpha = alpha; }

private:
    float m_alpha = 1.0f;
};

// Gives each test its own engine with one object in it, so tweens left running by one test cannot
// reach the next.
class TweenTest : public ::testing::Test {
protected:
    // Durations turn into frame counts at 60 frames a second: 0.5 s is 30 steps and 0.3 s is 18.
    // The expected numbers in the tests rest on this.
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) engine.Step(kFrame);
    }
    // Only looks the runner up and counts a missing one as zero running tweens.
    [[nodiscard]] size_t Running() {
        TweenRunner* runner = engine.FindSubsystem<TweenRunner>();
        return runner ? runner->RunningCount() : 0;
    }
    // Members initialise in declaration order: the object is created from the engine and the node
    // is taken from the object, so these three lines cannot be reordered.
    Engine engine;
    SceneObject& object = engine.CreateObject("panel");
    Node& node = object.GetNode();
};

}  // namespace

TEST_F(TweenTest, EveryKindEndsExactlyOnItsTargetOnTheFrameItsTimeIsUp) {
    // Odd durations, overshooting curves and ends that from + (to - from) * 1 would miss by a bit: the last
    // step assigns the target instead of computing it.
    SceneObject& mover = engine.CreateObject("mover");
    mover.GetNode().SetLocalPosition({1.3f, 2.0f, 3.0f});
    SceneObject& sliding = engine.CreateObject("sliding");
    sliding.GetNode().SetLocalPosition({7.0f, 8.0f, 9.0f});
    SceneObject& scaled = engine.CreateObject("scaled");
    SceneObject& turned = engine.CreateObject("turned");
    Fader& fader = object.AddComponent<Fader>();
    float lastValue = 0.0f;
    int completed = 0;
    auto done = [&completed] { ++completed; };

    Tweens::Move(mover, {-0.45f, -1.7f, 2.9f}, 0.37f).SetEase(Ease::OutBack).OnComplete(done);
    Tweens::MoveLocalX(sliding, -160.0f, 0.3f).SetEase(Ease::InOutSine).OnComplete(done);
    Tweens::Scale(scaled, {1.0f, 1.0f, 1.0f}, 0.3f).SetEase(Ease::OutBack).OnComplete(done);
    Tweens::RotateLocal(turned, {10.0f, 75.0f, 0.0f}, 0.45f).SetEase(Ease::OutElastic).OnComplete(done);
    Tweens::Fade(fader, 0.0f, 0.2f).SetEase(Ease::InQuad).OnComplete(done);
    Tweens::Value(1.3f, -0.45f, 1.0f, [&lastValue](float v) { lastValue = v; }).OnComplete(done);

    // The longest of the first five lasts 0.45 s, which is 27 frames, and 0.37 s ends on frame 23.
    // The value tween needs all 60 frames, so at 59 it is one step short.
    Steps(59);
    EXPECT_EQ(completed, 5) << "all but the 1 s value tween are over";
    EXPECT_GT(lastValue, -0.45f);
    Steps(1);
    EXPECT_EQ(completed, 6);

    EXPECT_EQ(mover.GetNode().Position(), glm::vec3(-0.45f, -1.7f, 2.9f));
    EXPECT_EQ(sliding.GetNode().LocalPosition(), glm::vec3(-160.0f, 8.0f, 9.0f)) << "only X moves";
    EXPECT_EQ(scaled.GetNode().LocalScale(), glm::vec3(1.0f));
    // Quaternion equality is exact and also tells q from -q, though both are the same rotation.
    // The expected value is therefore built from the same Euler angles and normalised, not written
    // out as numbers.
    const glm::quat target = glm::normalize(QuatFromEuler({10.0f, 75.0f, 0.0f}));
    EXPECT_EQ(turned.GetNode().LocalRotation(), target);
    EXPECT_EQ(fader.Alpha(), 0.0f);
    EXPECT_EQ(lastValue, -0.45f);
    EXPECT_EQ(Running(), 0u);
}

TEST_F(TweenTest, WorldMoveUnderATransformedParentEndsOnTheWorldTarget) {
    SceneObject& parent = engine.CreateObject("station");
    parent.GetNode().SetLocalPosition({5.0f, 0.0f, -2.0f});
    parent.GetNode().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
    // With the parent turned and scaled, world and local targets differ: writing the world height
    // 4 straight into the local position would put the coin at height 8.
    parent.GetNode().SetLocalScale({2.0f, 2.0f, 2.0f});
    SceneObject& coin = engine.CreateObject("coin", &parent.GetNode());
    Tweens::Move(coin, {1.0f, 4.0f, 1.0f}, 0.5f);
    Steps(15);
    const glm::vec3 halfway = coin.GetNode().Position();
    // The coin starts at the parent's height 0 and 15 of 30 frames are over, so half of the way to
    // 4 is 2.
    EXPECT_NEAR(halfway.y, 2.0f, 1e-4f) << "a straight line in world space";
    Steps(15);
    const glm::vec3 end = coin.GetNode().Position();
    EXPECT_NEAR(end.x, 1.0f, 1e-5f);
    EXPECT_NEAR(end.y, 4.0f, 1e-5f);
    EXPECT_NEAR(end.z, 1.0f, 1e-5f);
}

// A call fires once the summed frame times reach its delay: 0.5 s at 0.2 s a frame gives 0.2, 0.4,
// 0.6 and so frame 3. Delays that are whole multiples of the frame time, such as 0.7 s at 0.1 s,
// must not slip a frame through float rounding.
TEST(TweenTimingTest, DelayedCallFiresOnTheFirstFrameAtOrAfterItsTime) {
    struct Case {
        float delay;
        float dt;
        int frame;
    };
    const Case cases[] = {{0.5f, kFrame, 30},  {2.0f, kFrame, 120}, {0.1f, kFrame, 6}, {1.5f, kFrame, 90},
                          {0.35f, kFrame, 21}, {0.5f, 0.2f, 3},     {0.7f, 0.1f, 7}};
    for (const Case& c : cases) {
        Engine fresh;
        std::vector<int> firedOn;
        Tweens::DelayedCall(c.delay, [&firedOn] { firedOn.push_back(Time::frameCount); });
        // Ten frames more than needed, so that a late or a second call also lands in the list and
        // fails the comparison.
        for (int i = 0; i < c.frame + 10; ++i) fresh.Step(c.dt);
        EXPECT_EQ(firedOn, std::vector<int>{c.frame}) << c.delay << " s at dt " << c.dt;
    }
}

// The frame in which a tween is made adds nothing to its time. The call chained on frame 30 fires
// on 60 and the one made on frame 10 fires on 40; counting the current frame would give 59 and 39.
TEST_F(TweenTest, TimeCountsFromTheFrameATweenIsMadeIn) {
    // Chained from inside a callback, and made from an update on frame 10.
    std::vector<int> firedOn;
    Tweens::DelayedCall(0.5f, [&firedOn] {
        firedOn.push_back(Time::frameCount);
        Tweens::DelayedCall(0.5f, [&firedOn] { firedOn.push_back(Time::frameCount); });
    });
    struct Maker : Component {
        std::vector<int>* firedOn = nullptr;
        void OnUpdate() override {
            if (Time::frameCount == 10)
                Tweens::DelayedCall(0.5f, [list = firedOn] { list->push_back(Time::frameCount); });
        }
    };
    // The pointer has to be set before frame 10, when the update copies it into its callback.
    object.AddComponent<Maker>().firedOn = &firedOn;
    Steps(70);
    EXPECT_EQ(firedOn, (std::vector<int>{30, 40, 60}));
}

TEST_F(TweenTest, CurvesAreTweenysAndOutBackOvershoots) {
    struct Case {
        Ease ease;
        float (*reference)(float);
    };
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Case.
    const Case cases[] = {
        {Ease::OutBack, [](float p) { return tweeny::easing::backOut.run(p, 0.0f, 1.0f); }},
        {Ease::InBack, [](float p) { return tweeny::easing::backIn.run(p, 0.0f, 1.0f); }},
        {Ease::InQuad, [](float p) { return tweeny::easing::quadraticIn.run(p, 0.0f, 1.0f); }},
        {Ease::OutQuad, [](float p) { return tweeny::easing::quadraticOut.run(p, 0.0f, 1.0f); }},
        {Ease::InOutSine, [](float p) { return tweeny::easing::sinusoidalInOut.run(p, 0.0f, 1.0f); }},
        {Ease::OutBounce, [](float p) { return tweeny::easing::bounceOut.run(p, 0.0f, 1.0f); }},
        {Ease::OutElastic, [](float p) { return tweeny::easing::elasticOut.run(p, 0.0f, 1.0f); }},
    };
    for (const Case& c : cases) {
        // The callback writes into this vector by reference. The tween lasts exactly the 60 steps
        // below, so it is over before the vector goes out of scope at the end of the round.
        std::vector<float> values;
        Tweens::Value(2.0f, 4.0f, 1.0f, [&values](float v) { values.push_back(v); }).SetEase(c.ease);
        Steps(60);
        // One callback per frame and none at creation, so values[f - 1] belongs to progress f /
        // 60. The last entry is left out of the loop below because it must equal the target
        // exactly.
        ASSERT_EQ(values.size(), 60u) << EaseName(c.ease);
        for (int f = 1; f < 60; ++f)
            EXPECT_NEAR(values[f - 1], 2.0f + 2.0f * c.reference(f / 60.0f), 1e-5f)
                << EaseName(c.ease) << " frame " << f;
        EXPECT_EQ(values.back(), 4.0f) << EaseName(c.ease);
    }
    // The standard pop-in: scale 0 to 1 over 0.3 s overshoots 1 before settling on it.
    object.GetNode().SetLocalScale(glm::vec3(0.0f));
    // The curve peaks near 1.1, but 18 samples can miss the very top, so the check below asks only
    // for more than 1.05.
    Tweens::Scale(object, glm::vec3(1.0f), 0.3f).SetEase(Ease::OutBack);
    float highest = 0.0f;
    for (int i = 0; i < 18; ++i) {
        Steps(1);
        highest = std::max(highest, node.LocalScale().x);
    }
    EXPECT_GT(highest, 1.05f);
    EXPECT_EQ(node.LocalScale(), glm::vec3(1.0f));
}

// Covers both ways a target can go: the coin is destroyed with a delay, the fader at once. Neither
// may lead to a callback on a dead target, a completion or a log line.
TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedStopsSilently) {
    LogCapture log;
    SceneObject& coin = engine.CreateObject("coin");
    Fader& fader = object.AddComponent<Fader>();
    int calls = 0;
    auto count = [&calls] { ++calls; };
    Tweens::Move(coin, {0.0f, 10.0f, 0.0f}, 0.5f).OnUpdate(count).OnComplete(count);
    Tweens::Fade(fader, 0.0f, 0.5f).OnUpdate(count).OnComplete(count);
    Steps(10);
    engine.Destroy(&coin);  // still there until the end of the next frame, and still moving in it
    engine.DestroyImmediate(&fader);
    Steps(1);
    const int atDestroy = calls;
    // Ten frames with two updates each make 20, and the coin's last frame adds one. The fader is
    // already gone in that frame and adds none.
    EXPECT_EQ(atDestroy, 21);
    // Both tweens would have ended on frame 30, so running on to frame 51 would expose a
    // completion that still came.
    Steps(40);
    EXPECT_EQ(calls, atDestroy) << "no update and no completion once the target is gone";
    EXPECT_EQ(Running(), 0u);
    EXPECT_TRUE(log.Lines().empty());
}

// The target passed in sets how far a kill reaches: a component, a node, or an object together
// with its components. A plain kill leaves values as they are and reports no completion.
TEST_F(TweenTest, KillTweensOfStopsThemWhereTheyStand) {
    Fader& fader = object.AddComponent<Fader>();
    SceneObject& other = engine.CreateObject("other");
    int completed = 0;
    Tweens::MoveLocal(node, {100.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&completed] { ++completed; });
    Tweens::Scale(node, {2.0f, 2.0f, 2.0f}, 1.0f);
    const Tween fade = Tweens::Fade(fader, 0.0f, 1.0f);
    Tweens::MoveLocal(other, {5.0f, 0.0f, 0.0f}, 1.0f);
    Steps(30);

    EXPECT_EQ(Tweens::KillTweensOf(fader), 1) << "a component's tweens only";
    EXPECT_TRUE(fade.IsActive() == false);
    EXPECT_EQ(Tweens::KillTweensOf(node), 2) << "the node's tweens";
    const glm::vec3 stoodAt = node.LocalPosition();
    const float alphaAt = fader.Alpha();
    EXPECT_NEAR(stoodAt.x, 50.0f, 1e-3f);
    // This goes to frame 70, past the 60 frames of every tween here, so a killed one that still
    // ran would have reached its end and the other object's must have.
    Steps(40);
    EXPECT_EQ(node.LocalPosition(), stoodAt);
    EXPECT_EQ(fader.Alpha(), alphaAt);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(other.GetNode().LocalPosition().x, 5.0f) << "tweens of other objects run on";

    // Killing with complete jumps to the end and reports it; killing an object's tweens covers its components.
    Tweens::MoveLocal(node, {-3.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&completed] { ++completed; });
    Tweens::Fade(fader, 0.25f, 1.0f);
    Steps(5);
    // The two are the node's move and the fader's fade. Only the move has a completion callback,
    // so the count rises from 0 to 1.
    EXPECT_EQ(Tweens::KillTweensOf(object, true), 2);
    EXPECT_EQ(node.LocalPosition().x, -3.0f);
    EXPECT_EQ(fader.Alpha(), 0.25f);
    EXPECT_EQ(completed, 1);
}

// Everything up to the first Steps call is checked without a single frame having run.
TEST_F(TweenTest, ZeroDurationAppliesTheEndValueInsideTheCallThatMakesIt) {
    SceneObject& parent = engine.CreateObject("station");
    parent.GetNode().SetLocalPosition({3.0f, 1.0f, 0.0f});
    node.SetLocalPosition({9.0f, 9.0f, 9.0f});
    node.SetLocalEulerAngles({0.0f, 120.0f, 0.0f});
    node.SetParent(&parent.GetNode(), true);
    int completed = 0;
    int fired = 0;
    float value = -1.0f;

    // OnComplete is attached after MoveLocal has returned, so the completion of an instant tween
    // must still reach a callback added later in the same chain.
    Tweens::MoveLocal(node, glm::vec3(0.0f), 0.0f).OnComplete([&completed] { ++completed; });
    Tweens::RotateLocal(node, glm::vec3(0.0f), 0.0f);
    Tweens::Value(0.0f, 42.0f, 0.0f, [&value](float v) { value = v; });
    Tweens::DelayedCall(0.0f, [&fired] { ++fired; });

    EXPECT_EQ(node.LocalPosition(), glm::vec3(0.0f));
    // The local offset is now zero, so the node stands exactly where its parent does.
    EXPECT_EQ(node.Position(), glm::vec3(3.0f, 1.0f, 0.0f));
    EXPECT_EQ(node.LocalRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(value, 42.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(fired, 1);
    // Further frames must not apply or report the instant tweens a second time.
    Steps(3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(Running(), 0u);
}

// From 350 to 10 degrees is 20 degrees through zero but 340 the other way. The yaw may therefore
// only be seen close to the wrap, on either side of it.
TEST_F(TweenTest, RotationTakesTheShortWayRound) {
    node.SetLocalEulerAngles({0.0f, 350.0f, 0.0f});
    Tweens::RotateLocal(node, {0.0f, 10.0f, 0.0f}, 1.0f);
    for (int f = 1; f <= 60; ++f) {
        Steps(1);
        const float yaw = node.LocalEulerAngles().y;
        EXPECT_TRUE(yaw >= 349.99f || yaw <= 10.01f) << "frame " << f << " yaw " << yaw;
        if (f == 30) {
            // Adding 180 before the wrap moves the seam away from zero: 359.995 becomes 179.995
            // and 0.005 becomes 180.005, both close to 180. Compared with 0 directly, the first
            // would fail.
            EXPECT_NEAR(std::fmod(yaw + 180.0f, 360.0f), 180.0f, 0.01f) << "halfway is 0, not 180";
        }
    }
    EXPECT_NEAR(node.LocalEulerAngles().y, 10.0f, 1e-3f);
}

TEST_F(TweenTest, TimeScaleZeroPausesScaledTweensButNotThoseIgnoringIt) {
    float scaled = -1.0f;
    float unscaled = -1.0f;
    int delayedCalls = 0;
    Tweens::Value(0.0f, 1.0f, 0.5f, [&scaled](float v) { scaled = v; });
    Tweens::Value(0.0f, 1.0f, 0.5f, [&unscaled](float v) { unscaled = v; }).IgnoreTimeScale();
    Tweens::DelayedCall(0.25f, [&delayedCalls] { ++delayedCalls; });
    Time::timeScale = 0.0f;
    Steps(30);
    // The variable began at -1, so 0 shows that a paused tween still reports its start value while
    // its time stands still.
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_EQ(delayedCalls, 0);
    EXPECT_EQ(unscaled, 1.0f);
    Time::timeScale = 1.0f;
    // Fifteen frames are 0.25 s: half of the value tween, and just the delay of the call. None of
    // the paused 30 frames may count.
    Steps(15);
    EXPECT_NEAR(scaled, 0.5f, 1e-5f);
    EXPECT_EQ(delayedCalls, 1);
}

// The delay is waited out once, before the first loop: 15 frames, then two loops of 30, which ends
// the tween on step 75. Completion is reported once for the whole tween, not per loop.
TEST_F(TweenTest, DelayLoopsAndHandlesAfterTheEnd) {
    std::vector<float> values;
    int completed = 0;
    const Tween tween = Tweens::Value(0.0f, 1.0f, 0.5f, [&values](float v) { values.push_back(v); })
                            .SetDelay(0.25f)
                            .SetLoops(2, LoopType::Yoyo)
                            .OnComplete([&completed] { ++completed; });
    Steps(14);
    EXPECT_TRUE(values.empty()) << "still waiting out its delay";
    // One step uses up the delay and 30 more play the first loop, so the value has just been at
    // its peak while the second loop is still to come.
    Steps(1 + 30);
    EXPECT_NEAR(*std::max_element(values.begin(), values.end()), 1.0f, 0.05f);
    EXPECT_TRUE(tween.IsActive());
    Steps(30);
    EXPECT_EQ(values.back(), 0.0f) << "a yoyo of two loops comes back to its start";
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tween.IsActive());

    // An ended tween's handle takes options and kills without effect.
    Tween copy = tween;
    // Kill(true) would complete a running tween and call the new callback; here the count has to
    // stay at 1.
    copy.SetEase(Ease::OutBack).SetDelay(1.0f).OnComplete([&completed] { ++completed; }).Kill(true);
    Steps(60);
    EXPECT_EQ(completed, 1);
}

// Loops are counted, not stepped through one by one: a tween far shorter than a frame, or a frame far longer than
// a tween, costs one step, and a counted number of loops still ends on time.
TEST_F(TweenTest, ManyLoopsInOneFrameAreCountedAtOnce) {
    float forever = -1.0f;
    // A one-second frame holds about a billion of these loops. Where in a loop it stops is down to
    // rounding, so only the range from 0 to 1 is checked.
    Tweens::Value(0.0f, 1.0f, 1e-9f, [&forever](float v) { forever = v; }).SetLoops(-1);
    int completed = 0;
    float counted = -1.0f;
    // 1,000 loops of 0.01 s take 10 s. The steps add up to 1, 6 and 10.5 s, so only the last one
    // passes the end, with half a second to spare for rounding.
    Tweens::Value(0.0f, 1.0f, 0.01f, [&counted](float v) { counted = v; }).SetLoops(1000).OnComplete([&completed] {
        ++completed;
    });
    engine.Step(1.0f);
    EXPECT_GE(forever, 0.0f);
    EXPECT_LE(forever, 1.0f);
    EXPECT_EQ(completed, 0);  // 100 of its 1,000 loops done
    EXPECT_GE(counted, 0.0f);
    engine.Step(5.0f);
    EXPECT_EQ(completed, 0);
    engine.Step(4.5f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(counted, 1.0f);
}

TEST_F(TweenTest, EndedTweensLetGoOfTheirCallbacksAndTheirHandlesOfLaterTweens) {
    // Many short flights that end while many more still fly, as the show's coins do.
    for (int i = 0; i < 150; ++i) Tweens::MoveLocal(engine.CreateObject("flying"), {3, 0, 0}, 10.0f);
    auto held = std::make_shared<int>(0);
    // The padding makes this capture larger than 64 bytes, so it takes the other storage path than
    // the lone shared pointer.
    struct Large {
        std::shared_ptr<int> held;
        char padding[64] = {};
    };
    std::vector<Tween> ended;
    for (int i = 0; i < 40; ++i) {
        SceneObject& coin = engine.CreateObject("coin");
        // Small callbacks stay in the record's block, large ones are kept on the heap; both are let go.
        if (i % 2)
            ended.push_back(Tweens::MoveLocal(coin, {1, 0, 0}, 0.1f).OnComplete([held] { ++*held; }));
        else
            ended.push_back(
                Tweens::MoveLocal(coin, {1, 0, 0}, 0.1f).OnComplete([large = Large{held}] { ++*large.held; }));
    }
    // 0.1 s is six frames; the seventh is one frame beyond the end.
    Steps(7);
    EXPECT_EQ(*held, 40);
    // The one owner left is the local itself. The handles in the ended list are still alive here,
    // so they must not keep callbacks either.
    EXPECT_EQ(held.use_count(), 1) << "the ended tweens still hold what their callbacks captured";

    // New tweens take the ended ones' places; the old handles name none of them.
    std::vector<Tween> fresh;
    for (int i = 0; i < 40; ++i) fresh.push_back(Tweens::MoveLocal(engine.CreateObject("coin"), {2, 0, 0}, 0.5f));
    const Tween older = Tweens::MoveLocal(node, {5, 0, 0}, 1.0f);
    const Tween younger = Tweens::MoveLocal(node, {-5, 0, 0}, 1.0f);
    for (Tween& handle : ended) {
        EXPECT_FALSE(handle.IsActive());
        // If a handle were matched by its place alone, this would kill one of the fresh tweens
        // that now sits there.
        handle.Kill();
    }
    EXPECT_TRUE(std::all_of(fresh.begin(), fresh.end(), [](const Tween& t) { return t.IsActive(); }));
    // 150 long flights, 40 fresh moves and the two on the shared node.
    EXPECT_EQ(Running(), 192u);
    // Two tweens of one node made in the same frame step in creation order: the younger writes last.
    Steps(60);
    EXPECT_FALSE(older.IsActive());
    EXPECT_FALSE(younger.IsActive());
    EXPECT_EQ(node.LocalPosition().x, -5.0f);
}

// A handle may outlive its engine: it then reports inactive, and options and kills on it do
// nothing.
TEST(TweenHandleTest, StaysSafeAfterItsEngineIsGone) {
    Tween tween;
    {
        Engine engine;
        // Still pending when the scope closes, so it is the engine's end and not the tween's own
        // that makes the handle inactive.
        tween = Tweens::DelayedCall(1.0f, [] {});
        EXPECT_TRUE(tween.IsActive());
    }
    EXPECT_FALSE(tween.IsActive());
    tween.SetEase(Ease::InQuad).Kill();
    Engine next;
    // The first tween of the new engine, like the old one in its own, so a handle that knew only a
    // place could mistake it for its own.
    Tweens::DelayedCall(1.0f, [] {});
    EXPECT_FALSE(tween.IsActive()) << "an old handle never names a tween of a later engine";
}
