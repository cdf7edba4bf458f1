#pragma once
// Raw input as a backend reports it, and the backend interface the InputSystem polls once per frame.
#include "engine/input/Input.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {

struct InputEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, PointerCancel, ButtonDown, ButtonUp, KeyDown, KeyUp };
    Type type = Type::PointerMove;
    int pointerId = Input::kMousePointerId;  // pointer events
    glm::vec2 position{0.0f};                // pointer events, bottom-left origin
    int button = 0;                          // ButtonDown/Up: mouse buttons 1 (right) and 2 (middle)
    KeyCode key = KeyCode::None;             // key events
};

class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Appends what happened since the last poll, in order. Called in FramePhase::Input, after time advanced.
    virtual void Poll(std::vector<InputEvent>& events) = 0;
};

}  // namespace engine
