#pragma once
// What the player is doing with pointers, fingers and keys this frame.
//
// Coordinates are screen pixels with the origin at the bottom-left corner and +Y up (SDL's top-left origin is
// converted by its backend): the pixel in the top-left corner of a W x H screen is (0, H - 1).
//
// Pointer ids: the mouse's left button is pointer -1, fingers are 0, 1, 2... (the lowest id not in use when a
// finger goes down). Touches also drive the mouse queries (GetMouseButton(0), MousePosition()) so that code
// written for a mouse works on a phone: the mouse position follows the first touch, and button 0 is held while
// any finger is down. The pointer samples (Pointers()) carry the real sources only, for the UI event system.
//
// The state is that of the current engine's InputSystem; without one every query reads "nothing happens".
#include <glm/vec2.hpp>

#include <vector>

namespace engine {

enum class KeyCode {
    None,
    Escape,  // also the phone's Back button
    Return,
    Space,
    Backspace,
    Tab,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// One pointer as the UI event system sees it this frame. A pointer appears from the frame it goes down to the
// frame it is released (released = true, held = false); the mouse (id -1) appears as soon as it has been seen,
// also while no button is held, so hovering works.
struct PointerSample {
    int id = -1;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};  // since the previous frame
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
    bool held = false;
    bool canceled = false;  // released because the platform took the touch away, not lifted by the player
};

class Input {
public:
    static constexpr int kMousePointerId = -1;

    // Mouse buttons: 0 left, 1 right, 2 middle.
    [[nodiscard]] static bool GetMouseButtonDown(int button);
    [[nodiscard]] static bool GetMouseButton(int button);
    [[nodiscard]] static bool GetMouseButtonUp(int button);
    [[nodiscard]] static glm::vec2 MousePosition();

    // Active touches in the order their fingers went down, including those ending this frame.
    [[nodiscard]] static int TouchCount();
    // Touch i of TouchCount(); out of range logs an error and gives a default touch.
    [[nodiscard]] static Touch GetTouch(int index);
    [[nodiscard]] static const std::vector<Touch>& Touches();

    [[nodiscard]] static bool GetKeyDown(KeyCode key);
    [[nodiscard]] static bool GetKey(KeyCode key);
    [[nodiscard]] static bool GetKeyUp(KeyCode key);
    // Any key or mouse button (touches included, through the mouse) went down this frame / is held.
    [[nodiscard]] static bool AnyKeyDown();
    [[nodiscard]] static bool AnyKey();

    [[nodiscard]] static const std::vector<PointerSample>& Pointers();
};

}  // namespace engine
