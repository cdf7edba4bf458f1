#pragma once
// Polls the input backends at the start of every frame (FramePhase::Input) and holds the frame's input state,
// which engine::Input reads.
//
// Each pointer, button and key changes at most once per frame: a press and its release reported between the
// same two frames (a quick tap) reach the game on two frames, the press first, so that every "down" has a frame
// of its own. Events past such a point wait for the next frame, in order.
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class InputSystem : public Subsystem {
public:
    explicit InputSystem(Engine& engine);
    void Tick(FramePhase phase) override;

    // Backends are polled in the order they were added; the system owns them.
    template <typename T>
    T& AddBackend(std::unique_ptr<T> backend) {
        T& ref = *backend;
        m_backends.push_back(std::move(backend));
        return ref;
    }
    void RemoveBackend(const InputBackend* backend);
    // Queues one event for the next frame, as if a backend had reported it.
    void Push(const InputEvent& event) { m_pending.push_back(event); }
    // Called with every event the frame takes, in the order it takes them, after it took it (replays record
    // through it, whatever the backend). Empty: none.
    void SetTakenObserver(std::function<void(const InputEvent&)> observer) { m_taken = std::move(observer); }

    // Frame state (what engine::Input answers).
    [[nodiscard]] bool MouseButtonDown(int button) const { return ValidButton(button) && m_mouse[button].down; }
    [[nodiscard]] bool MouseButton(int button) const { return ValidButton(button) && m_mouse[button].held; }
    [[nodiscard]] bool MouseButtonUp(int button) const { return ValidButton(button) && m_mouse[button].up; }
    [[nodiscard]] glm::vec2 MousePosition() const { return m_mousePosition; }
    [[nodiscard]] const std::vector<Touch>& Touches() const { return m_touches; }
    [[nodiscard]] bool KeyDown(KeyCode key) const { return m_keys[Index(key)].down; }
    [[nodiscard]] bool Key(KeyCode key) const { return m_keys[Index(key)].held; }
    [[nodiscard]] bool KeyUp(KeyCode key) const { return m_keys[Index(key)].up; }
    [[nodiscard]] bool AnyKeyDown() const;
    [[nodiscard]] bool AnyKey() const;
    [[nodiscard]] const std::vector<PointerSample>& Pointers() const { return m_samples; }

private:
    struct Switch {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    struct Pointer {
        int id = 0;
        glm::vec2 position{0.0f};
        glm::vec2 previous{0.0f};
        bool held = false;
        bool pressed = false;
        bool released = false;
        bool canceled = false;
    };

    static constexpr int kMouseButtons = 3;
    [[nodiscard]] static bool ValidButton(int button) { return button >= 0 && button < kMouseButtons; }
    [[nodiscard]] static size_t Index(KeyCode key) {
        const auto i = static_cast<size_t>(key);
        return i < static_cast<size_t>(KeyCode::Count) ? i : 0;
    }

    void BeginFrame();
    // Applies the event, or returns false when it must wait for the next frame.
    bool Apply(const InputEvent& event);
    void Derive();
    Pointer* FindPointer(int id);

    std::vector<std::unique_ptr<InputBackend>> m_backends;
    std::deque<InputEvent> m_pending;
    std::function<void(const InputEvent&)> m_taken;
    std::vector<InputEvent> m_polled;

    std::vector<Pointer> m_pointers;                    // the mouse once seen, then fingers in the order they went down
    std::array<Switch, kMouseButtons> m_realButtons{};  // button 0 follows pointer -1
    std::array<Switch, static_cast<size_t>(KeyCode::Count)> m_keys{};

    // Derived each frame.
    std::array<Switch, kMouseButtons> m_mouse{};  // real buttons, with button 0 also held by any finger
    glm::vec2 m_mousePosition{0.0f};
    std::vector<Touch> m_touches;
    std::vector<PointerSample> m_samples;
};

}  // namespace engine
