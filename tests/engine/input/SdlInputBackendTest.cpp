/*
 * Feeds hand-built SDL events to the backend and checks what game code would then read through the
 * static Input calls. The fixture adds the backend to the engine's InputSystem, and its helpers
 * fill in one event and hand it straight to HandleEvent, whose result tells whether the event was
 * taken. State in Input is read only after Frame() has stepped the engine, so everything sent
 * between two steps counts as the input of a single frame. Several tests depend on that grouping,
 * above all the one that reuses a finger id.
 */
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInputBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

class SdlInput : public ::testing::Test {
protected:
    Engine engine;
    // Members initialise in declaration order, and these three need it: the engine must exist
    // before its subsystem is fetched, and the subsystem before the backend is added. The
    // unique_ptr is given away to AddBackend, so sdl is only a reference and the fixture doesn't
    // own the backend.
    InputSystem& system = engine.GetSubsystem<InputSystem>();
    SdlInputBackend& sdl = system.AddBackend(std::make_unique<SdlInputBackend>(kWidth, kHeight));

    void Frame() { engine.Step(1.0f / 60.0f); }
    // Takes window pixels counted from the top left, as SDL reports them. Motion and button events
    // use different members of the SDL_Event union, so the type decides which one is filled;
    // button is ignored for motion.
    bool Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        return sdl.HandleEvent(e);
    }
    // Here x and y are fractions of the window from 0 to 1, not pixels, again with y growing
    // downwards.
    bool Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return sdl.HandleEvent(e);
    }
    bool Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        return sdl.HandleEvent(e);
    }
};

TEST_F(SdlInput, MouseIsFlippedToABottomLeftOrigin) {
    EXPECT_TRUE(Mouse(SDL_MOUSEBUTTONDOWN, 0, 0));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // The flip is (height - 1) - y, so row 0 becomes 959 and row 959 becomes 0; both ends stay on
    // real pixels.
    EXPECT_EQ(Input::MousePosition(), glm::vec2(0.0f, kHeight - 1));
    Mouse(SDL_MOUSEMOTION, 539, 959);
    Frame();
    EXPECT_EQ(Input::MousePosition(), glm::vec2(539.0f, 0.0f));
    ASSERT_EQ(Input::Pointers().size(), 1u);
    EXPECT_EQ(Input::Pointers()[0].id, Input::kMousePointerId);
    // From (0, 959) to (539, 0) in one frame: the delta is taken after the flip, so moving down
    // the window is negative.
    EXPECT_EQ(Input::Pointers()[0].delta, glm::vec2(539.0f, -959.0f));
    Mouse(SDL_MOUSEBUTTONUP, 539, 959);
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // SDL numbers the right button 3, while Input calls it 1.
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
}

TEST_F(SdlInput, FingersScaleByTheWindowAndGetSmallIds) {
    EXPECT_TRUE(Finger(SDL_FINGERDOWN, 9001, 0.0f, 0.0f));
    EXPECT_TRUE(Finger(SDL_FINGERDOWN, 42, 1.0f, 0.5f));
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(0.0f, kHeight - 1));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    // Fractions scale by size - 1, so x = 1.0 lands on pixel 539 rather than 540. Finger y is
    // flipped too, though 0.5 gives the same result either way.
    EXPECT_EQ(Input::GetTouch(1).position, glm::vec2(kWidth - 1, (kHeight - 1) * 0.5f));

    // The first finger lifts; a new one takes the lowest free id.
    Finger(SDL_FINGERUP, 9001, 0.0f, 0.0f);
    Frame();
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    // The finger still held keeps index 0 and its id 1; the new one is listed after it with the
    // freed id 0. An index into the touches is therefore not a finger id.
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);

    // Motion of a finger that went down before we listened is dropped.
    EXPECT_FALSE(Finger(SDL_FINGERMOTION, 555, 0.1f, 0.1f));
}

TEST_F(SdlInput, SdlsSyntheticEventsAreDropped) {
    // SDL marks mouse events made from touches, and touch events made from the mouse, with these
    // reserved device ids. Taking them as well would report one physical press twice.
    EXPECT_FALSE(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID));
    EXPECT_FALSE(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(SdlInput, BackAndEscapeQuitKeysAndFocusLoss) {
    Key(SDL_KEYDOWN, SDLK_AC_BACK);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Key(SDL_KEYDOWN, SDLK_AC_BACK, 1));  // auto-repeat: taken, but no second down
    Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_EQ(Input::TouchCount(), 1);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    sdl.HandleEvent(focus);
    Frame();
    // No key-up event was sent: losing the focus must itself release held keys, since their real
    // key-up may go to another window.
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    ASSERT_EQ(Input::TouchCount(), 1);
    // The cancelled touch is still listed for this one frame, so game code gets to see how it
    // ended.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);

    EXPECT_EQ(SdlInputBackend::MapKey(SDLK_ESCAPE), KeyCode::Escape);
    EXPECT_EQ(SdlInputBackend::MapKey(SDLK_q), KeyCode::Q);
    // A key without a counterpart maps to None.
    EXPECT_EQ(SdlInputBackend::MapKey(SDLK_CAPSLOCK), KeyCode::None);
}

TEST_F(SdlInput, FocusLossCancelsAHeldMouseButtonRatherThanReleasingIt) {
    // A press that the focus loss ends is no click: the player did not let go over the button.
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    Frame();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    sdl.HandleEvent(focus);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    ASSERT_EQ(Input::Pointers().size(), 1u);
    EXPECT_TRUE(Input::Pointers()[0].releasedThisFrame);
    // Both flags are set: the button does count as released, and canceled is what tells this apart
    // from a real click.
    EXPECT_TRUE(Input::Pointers()[0].canceled);
    Mouse(SDL_MOUSEBUTTONUP, 100, 100);  // the up SDL may still send on return is harmless
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(SdlInput, FingerIdReusedBySdlBetweenTwoFramesIsANewTouchOnTheNextFrame) {
    Finger(SDL_FINGERDOWN, 5, 0.25f, 0.25f);
    Frame();
    // Lift, new press and move all arrive before the next step, under the same SDL finger id.
    Finger(SDL_FINGERUP, 5, 0.25f, 0.25f);
    Finger(SDL_FINGERDOWN, 5, 0.75f, 0.75f);
    Finger(SDL_FINGERMOTION, 5, 0.5f, 0.75f);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The first frame shows only the old touch ending, at its own last place: y 0.25 flips to
    // 0.75. The new press must not leak into it.
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2((kWidth - 1) * 0.25f, (kHeight - 1) * 0.75f));
    // With no further events, the held-back press surfaces on this step and its motion on the one
    // after, so Began is not swallowed.
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2((kWidth - 1) * 0.5f, (kHeight - 1) * 0.25f));
    Finger(SDL_FINGERUP, 5, 0.5f, 0.75f);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(SdlInput, WindowResizeRescalesFingers) {
    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 101;
    resize.window.data2 = 201;
    sdl.HandleEvent(resize);
    Finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f);
    Frame();
    // The new size is 101 x 201, so x = 0.5 * 100 = 50 and y = (1 - 0.25) * 200 = 150.
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(50.0f, 150.0f));
}

}  // namespace
