/*
 * Poses an object at a chosen time by starting the clip or state there and evaluating it once.
 */
#include "core/AnimationUtil.h"

#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationPlayer.h"

namespace core {

engine::AnimationPlayerState* AnimationUtil::GetAnimState(engine::AnimationPlayer& animation,
                                                          std::string_view clipName) {
    return animation.GetState(clipName);
}

void AnimationUtil::Sample(engine::AnimationPlayer& animation, float time, std::string_view clipName, bool normalized) {
    engine::AnimationPlayerState* state = animation.GetState(clipName);
    if (!state) return;
    // An empty clipName may have found the default clip, so Play and the second lookup use the
    // state's own name.
    const std::string name = state->name;
    animation.Play(name);
    state = animation.GetState(name);
    if (!state) return;
    if (normalized)
        state->SetNormalizedTime(time);
    else
        state->time = time;
    state->enabled = true;
    animation.Sample();
    // Disabled again once the pose is taken, so the clip doesn't play on.
    state->enabled = false;
}

void AnimationUtil::Sample(engine::AnimationController& controller, float time, std::string_view stateName,
                           bool normalized) {
    if (normalized)
        controller.Play(stateName, 0, time);
    else
        controller.PlayInFixedTime(stateName, 0, time);
    // A zero-length update applies the pose without moving time forward.
    controller.Update(0.0f);
}

}  // namespace core
