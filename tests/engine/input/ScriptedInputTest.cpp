/*
 * Drives the engine with scripted pointer and key actions and checks what the static Input queries
 * report after each step. Queued actions take effect only when Frame steps the engine, so a test
 * queues first, steps, then reads, and each further step replaces the pressed, released and phase
 * answers. The tests on the fixture share its engine, input system and scripted backend; the last
 * test builds a bare engine to see what the queries give without an input system.
 */
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputBackend.h"
#include "tests/support/Frames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

using fixture::kFrame;

class ScriptedInput : public ::testing::Test {
protected:
    // Must stay first: members are initialised in declaration order, and the two references below
    // are obtained from this engine, the second by way of the first.
    Engine engine;
    InputSystem& system = engine.GetSubsystem<InputSystem>();
    // The system takes ownership of the backend; the reference is kept so that tests can go on
    // queueing actions.
    ScriptedInputBackend& script = system.AddBackend(std::make_unique<ScriptedInputBackend>());

    void Frame() { engine.Step(kFrame); }
    // Searches by pointer id, since the place in the list says nothing about which pointer it is.
    // Gives null when that pointer is not reported this frame. The result points into the list
    // behind Input::Pointers(), so look it up again after each Frame.
    static const PointerSample* Sample(int id) {
        for (const PointerSample& s : Input::Pointers())
            if (s.id == id) return &s;
        return nullptr;
    }
};

// A mouse tap and a finger tap read the same through the mouse queries; the finger also reads as a touch.
TEST_F(ScriptedInput, TapIsDownOnOneFrameAndUpOnTheNext) {
    // Both passes share one script, so a pass has to end with nothing queued and no button held.
    // The id >= 0 branches below rely on the mouse id being negative.
    for (int id : {Input::kMousePointerId, 0}) {
        SCOPED_TRACE(id);
        const glm::vec2 at(120.0f, 300.0f);
        script.Tap(at, id);
        Frame();
        EXPECT_TRUE(Input::GetMouseButtonDown(0));
        EXPECT_TRUE(Input::GetMouseButton(0));
        EXPECT_FALSE(Input::GetMouseButtonUp(0));
        EXPECT_TRUE(Input::AnyKeyDown());
        EXPECT_EQ(Input::MousePosition(), at);
        const PointerSample* down = Sample(id);
        // ASSERT rather than EXPECT, because the next lines dereference the pointer.
        ASSERT_NE(down, nullptr);
        EXPECT_TRUE(down->pressedThisFrame && down->held && !down->releasedThisFrame);
        EXPECT_EQ(down->position, at);
        if (id >= 0) {
            ASSERT_EQ(Input::TouchCount(), 1);
            EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
            EXPECT_EQ(Input::GetTouch(0).fingerId, id);
        } else {
            EXPECT_EQ(Input::TouchCount(), 0);
        }
        // The press has been delivered, but the release half of the tap still waits for the next
        // frame.
        EXPECT_FALSE(script.IsIdle());

        Frame();
        EXPECT_FALSE(Input::GetMouseButtonDown(0));
        EXPECT_FALSE(Input::GetMouseButton(0));
        EXPECT_TRUE(Input::GetMouseButtonUp(0));
        const PointerSample* up = Sample(id);
        ASSERT_NE(up, nullptr);
        EXPECT_TRUE(up->releasedThisFrame && !up->held && !up->pressedThisFrame);
        EXPECT_EQ(up->position, at);
        if (id >= 0) {
            EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
        }
        EXPECT_TRUE(script.IsIdle());

        Frame();
        EXPECT_FALSE(Input::GetMouseButtonUp(0));
        EXPECT_FALSE(Input::AnyKey());
        EXPECT_EQ(Input::TouchCount(), 0);
        // The mouse keeps hovering where it was let go; a lifted finger is gone.
        if (id >= 0) {
            EXPECT_EQ(Sample(id), nullptr);
        } else {
            EXPECT_TRUE(Sample(id) && !Sample(id)->held && !Sample(id)->releasedThisFrame);
        }
    }
}

TEST_F(ScriptedInput, DragFollowsThePathOverItsDuration) {
    // 200 px of path over 6 frames: a third of the way per frame... of the length, so the corner falls on frame 3.
    script.Drag({{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 100.0f}}, 6 * kFrame, 0);
    // Seven entries for six frames of travel, as the press itself takes frame 0 at 0 px. Each
    // later frame adds 200 / 6 = 33.3 px: frame 3 has gone 100 px and sits on the corner, frame 4
    // has gone 133.3 px and is 33.3 px up the second leg.
    const std::vector<glm::vec2> expected = {{0.0f, 0.0f},    {100.0f / 3.0f, 0.0f},   {200.0f / 3.0f, 0.0f},
                                             {100.0f, 0.0f},  {100.0f, 100.0f / 3.0f}, {100.0f, 200.0f / 3.0f},
                                             {100.0f, 100.0f}};
    glm::vec2 previous(0.0f);
    for (size_t frame = 0; frame < expected.size(); ++frame) {
        SCOPED_TRACE(frame);
        Frame();
        ASSERT_EQ(Input::TouchCount(), 1);
        const Touch touch = Input::GetTouch(0);
        EXPECT_NEAR(touch.position.x, expected[frame].x, 1e-3f);
        EXPECT_NEAR(touch.position.y, expected[frame].y, 1e-3f);
        EXPECT_EQ(touch.phase, frame == 0 ? TouchPhase::Began : TouchPhase::Moved);
        // The reported delta must match the step from the position read one frame earlier, so
        // frame 0 has nothing to compare with.
        if (frame > 0) {
            EXPECT_NEAR(glm::length(touch.deltaPosition - (touch.position - previous)), 0.0f, 1e-3f);
        }
        previous = touch.position;
    }
    // Arriving and lifting are separate frames: the finger reached the end as Moved, and only now
    // ends there.
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(100.0f, 100.0f));
    EXPECT_TRUE(script.IsIdle());
}

TEST_F(ScriptedInput, LiftingOneOfTwoFingersEndsOnlyThatFinger) {
    script.Press({10.0f, 10.0f}, 0);
    // Waits belong to one pointer. Finger 1 goes down on frame 1, waits through frames 2 and 3 and
    // lifts on frame 4, while finger 0 just stays down.
    script.Press({200.0f, 400.0f}, 1).WaitFrames(2, 1).Release(1);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(10.0f, 10.0f));  // the first finger drives the mouse
    Frame();
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Frame();
    // A lifted finger is still counted on the frame that reports Ended; the count drops to 1 one
    // frame later.
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));  // a finger is still down
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(script.IsIdle());  // finger 0 stays down: idle means nothing queued

    script.Cancel(0);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    // A cancel releases the mouse button as a lift would, now that no other finger holds it.
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

// A press and its release between two frames still give the press a frame of its own.
TEST_F(ScriptedInput, QuickTapWithinOneFrameIsSplitOverTwoFrames) {
    // These go straight to the system, past the script, so all three events are waiting before a
    // single frame runs.
    system.Push({.type = InputEvent::Type::PointerDown, .pointerId = 0, .position = {5.0f, 6.0f}});
    system.Push({.type = InputEvent::Type::PointerUp, .pointerId = 0, .position = {7.0f, 8.0f}});
    system.Push({.type = InputEvent::Type::KeyDown, .key = KeyCode::Escape});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));  // queued behind the release, in order
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // The release brings its own position, which replaces the (5, 6) of the press.
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(7.0f, 8.0f));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
}

TEST_F(ScriptedInput, KeysAndTimedWaits) {
    script.Wait(0.05f).Tap({1.0f, 1.0f});  // 3 frames of waiting at 60 fps, then the tap
    // The key does not queue behind the pointer's wait: Escape goes down on frame 1 and up on
    // frame 2, while the tap lands on frame 4.
    script.KeyPress(KeyCode::Escape);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_TRUE(Input::AnyKeyDown());
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::AnyKey());
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
}

// Actions on one finger that do not pair up: each frame reads as a phone would report that finger.
TEST_F(ScriptedInput, UnpairedActionsOnOneFingerKeepItsPhasesConsistent) {
    // One row of the table: queue fills the script, and the length of phases decides how many
    // frames are run.
    struct Case {
        const char* name;
        std::function<void(ScriptedInputBackend&)> queue;
        std::vector<std::string> phases;  // touch 0 per frame, "-" when absent
    };
    const auto phaseName = [] {
        // Checked first because GetTouch(0) with no touches logs an out-of-range error.
        if (Input::TouchCount() == 0) return std::string("-");
        switch (Input::GetTouch(0).phase) {
            case TouchPhase::Began:
                return std::string("began");
            case TouchPhase::Moved:
                return std::string("moved");
            case TouchPhase::Stationary:
                return std::string("still");
            case TouchPhase::Ended:
                return std::string("ended");
            case TouchPhase::Canceled:
                return std::string("canceled");
        }
        return std::string("?");
    };
    const Case cases[] = {
        {"second press while held moves it",
         [](auto& s) {
             // The finger is already down, so the press at (5, 5) reads as a move and not as a
             // second Began.
             s.Press({1, 1}, 0).Press({5, 5}, 0).Release(0);
         },
         {"began", "moved", "ended", "-"}},
        {"second release is ignored",
         [](auto& s) {
             s.Press({1, 1}, 0).Release(0).Release(0).WaitFrames(1, 0);
         },
         {"began", "ended", "-", "-"}},
        {"release before any press, then a cancel",
         [](auto& s) {
             // The stray release shows no touch but still uses up frame 1, which puts the press on
             // frame 2.
             s.Release(0).Press({1, 1}, 0).Cancel(0);
         },
         {"-", "began", "canceled", "-"}},
        {"two taps back to back",
         [](auto& s) {
             // The second Began comes on the frame right after the first Ended, with no empty
             // frame between them.
             s.Tap({1, 1}, 0).Tap({1, 1}, 0);
         },
         {"began", "ended", "began", "ended", "-"}},
        {"move before the press is dropped",
         [](auto& s) {
             // Even with zero duration the dropped move takes a frame, so the tap begins on frame
             // 2.
             s.MoveTo({9, 9}, 0.0f, 0).Tap({1, 1}, 0);
         },
         {"-", "began", "ended", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.queue(script);
        std::vector<std::string> seen;
        for (size_t i = 0; i < c.phases.size(); ++i) {
            Frame();
            seen.push_back(phaseName());
        }
        // Compared as a whole list, so a failure prints the full sequence of phases.
        EXPECT_EQ(seen, c.phases);
        EXPECT_TRUE(script.IsIdle());
        // Spare frames between rows keep a leftover phase of finger 0 from showing up in the next
        // row, which uses the same script.
        Frame(), Frame();
    }
}

TEST(InputWithoutSystem, ReadsAsNothingAndGuardsTouchIndex) {
    // Unlike the fixture, this never asks the engine for an InputSystem.
    Engine engine;
    LogCapture log;
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_EQ(Input::TouchCount(), 0);
    // An index out of range gives a Touch with fingerId 0, which is also a real finger's id, so
    // callers have to check TouchCount first.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(log.Count("Input::GetTouch: index 0 is out of range (touch count 0)"), 1);
}

}  // namespace
