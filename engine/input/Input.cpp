/*
 * Answers the static input queries by forwarding each to the InputSystem of the current engine.
 * System() is looked up again on every call, so nothing here holds state or outlives an engine.
 * Without an engine or an InputSystem the answers are false, a zero position or an empty list.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"

namespace engine {

namespace {

const InputSystem* System() {
    return Engine::HasCurrent() ? Engine::Current().FindSubsystem<InputSystem>() : nullptr;
}

// Touches() and Pointers() return references, so their empty answers need objects that outlive the
// call.
const std::vector<Touch> kNoTouches;
const std::vector<PointerSample> kNoPointers;

}  // namespace

bool Input::GetMouseButtonDown(int button) {
    const InputSystem* s = System();
    return s && s->MouseButtonDown(button);
}
bool Input::GetMouseButton(int button) {
    const InputSystem* s = System();
    return s && s->MouseButton(button);
}
bool Input::GetMouseButtonUp(int button) {
    const InputSystem* s = System();
    return s && s->MouseButtonUp(button);
}
glm::vec2 Input::MousePosition() {
    const InputSystem* s = System();
    return s ? s->MousePosition() : glm::vec2(0.0f);
}

const std::vector<Touch>& Input::Touches() {
    const InputSystem* s = System();
    return s ? s->Touches() : kNoTouches;
}
int Input::TouchCount() {
    return static_cast<int>(Touches().size());
}
// Returns a copy, which stays valid after the frame's touch list is rebuilt. With two touches,
// indices 0 and 1 are valid; -1 and 2 log an error.
Touch Input::GetTouch(int index) {
    const std::vector<Touch>& touches = Touches();
    if (index < 0 || index >= static_cast<int>(touches.size())) {
        Log::Error("Input::GetTouch: index {} is out of range (touch count {})", index, touches.size());
        // This default has finger id 0 and phase Began, just as a real touch may, so compare the
        // index with TouchCount() beforehand.
        return Touch{};
    }
    return touches[static_cast<size_t>(index)];
}

bool Input::GetKeyDown(KeyCode key) {
    const InputSystem* s = System();
    return s && s->KeyDown(key);
}
bool Input::GetKey(KeyCode key) {
    const InputSystem* s = System();
    return s && s->Key(key);
}
bool Input::GetKeyUp(KeyCode key) {
    const InputSystem* s = System();
    return s && s->KeyUp(key);
}
bool Input::AnyKeyDown() {
    const InputSystem* s = System();
    return s && s->AnyKeyDown();
}
bool Input::AnyKey() {
    const InputSystem* s = System();
    return s && s->AnyKey();
}

const std::vector<PointerSample>& Input::Pointers() {
    const InputSystem* s = System();
    return s ? s->Pointers() : kNoPointers;
}

}  // namespace engine
