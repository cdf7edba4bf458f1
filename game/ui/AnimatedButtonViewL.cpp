/*
 * Rescales the node on each update; taking the absolute value of the sine gives two swells per
 * sine period and keeps the scale from dropping below 1.
 */
#include "game/ui/AnimatedButtonViewL.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"

#include <cmath>

void AnimatedButtonViewL::OnCreate() {
    _transformCached = engine::Ref<engine::Node>(&GetNode());
}

void AnimatedButtonViewL::OnUpdate() {
    if (engine::Node* node = _transformCached.get())
        node->SetLocalScale(glm::vec3(1.0f + std::abs(std::sin(engine::Time::time * _frequency) * _magnitude)));
}
