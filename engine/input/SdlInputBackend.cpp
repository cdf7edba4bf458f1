/*
 * Turns SDL events into the engine's input events and holds them until the next frame asks.
 * HandleEvent translates one event at a time, mapping positions into bottom-left pixels with the
 * current window size, and appends the result to m_queue. Poll then hands the queue over in
 * arrival order. Alongside the queue, the lists of held fingers, keys and buttons record what is
 * down, so that losing focus can end each press through ReleaseAll.
 */
#include "engine/input/SdlInputBackend.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

SdlInputBackend::SdlInputBackend(int windowWidth, int windowHeight) {
    SetWindowSize(windowWidth, windowHeight);
}

// Both sizes are kept at 1 or more, so a zero size from a window event cannot make the "size - 1"
// in the conversions negative.
void SdlInputBackend::SetWindowSize(int width, int height) {
    m_width = std::max(1, width);
    m_height = std::max(1, height);
}

// Pixel rows are flipped so that both origins name the same pixel: SDL's (0, 0) is our (0, H - 1).
glm::vec2 SdlInputBackend::FromWindow(float x, float y) const {
    return {x, static_cast<float>(m_height - 1) - y};
}

// Scaling by size - 1 lands 1.0 on the last pixel rather than one past it: in an 800 x 600 window
// (1, 1) becomes (799, 599), which FromWindow flips to (799, 0). Clamping first keeps the result
// inside the window.
glm::vec2 SdlInputBackend::FromNormalised(float x, float y) const {
    x = std::clamp(x, 0.0f, 1.0f);
    y = std::clamp(y, 0.0f, 1.0f);
    return FromWindow(x * static_cast<float>(m_width - 1), y * static_cast<float>(m_height - 1));
}

// Looks the finger up by its touch device and finger id together. A new finger takes the lowest id
// not in use: with 0 and 2 down, the next one gets 1.
int SdlInputBackend::FingerId(int64_t touchId, int64_t fingerId, bool allocate) {
    for (const Finger& f : m_fingers)
        if (f.touchId == touchId && f.fingerId == fingerId) return f.id;
    // -2 rather than -1, because -1 is the mouse's pointer id.
    if (!allocate) return -2;
    int id = 0;
    while (std::any_of(m_fingers.begin(), m_fingers.end(), [id](const Finger& f) { return f.id == id; })) ++id;
    // The zero position is a placeholder; HandleEvent stores the real one while handling the same
    // down event.
    m_fingers.push_back(Finger{touchId, fingerId, id, glm::vec2(0.0f)});
    return id;
}

namespace {

int MouseButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

bool SdlInputBackend::HandleEvent(const SDL_Event& event) {
    using Type = InputEvent::Type;
    switch (event.type) {
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            // Remembered as well as queued, because a focus loss carries no position and
            // ReleaseAll cancels the left button here.
            m_mouse = FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            m_queue.push_back(
                InputEvent{.type = Type::PointerMove, .pointerId = Input::kMousePointerId, .position = m_mouse});
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) return false;
            const int button = MouseButtonIndex(event.button.button);
            if (button < 0) return false;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            m_mouse = FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            // Erasing before adding keeps a button in the list at most once, even after two downs
            // in a row, so ReleaseAll ends it once.
            std::erase(m_heldButtons, button);
            if (down) m_heldButtons.push_back(button);
            // The left button acts as the mouse pointer and carries a position; the others are
            // plain button events without one.
            if (button == 0)
                m_queue.push_back(InputEvent{.type = down ? Type::PointerDown : Type::PointerUp,
                                             .pointerId = Input::kMousePointerId,
                                             .position = m_mouse});
            else
                m_queue.push_back(InputEvent{.type = down ? Type::ButtonDown : Type::ButtonUp, .button = button});
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            if (f.touchId == SDL_MOUSE_TOUCHID) return false;
            const int id = FingerId(f.touchId, f.fingerId, event.type == SDL_FINGERDOWN);
            if (id < 0) return false;  // a finger that went down before we were listening
            const glm::vec2 at = FromNormalised(f.x, f.y);
            const Type type = event.type == SDL_FINGERDOWN ? Type::PointerDown
                              : event.type == SDL_FINGERUP ? Type::PointerUp
                                                           : Type::PointerMove;
            m_queue.push_back(InputEvent{.type = type, .pointerId = id, .position = at});
            // Lifting a finger frees its id for the next one; otherwise the latest position is
            // kept for a possible cancel.
            if (type == Type::PointerUp)
                std::erase_if(m_fingers, [id](const Finger& finger) { return finger.id == id; });
            else
                for (Finger& finger : m_fingers)
                    if (finger.id == id) finger.position = at;
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is taken but not queued, so a held key gives a single KeyDown.
            if (event.key.repeat) return true;
            const KeyCode key = MapKey(event.key.keysym.sym);
            if (key == KeyCode::None) return false;
            const bool down = event.type == SDL_KEYDOWN;
            std::erase(m_heldKeys, key);
            if (down) m_heldKeys.push_back(key);
            m_queue.push_back(InputEvent{.type = down ? Type::KeyDown : Type::KeyUp, .key = key});
            return true;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                SetWindowSize(event.window.data1, event.window.data2);
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                ReleaseAll();  // the up events go to another window: nothing stays stuck down
            // False even when the event was acted on: a window event is not input.
            return false;
        default:
            return false;
    }
}

// Ends everything held by queueing events, so the next Poll delivers them after whatever was
// already waiting. With m_fingers emptied, later motion or lifting of those fingers finds no id
// and is ignored until they go down again.
void SdlInputBackend::ReleaseAll() {
    using Type = InputEvent::Type;
    for (const Finger& f : m_fingers)
        m_queue.push_back(InputEvent{.type = Type::PointerCancel, .pointerId = f.id, .position = f.position});
    m_fingers.clear();
    for (KeyCode key : m_heldKeys) m_queue.push_back(InputEvent{.type = Type::KeyUp, .key = key});
    m_heldKeys.clear();
    for (int button : m_heldButtons) {
        // Canceled, not lifted: a press cut short by another window is no click.
        if (button == 0)
            m_queue.push_back(
                InputEvent{.type = Type::PointerCancel, .pointerId = Input::kMousePointerId, .position = m_mouse});
        else
            m_queue.push_back(InputEvent{.type = Type::ButtonUp, .button = button});
    }
    m_heldButtons.clear();
}

// Appends, leaving what the caller's list already holds, and empties the queue so each event is
// delivered once.
void SdlInputBackend::Poll(std::vector<InputEvent>& events) {
    events.insert(events.end(), m_queue.begin(), m_queue.end());
    m_queue.clear();
}

// Letters, digits and function keys are mapped by their offset in the run: SDLK_c is SDLK_a + 2,
// giving KeyCode::A + 2. This needs KeyCode to keep each of those runs contiguous and in the same
// order.
KeyCode SdlInputBackend::MapKey(int32_t sdlKey) {
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sdlKey - SDLK_a));
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sdlKey - SDLK_0));
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sdlKey - SDLK_F1));
    switch (sdlKey) {
        case SDLK_ESCAPE:
        // Android's back button arrives as this key, so it acts as Escape.
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        default:
            return KeyCode::None;
    }
}

}  // namespace engine
