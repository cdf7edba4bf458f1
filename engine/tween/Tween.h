#pragma once
// A handle to one running tween or delayed call, with the fluent options set after creating it:
//
//     engine::Tweens::Scale(node, {1, 1, 1}, 0.3f).SetEase(engine::Ease::OutBack).OnComplete([] { ... });
//
// A handle stays safe to use after its tween ended (options are then ignored) and after the engine that ran
// it is gone. A default-constructed handle names no tween.
#include "engine/tween/Ease.h"
#include "engine/tween/InlineFunction.h"

#include <cstdint>
#include <functional>

namespace engine {

struct TweenRecord;

enum class LoopType : std::uint8_t {
    Restart,  // every loop runs from the start value to the end value
    Yoyo,     // every second loop runs back from the end value to the start value
};

class Tween {
public:
    Tween() = default;

    // The easing curve; linear unless set.
    Tween& SetEase(Ease ease);
    // Called once after the last step, when the end value has been applied. Replaces an earlier one.
    // On a zero-length tween, which ended inside the call that made it, it is called at once.
    Tween& OnComplete(InlineFunction<void()> onComplete);
    // Called after every step that changed the value, the last one included. Replaces an earlier one.
    Tween& OnUpdate(InlineFunction<void()> onUpdate);
    // Advance with real time instead of game time (Time::timeScale then has no effect on it).
    Tween& SetUpdate(bool ignoreTimeScale);
    Tween& IgnoreTimeScale() { return SetUpdate(true); }
    // Wait this long before starting; the start value is read when the wait is over.
    Tween& SetDelay(float seconds);
    // Run `loops` times (-1: for ever); OnComplete follows the last loop.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);

    // Stops the tween where it stands; with complete, it first jumps to its end value and calls OnComplete.
    void Kill(bool complete = false);

    // Still running (or waiting out its delay).
    [[nodiscard]] bool IsActive() const;

private:
    friend class TweenRunner;
    Tween(std::uint32_t slot, std::uint64_t serial) : m_slot(slot), m_serial(serial) {}
    [[nodiscard]] TweenRecord* Record() const;

    std::uint32_t m_slot = 0;
    std::uint64_t m_serial = 0;  // 0: no tween
};

}  // namespace engine
