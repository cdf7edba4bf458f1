/*
 * Turns backend events into one frame's input state. Tick clears the last frame's edges, gathers
 * new events into m_pending, applies them in order until Apply refuses one, then lets Derive
 * rebuild the touches, samples and mouse state. m_pointers, m_realButtons and m_keys record what
 * the devices did; m_mouse, m_touches and m_samples are derived from them. A refused event stays
 * at the front of the queue and is tried first in the next frame.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

namespace engine {

InputSystem::InputSystem(Engine& engine) {
    engine.Schedule(FramePhase::Input, this);
}

// Destroys the backend, so references from AddBackend dangle afterwards; events it already
// delivered stay queued.
void InputSystem::RemoveBackend(const InputBackend* backend) {
    std::erase_if(m_backends, [backend](const std::unique_ptr<InputBackend>& b) { return b.get() == backend; });
}

void InputSystem::Tick(FramePhase) {
    BeginFrame();
    for (auto& backend : m_backends) {
        // m_polled is reused between backends; without the clear, one backend's events would be
        // queued again with the next one's.
        m_polled.clear();
        backend->Poll(m_polled);
        m_pending.insert(m_pending.end(), m_polled.begin(), m_polled.end());
    }
    // The first refused event also holds back everything behind it, even for other keys or
    // pointers, which keeps the order intact. The observer runs only for events taken, so a
    // waiting event is reported once.
    while (!m_pending.empty() && Apply(m_pending.front())) {
        if (m_taken) m_taken(m_pending.front());
        m_pending.pop_front();
    }
    Derive();
}

void InputSystem::BeginFrame() {
    // Fingers lifted last frame are gone; the mouse stays where it was, so hovering goes on.
    std::erase_if(m_pointers, [](const Pointer& p) { return p.released && p.id != Input::kMousePointerId; });
    for (Pointer& p : m_pointers) {
        p.previous = p.position;
        p.pressed = p.released = p.canceled = false;
    }
    // m_mouse is left alone here, because Derive needs its old held flags to find the edges.
    for (Switch& s : m_realButtons) s.down = s.up = false;
    for (Switch& s : m_keys) s.down = s.up = false;
}

InputSystem::Pointer* InputSystem::FindPointer(int id) {
    for (Pointer& p : m_pointers)
        if (p.id == id) return &p;
    return nullptr;
}

namespace {

// A switch changes once per frame; a second change waits.
bool Press(auto& s) {
    if (s.down || s.up) return false;
    // A press of a switch already held, such as a key repeat, is consumed without a new down edge.
    if (!s.held) s.held = s.down = true;
    return true;
}
bool Release(auto& s) {
    // Only down needs checking: after an up in this frame the switch is no longer held, so another
    // release changes nothing.
    if (s.down) return false;
    if (s.held) {
        s.held = false;
        s.up = true;
    }
    return true;
}

}  // namespace

bool InputSystem::Apply(const InputEvent& event) {
    using Type = InputEvent::Type;
    const bool mouse = event.pointerId == Input::kMousePointerId;
    switch (event.type) {
        case Type::PointerDown: {
            Pointer* p = FindPointer(event.pointerId);
            // A finger id reused in the frame of its release waits until BeginFrame has dropped
            // the old record, so it joins the list again as the newest finger.
            if (p && (p->pressed || p->released)) return false;
            if (p && p->held) {  // a second down without an up: take the new position only
                p->position = event.position;
                return true;
            }
            if (!p) {
                m_pointers.push_back(Pointer{.id = event.pointerId});
                p = &m_pointers.back();
            }
            // Setting previous as well keeps the jump to the press point out of the delta. Later
            // moves in the same frame do count: down at x = 10, then a move to x = 14, gives phase
            // Began with a delta of 4.
            p->position = p->previous = event.position;
            p->held = p->pressed = true;
            if (mouse) Press(m_realButtons[0]);
            return true;
        }
        case Type::PointerMove: {
            Pointer* p = FindPointer(event.pointerId);
            // A move after this frame's release waits, so the release is reported where it
            // happened.
            if (p && p->released) return false;
            if (!p) {
                // A finger that never went down is ignored; the mouse is seen as soon as it moves.
                if (!mouse) return true;
                m_pointers.push_back(
                    Pointer{.id = event.pointerId, .position = event.position, .previous = event.position});
                return true;
            }
            if (p->held || mouse) p->position = event.position;
            return true;
        }
        case Type::PointerUp:
        case Type::PointerCancel: {
            Pointer* p = FindPointer(event.pointerId);
            if (!p || !p->held) return true;
            // A quick tap splits here: frame 1 takes the down and refuses the up, frame 2 takes
            // the up, and frame 3 drops the finger in BeginFrame.
            if (p->pressed) return false;
            p->position = event.position;
            p->held = false;
            p->released = true;
            p->canceled = event.type == Type::PointerCancel;
            if (mouse) Release(m_realButtons[0]);
            return true;
        }
        case Type::ButtonDown:
            // Unknown buttons and button 0 count as taken, so they never block the queue. Button 0
            // changes only through pointer -1's events.
            return !ValidButton(event.button) || event.button == 0 || Press(m_realButtons[event.button]);
        case Type::ButtonUp:
            return !ValidButton(event.button) || event.button == 0 || Release(m_realButtons[event.button]);
        case Type::KeyDown:
            return event.key == KeyCode::None || Press(m_keys[Index(event.key)]);
        case Type::KeyUp:
            return event.key == KeyCode::None || Release(m_keys[Index(event.key)]);
    }
    return true;
}

void InputSystem::Derive() {
    m_touches.clear();
    m_samples.clear();
    bool fingerHeld = false;
    for (const Pointer& p : m_pointers) {
        const glm::vec2 delta = p.position - p.previous;
        m_samples.push_back(PointerSample{.id = p.id,
                                          .position = p.position,
                                          .delta = delta,
                                          .pressedThisFrame = p.pressed,
                                          .releasedThisFrame = p.released,
                                          .held = p.held,
                                          .canceled = p.canceled});
        if (p.id == Input::kMousePointerId) {
            m_mousePosition = p.position;
            continue;
        }
        TouchPhase phase = TouchPhase::Stationary;
        if (p.pressed)
            phase = TouchPhase::Began;
        else if (p.released)
            phase = p.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        else if (delta != glm::vec2(0.0f))
            phase = TouchPhase::Moved;
        m_touches.push_back(Touch{.fingerId = p.id, .position = p.position, .deltaPosition = delta, .phase = phase});
        fingerHeld = fingerHeld || p.held;
    }
    // Touches override the real mouse, and a finger ending this frame still counts. With no touch
    // and no mouse seen, the last position stays.
    if (!m_touches.empty()) m_mousePosition = m_touches.front().position;

    for (int b = 0; b < kMouseButtons; ++b) {
        const bool was = m_mouse[b].held;
        // Edges come from comparing with the last frame, so fingers share one button 0: a second
        // finger causes no new down, and lifting one of two causes no up. The up comes when
        // neither a finger nor the left button holds it.
        const bool now = m_realButtons[b].held || (b == 0 && fingerHeld);
        m_mouse[b] = Switch{.held = now, .down = now && !was, .up = !now && was};
    }
}

bool InputSystem::AnyKeyDown() const {
    if (std::any_of(m_mouse.begin(), m_mouse.end(), [](const Switch& s) { return s.down; })) return true;
    return std::any_of(m_keys.begin(), m_keys.end(), [](const Switch& s) { return s.down; });
}

bool InputSystem::AnyKey() const {
    if (std::any_of(m_mouse.begin(), m_mouse.end(), [](const Switch& s) { return s.held; })) return true;
    return std::any_of(m_keys.begin(), m_keys.end(), [](const Switch& s) { return s.held; });
}

}  // namespace engine
