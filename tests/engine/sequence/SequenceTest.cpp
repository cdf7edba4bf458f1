/*
 * Pins down when coroutines started with StartSequence run, wait and end. A sequence runs up to
 * its first wait inside StartSequence; after that it is resumed during Engine::Step, so the tests
 * move time by stepping and read plain variables that the coroutines write through references.
 * Those variables must outlive the coroutine frame. A sequence belongs to a component: it ends by
 * finishing, throwing or being stopped, when its object is deactivated, or when the component or
 * object is destroyed. A SequenceHandle tells whether it is still running.
 */
#include "engine/sequence/Sequence.h"
#include "tests/support/Frames.h"

#include "engine/core/Engine.h"
#include "engine/sequence/SequenceScheduler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

using fixture::kFrame;

class Host : public Component {};

// Sets its flag when the frame that holds it is destroyed.
struct FrameGone {
    bool& gone;
    ~FrameGone() { gone = true; }
};

// Has no end of its own. frames is 1 after the start and goes up by one at each resume; gone turns
// true when the frame is destroyed, so a test can tell an ended sequence from one that merely
// waits.
Sequence CountFrames(int& frames, bool& gone) {
    FrameGone guard{gone};
    for (;;) {
        ++frames;
        co_await WaitNextFrame();
    }
}

Sequence Stages(int& stage) {
    stage = 1;
    co_await WaitNextFrame();
    stage = 2;
    co_await WaitNextFrame();
    stage = 3;
}

// The name is taken by value: the frame keeps its own copy, while a reference to a caller's
// temporary would dangle after the first wait. With waits 0 both lines are written in one go.
Sequence Journal(std::vector<std::string>& journal, std::string name, int waits) {
    journal.push_back(name + " begins");
    for (int i = 0; i < waits; ++i) co_await WaitNextFrame();
    journal.push_back(name + " ends");
}

class SequenceTest : public ::testing::Test {
protected:
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) engine.Step(kFrame);
    }
    // Declared before the engine: sequences still running at the end are destroyed with it and touch these.
    int frames = 0;
    bool gone = false;
    Engine engine;
    SceneObject& object = engine.CreateObject("host");
    Host& host = object.AddComponent<Host>();
};

}  // namespace

TEST_F(SequenceTest, RunsToItsFirstWaitInsideStartThenOneStepPerFrame) {
    int stage = 0;
    const SequenceHandle handle = StartSequence(host, Stages(stage));
    EXPECT_EQ(stage, 1);
    EXPECT_TRUE(handle.IsRunning());
    Steps(1);
    EXPECT_EQ(stage, 2);
    Steps(1);
    EXPECT_EQ(stage, 3);
    EXPECT_FALSE(handle.IsRunning());
}

TEST(SequenceTimingTest, TimedWaitsResumeOnTheFirstFrameWhoseTimeHasPassed) {
    struct Case {
        float seconds;
        float dt;
        float timeScale;
        bool real;
        int frame;
    };
    // The expected frame is the first whose summed time reaches the wait. With 0.5 s at dt 0.2 the
    // sums are 0.2, 0.4 and 0.6, so frame 3; 0.7 s at 0.1 must give 7 although 0.1 has no exact
    // float. Half time scale doubles 30 frames to 60 unless the wait is in real seconds, and a
    // wait of 0 still takes one frame.
    const Case cases[] = {
        {0.5f, kFrame, 1.0f, false, 30},  {0.15f, kFrame, 1.0f, false, 9}, {1.0f, kFrame, 1.0f, false, 60},
        {3.0f, kFrame, 1.0f, false, 180}, {0.5f, 0.2f, 1.0f, false, 3},    {0.7f, 0.1f, 1.0f, false, 7},
        {0.5f, kFrame, 0.5f, false, 60},  {0.5f, kFrame, 0.5f, true, 30},  {0.0f, kFrame, 1.0f, false, 1},
    };
    for (const Case& c : cases) {
        // A new engine per case, so the frame count read below starts over.
        Engine fresh;
        SceneObject& o = fresh.CreateObject("timer");
        Host& h = o.AddComponent<Host>();
        // timeScale is static, so every case sets its own; the last one leaves it at 1.
        Time::timeScale = c.timeScale;
        int resumedOn = -1;
        // No captures: a coroutine's frame keeps its parameters, while captures stay in the lambda
        // object and die with it.
        auto wait = [](float seconds, bool real, int& frame) -> Sequence {
            if (real)
                co_await WaitRealSeconds(seconds);
            else
                co_await WaitSeconds(seconds);
            frame = Time::frameCount;
        };
        StartSequence(h, wait(c.seconds, c.real, resumedOn));
        // Five spare frames let a late resume show its real number; one that does not come leaves
        // -1.
        for (int i = 0; i < c.frame + 5 && resumedOn < 0; ++i) fresh.Step(c.dt);
        EXPECT_EQ(resumedOn, c.frame) << c.seconds << " s at dt " << c.dt << " scale " << c.timeScale
                                      << (c.real ? " real" : "");
    }
}

TEST_F(SequenceTest, WaitsStartedDuringAFrameCountFromThatFrame) {
    // Started from an update on frame 10: the next frame is 11, and 0.5 s after that is frame 41.
    struct Starter : Component {
        std::vector<int>* resumedOn = nullptr;
        void OnUpdate() override {
            if (Time::frameCount != 10) return;
            // This lambda object is gone once the statement ends, before the first resume, so the
            // vector comes in as an argument.
            StartSequence(*this, [](std::vector<int>& frames) -> Sequence {
                co_await WaitNextFrame();
                frames.push_back(Time::frameCount);
                co_await WaitSeconds(0.5f);
                frames.push_back(Time::frameCount);
            }(*resumedOn));
        }
    };
    std::vector<int> resumedOn;
    object.AddComponent<Starter>().resumedOn = &resumedOn;
    Steps(50);
    EXPECT_EQ(resumedOn, (std::vector<int>{11, 41}));
}

TEST_F(SequenceTest, EndsForGoodWhenItsObjectIsDeactivatedButNotWhenOnlyTheComponentIsDisabled) {
    SceneObject& parent = engine.CreateObject("parent");
    SceneObject& child = engine.CreateObject("child", &parent.GetNode());
    Host& childHost = child.AddComponent<Host>();
    const SequenceHandle handle = StartSequence(childHost, CountFrames(frames, gone));
    EXPECT_EQ(frames, 1);

    childHost.SetEnabled(false);
    Steps(2);
    EXPECT_EQ(frames, 3) << "disabling the component alone keeps its sequences";

    parent.SetActive(false);  // the child becomes inactive in the hierarchy
    EXPECT_TRUE(gone) << "the sequence's frame is destroyed at once";
    EXPECT_FALSE(handle.IsRunning());
    parent.SetActive(true);
    // Both are switched back on, so a count that stays at 3 shows the sequence was ended and not
    // paused.
    childHost.SetEnabled(true);
    Steps(3);
    EXPECT_EQ(frames, 3) << "an ended sequence never resumes";
}

TEST_F(SequenceTest, EndsWhenItsComponentOrObjectIsDestroyed) {
    enum class How { DestroyComponent, DestroyObject, DestroyImmediate };
    for (How how : {How::DestroyComponent, How::DestroyObject, How::DestroyImmediate}) {
        SceneObject& o = engine.CreateObject("doomed");
        Host& h = o.AddComponent<Host>();
        frames = 0;
        gone = false;
        StartSequence(h, CountFrames(frames, gone));
        if (how == How::DestroyComponent) engine.Destroy(&h);
        if (how == How::DestroyObject) engine.Destroy(&o);
        if (how == How::DestroyImmediate) engine.DestroyImmediate(&o);
        Steps(1);
        EXPECT_TRUE(gone) << static_cast<int>(how);
        // The count is noted here and not assumed, as a sequence destroyed late in the frame may
        // still have taken a step in it.
        const int after = frames;
        Steps(2);
        EXPECT_EQ(frames, after) << static_cast<int>(how);
    }
    EXPECT_EQ(engine.GetSubsystem<SequenceScheduler>().RunningCount(), 0u);
}

TEST_F(SequenceTest, WaitEndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
    // Static because member functions of a local class cannot use the test's automatic variables;
    // it therefore has to be cleared first.
    static std::vector<std::string> journal;
    journal.clear();
    struct Player : Component {
        void OnUpdate() override {
            journal.push_back("update " + std::to_string(Time::frameCount));
            if (Time::frameCount != 1) return;
            StartSequence(*this, []() -> Sequence {
                journal.push_back("begins");
                co_await WaitEndOfFrame();
                journal.push_back("end of frame " + std::to_string(Time::frameCount));
                co_await WaitEndOfFrame();  // waited from the end of a frame: the end of the next one
                journal.push_back("end of frame " + std::to_string(Time::frameCount));
            }());
        }
        void OnLateUpdate() override { journal.push_back("late " + std::to_string(Time::frameCount)); }
    };
    object.AddComponent<Player>();
    Steps(3);
    // "begins" falls between "update 1" and "late 1" because the start runs the body at once. The
    // second wait begins after frame 1's late updates, so it is over at the end of frame 2, and
    // frame 3 has no more lines from the sequence.
    const std::vector<std::string> expected{"update 1", "begins",         "late 1",   "end of frame 1", "update 2",
                                            "late 2",   "end of frame 2", "update 3", "late 3"};
    EXPECT_EQ(journal, expected);
}

TEST_F(SequenceTest, NestedSequenceRunsAtOnceAndTheParentGoesOnWhenItEnds) {
    std::vector<std::string> journal;
    auto parent = [](std::vector<std::string>& j) -> Sequence {
        j.push_back("parent begins");
        // The child has two waits, so it ends in the second Step, and the parent goes on in that
        // same Step without losing a frame.
        co_await Journal(j, "child", 2);
        j.push_back("parent after child");
        co_await WaitNextFrame();
        j.push_back("parent ends");
    };
    const SequenceHandle handle = StartSequence(host, parent(journal));
    EXPECT_EQ(journal, (std::vector<std::string>{"parent begins", "child begins"}));
    Steps(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"parent begins", "child begins", "child ends", "parent after child"}));
    Steps(1);
    EXPECT_EQ(journal.back(), "parent ends");
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(SequenceTest, ExceptionsAreLoggedAndEndOnlyTheirSequence) {
    LogCapture log;
    auto thrower = []() -> Sequence {
        co_await WaitNextFrame();
        throw std::runtime_error("coin template missing");
    };
    // A nested failure comes out of the parent's co_await, where the parent may catch it.
    auto catcher = [](auto child, bool& caught) -> Sequence {
        try {
            co_await child();
        } catch (const std::runtime_error&) {
            caught = true;
        }
    };
    bool caught = false;
    StartSequence(host, CountFrames(frames, gone));
    const SequenceHandle failing = StartSequence(host, thrower());
    StartSequence(host, catcher(thrower, caught));
    Steps(1);
    EXPECT_FALSE(failing.IsRunning());
    EXPECT_TRUE(caught);
    // One line for two throws: the exception caught by the parent does not reach the log.
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{"a sequence on host ended with an exception: coin template missing"}));
    Steps(1);
    EXPECT_EQ(frames, 3) << "the other sequence of the component runs on";
    EXPECT_FALSE(gone);
}

TEST_F(SequenceTest, StartingOnAnInactiveObjectLogsOneErrorAndDoesNothing) {
    LogCapture log;
    object.SetActive(false);
    int stage = 0;
    const SequenceHandle handle = StartSequence(host, Stages(stage));
    Steps(3);
    // Not even 1: the body does not start, though calling Stages has made the coroutine.
    EXPECT_EQ(stage, 0);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{"StartSequence: host is inactive; the sequence does not run"}));
}

TEST_F(SequenceTest, WaitUntilAndWaitWhileGoOnAtOnceOrTheFrameAfterTheirTestChanges) {
    bool open = false;
    int stage = 0;
    auto gate = [](bool& isOpen, int& s) -> Sequence {
        co_await WaitUntil([&isOpen] { return isOpen; });
        s = 1;
        co_await WaitUntil([&isOpen] { return isOpen; });  // already true: no wait at all
        s = 2;
        co_await WaitWhile([&isOpen] { return isOpen; });
        s = 3;
    };
    StartSequence(host, gate(open, stage));
    Steps(3);
    EXPECT_EQ(stage, 0);
    open = true;
    Steps(1);
    // From 0 to 2 in one Step: the first wait ends, the second finds its test true and does not
    // suspend, and WaitWhile then holds as long as open is true.
    EXPECT_EQ(stage, 2);
    Steps(2);
    EXPECT_EQ(stage, 2);
    open = false;
    Steps(1);
    EXPECT_EQ(stage, 3);
}

TEST_F(SequenceTest, ResumingSequencesMayStartStopAndDestroySafely) {
    SceneObject& other = engine.CreateObject("other");
    Host& otherHost = other.AddComponent<Host>();
    std::vector<std::string> journal;
    int victimFrames = 0;
    bool victimGone = false;
    const SequenceHandle victim = StartSequence(otherHost, CountFrames(victimFrames, victimGone));

    struct Context {
        std::vector<std::string>& journal;
        Host& self;
        Host& other;
        SequenceHandle victim;
        Engine& engine;
    } context{journal, host, otherHost, victim, engine};
    auto director = [](Context& c) -> Sequence {
        co_await WaitNextFrame();
        StopSequence(c.victim);
        StartSequence(c.other, Journal(c.journal, "spawned", 1));  // runs at once, inside this step
        c.journal.push_back("director after start");
        c.engine.Destroy(&c.other.Owner());  // gone at the end of this frame, with its sequences
        c.self.Owner().SetActive(false);     // ends this sequence at its next wait
        c.journal.push_back("director runs on to its wait");
        co_await WaitNextFrame();
        c.journal.push_back("never");
    };
    StartSequence(host, director(context));
    Steps(3);
    // "spawned ends" is absent because its object is destroyed at the end of frame 1, before its
    // wait is over. The director is ended at its wait, so "never" is absent too.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"spawned begins", "director after start", "director runs on to its wait"}));
    EXPECT_TRUE(victimGone);
    EXPECT_EQ(victimFrames, 2) << "started first, the victim still took its step on frame 1";
    // The test's locals die before the fixture's engine does, and a frame destroyed that late
    // would write its flag through a dead reference, so nothing may be left running here.
    EXPECT_EQ(engine.GetSubsystem<SequenceScheduler>().RunningCount(), 0u);
}

TEST(SequenceHandleTest, StaysSafeAfterItsEngineIsGone) {
    SequenceHandle handle;
    int frames = 0;
    bool gone = false;
    {
        Engine engine;
        Host& host = engine.CreateObject("host").AddComponent<Host>();
        handle = StartSequence(host, CountFrames(frames, gone));
        EXPECT_TRUE(handle.IsRunning());
    }
    EXPECT_TRUE(gone) << "the engine's end destroys its sequences";
    EXPECT_FALSE(handle.IsRunning());
    // A stop through a handle whose sequence and engine are gone has to return without doing
    // anything.
    handle.Stop();
    StopSequence(handle);
}
