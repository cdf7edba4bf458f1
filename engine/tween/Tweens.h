#pragma once
// Tweens and delayed calls. They belong to no component: each runs to its end unless killed, and one whose
// target is destroyed stops silently (no error, no callback). Linear unless an easing is set.
//
//     engine::Tweens::DelayedCall(2.0f, [] { ... });
//     engine::Tweens::MoveLocal(node, {0, 0, 0}, 0.3f);
//     engine::Tweens::RotateLocal(node, {0, 0, 0}, 0.3f);
//     engine::Tweens::Scale(node, {1, 1, 1}, 0.3f).SetEase(engine::Ease::OutBack);
//     engine::Tweens::Value(0.f, 100.f, 1.0f, [](float v) { ... });
//     engine::Tweens::Fade(canvasGroup, 0.0f, 0.2f);            // any component with Alpha()/SetAlpha(float)
//
// Timing: a tween's start value is read on its first step (after its delay), which is the frame after the one
// that made it; its end value is assigned exactly on its last step. A tween of duration 0 (or less) applies its
// end value inside the call that makes it and counts as complete there: OnComplete set on its handle afterwards
// runs at once, and a DelayedCall of 0 calls its action at once.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"

#include <glm/glm.hpp>

#include <concepts>
#include <functional>
#include <utility>

namespace engine {

struct Tweens {
    // World position of a node.
    static Tween Move(Node& node, const glm::vec3& position, float duration);
    // Local position of a node.
    static Tween MoveLocal(Node& node, const glm::vec3& localPosition, float duration);
    // Only the local X of a node, from wherever it stands when the tween starts.
    static Tween MoveLocalX(Node& node, float localX, float duration);
    // Local scale of a node.
    static Tween Scale(Node& node, const glm::vec3& localScale, float duration);
    // Local rotation of a node to Euler degrees, the short way round (350 to 10 passes through 0).
    static Tween RotateLocal(Node& node, const glm::vec3& localEulerDegrees, float duration);

    static Tween Move(SceneObject& object, const glm::vec3& position, float duration) {
        return Move(object.GetNode(), position, duration);
    }
    static Tween MoveLocal(SceneObject& object, const glm::vec3& localPosition, float duration) {
        return MoveLocal(object.GetNode(), localPosition, duration);
    }
    static Tween MoveLocalX(SceneObject& object, float localX, float duration) {
        return MoveLocalX(object.GetNode(), localX, duration);
    }
    static Tween Scale(SceneObject& object, const glm::vec3& localScale, float duration) {
        return Scale(object.GetNode(), localScale, duration);
    }
    static Tween RotateLocal(SceneObject& object, const glm::vec3& localEulerDegrees, float duration) {
        return RotateLocal(object.GetNode(), localEulerDegrees, duration);
    }

    // A float property of a component, read through `getter` and written through `setter` (member pointers
    // or callables taking the component), e.g. Float(group, &CanvasGroup::Alpha, &CanvasGroup::SetAlpha, 0, 0.2f).
    template <typename T, typename Getter, typename Setter>
    requires std::derived_from<T, Component>
    static Tween Float(T& target, Getter getter, Setter setter, float to, float duration) {
        T* self = &target;
        return FloatOf(
            target, [self, getter]() -> float { return static_cast<float>(std::invoke(getter, *self)); },
            [self, setter](float value) { std::invoke(setter, *self, value); }, to, duration);
    }
    // The alpha of anything with Alpha() and SetAlpha(float): canvas groups, images, texts.
    template <typename T>
    requires std::derived_from<T, Component> && requires(T& t) {
        { t.Alpha() } -> std::convertible_to<float>;
        t.SetAlpha(1.0f);
    }
    static Tween Fade(T& target, float alpha, float duration) {
        return Float(
            target, [](T& t) { return t.Alpha(); }, [](T& t, float a) { t.SetAlpha(a); }, alpha, duration);
    }
    static Tween FloatOf(Component& target, InlineFunction<float()> getter, InlineFunction<void(float)> setter,
                         float to, float duration);

    // A float from `from` to `to`, handed to onValue on every step.
    static Tween Value(float from, float to, float duration, InlineFunction<void(float)> onValue);
    // Calls `action` once `delay` seconds have passed: on the first frame at or after that time.
    static Tween DelayedCall(float delay, InlineFunction<void()> action);

    // Stops every tween of this object (on its node or on any of its components) where it stands; with
    // complete, each first jumps to its end and calls OnComplete. Returns how many were stopped.
    static int KillTweensOf(const SceneObject& object, bool complete = false);
    static int KillTweensOf(const Node& node, bool complete = false) { return KillTweensOf(node.Owner(), complete); }
    // Stops the tweens of this component only.
    static int KillTweensOf(const Component& component, bool complete = false);
};

}  // namespace engine
