/*
 * Turns each kind of tween request into a filled TweenRecord and hands it to the TweenRunner,
 * which steps it and returns the handle. Targeted tweens also store the target's life token, owner
 * and address, which the runner needs to drop them with the target and to match them in
 * KillTweensOf. Starting goes through the current engine, so one must exist; killing tolerates a
 * missing runner and returns 0.
 */
#include "engine/tween/Tweens.h"

#include "engine/tween/TweenRunner.h"

#include <glm/gtc/quaternion.hpp>

namespace engine {
namespace {

TweenRunner& Runner() {
    return Engine::Current().GetSubsystem<TweenRunner>();
}

// Leaves `from` at zero: the start value is read from the node on the first step, so a tween with
// a delay starts from wherever the node stands by then.
TweenRecord OnNode(Node& node, TweenKind kind, const glm::vec4& to, float duration) {
    TweenRecord record;
    record.kind = kind;
    record.node = &node;
    record.life = node.Life();
    record.owner = &node.Owner();
    record.target = &node;
    record.to = to;
    record.duration = duration;
    return record;
}

}  // namespace

Tween Tweens::Move(Node& node, const glm::vec3& position, float duration) {
    return Runner().Start(OnNode(node, TweenKind::Position, glm::vec4(position, 0.0f), duration));
}

Tween Tweens::MoveLocal(Node& node, const glm::vec3& localPosition, float duration) {
    return Runner().Start(OnNode(node, TweenKind::LocalPosition, glm::vec4(localPosition, 0.0f), duration));
}

Tween Tweens::MoveLocalX(Node& node, float localX, float duration) {
    return Runner().Start(OnNode(node, TweenKind::LocalX, glm::vec4(localX, 0.0f, 0.0f, 0.0f), duration));
}

Tween Tweens::Scale(Node& node, const glm::vec3& localScale, float duration) {
    return Runner().Start(OnNode(node, TweenKind::LocalScale, glm::vec4(localScale, 0.0f), duration));
}

// The record holds quaternions as x, y, z, w, while glm's own constructor takes w first, so the
// components are copied by name.
Tween Tweens::RotateLocal(Node& node, const glm::vec3& localEulerDegrees, float duration) {
    const glm::quat to = QuatFromEuler(localEulerDegrees);
    return Runner().Start(OnNode(node, TweenKind::LocalRotation, glm::vec4(to.x, to.y, to.z, to.w), duration));
}

// Only to.x is used for a float. Both owner and target are recorded, so the tween can be killed
// through the object or through this one component.
Tween Tweens::FloatOf(Component& target, InlineFunction<float()> getter, InlineFunction<void(float)> setter, float to,
                      float duration) {
    TweenRecord record;
    record.kind = TweenKind::Float;
    record.life = target.Life();
    record.owner = &target.Owner();
    record.target = &target;
    record.to.x = to;
    record.duration = duration;
    record.Callbacks().getValue = std::move(getter);
    record.Callbacks().setValue = std::move(setter);
    return Runner().Start(std::move(record));
}

// No life, owner or target is set, so KillTweensOf cannot reach this tween; only its handle can
// stop it. An empty onValue becomes a no-op, so setValue can be called on every Value record.
Tween Tweens::Value(float from, float to, float duration, InlineFunction<void(float)> onValue) {
    TweenRecord record;
    record.kind = TweenKind::Value;
    record.from.x = from;
    record.to.x = to;
    record.duration = duration;
    if (onValue)
        record.Callbacks().setValue = std::move(onValue);
    else
        record.Callbacks().setValue = [](float) {};
    return Runner().Start(std::move(record));
}

// The wait goes into duration, not delay: DelayedCall(0.5) is a tween of length 0.5 whose action
// runs at its end, and a wait of 0 is a zero-length tween that ends inside Start.
Tween Tweens::DelayedCall(float delay, InlineFunction<void()> action) {
    TweenRecord record;
    record.kind = TweenKind::Delay;
    record.duration = delay;
    if (action) record.Callbacks().action = std::move(action);
    return Runner().Start(std::move(record));
}

int Tweens::KillTweensOf(const SceneObject& object, bool complete) {
    TweenRunner* runner = TweenRunner::Current();
    return runner ? runner->KillTweensOf(object, complete) : 0;
}

int Tweens::KillTweensOf(const Component& component, bool complete) {
    TweenRunner* runner = TweenRunner::Current();
    return runner ? runner->KillTweensOf(component, complete) : 0;
}

}  // namespace engine
