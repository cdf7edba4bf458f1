#pragma once
// Input from SDL: the mouse, fingers and the keyboard.
//
// The window belongs to the renderer, so this backend never pumps SDL's queue itself: the app's loop hands it
// every event it polls (HandleEvent) and the events are reported on the next frame. SDL's top-left origin is
// turned into ours (bottom-left, +Y up); finger coordinates, normalised to the window, are scaled by its size.
// SDL's own mouse-from-touch and touch-from-mouse events are dropped: the input layer does that itself.
#include "engine/input/InputEvent.h"

#include <cstdint>
#include <vector>

union SDL_Event;

namespace engine {

class SdlInputBackend : public InputBackend {
public:
    SdlInputBackend(int windowWidth, int windowHeight);

    // Window size in pixels; a size-changed window event also updates it.
    void SetWindowSize(int width, int height);
    [[nodiscard]] int WindowWidth() const { return m_width; }
    [[nodiscard]] int WindowHeight() const { return m_height; }

    // Returns true when the event was an input event it took (it is also fine to pass every event).
    bool HandleEvent(const SDL_Event& event);

    void Poll(std::vector<InputEvent>& events) override;

    // SDL key code (SDL_Keycode) to ours; KeyCode::None for keys the game does not use.
    [[nodiscard]] static KeyCode MapKey(int32_t sdlKey);

private:
    [[nodiscard]] glm::vec2 FromWindow(float x, float y) const;
    [[nodiscard]] glm::vec2 FromNormalised(float x, float y) const;
    // Our small id for an SDL finger, given when it goes down; -2 when unknown.
    int FingerId(int64_t touchId, int64_t fingerId, bool allocate);
    void ReleaseAll();

    struct Finger {
        int64_t touchId;
        int64_t fingerId;
        int id;
        glm::vec2 position;
    };

    int m_width;
    int m_height;
    std::vector<InputEvent> m_queue;
    std::vector<Finger> m_fingers;
    std::vector<KeyCode> m_heldKeys;
    std::vector<int> m_heldButtons;  // 0 left, 1 right, 2 middle
    glm::vec2 m_mouse{0.0f};
};

}  // namespace engine
