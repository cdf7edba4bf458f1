/*
 * Registers colliders with the physics system as they are enabled and disabled, and turns their
 * node-space settings into world shapes. Shapes are computed afresh on each call, and scales are
 * taken as absolute values so that a mirrored node keeps positive sizes.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSystem.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

void Collider::OnEnable() {
    Engine::Current().GetSubsystem<PhysicsSystem>().Add(*this);
}

void Collider::OnDisable() {
    // A collider may be disabled while the engine is being torn down, so neither the engine nor
    // its physics system is assumed to exist.
    if (!Engine::HasCurrent()) return;
    if (auto* physics = Engine::Current().FindSubsystem<PhysicsSystem>()) physics->Remove(*this);
}

glm::vec3 SphereCollider::WorldCenter() const {
    return GetNode().TransformPoint(center);
}

float SphereCollider::WorldRadius() const {
    const glm::vec3 s = glm::abs(GetNode().LossyScale());
    return radius * std::max({s.x, s.y, s.z});
}

Shape SphereCollider::WorldShape() const {
    return SphereShape{WorldCenter(), WorldRadius()};
}

Shape BoxCollider::WorldShape() const {
    const Node& node = GetNode();
    return BoxShape{node.TransformPoint(center), glm::mat3_cast(node.Rotation()),
                    glm::abs(size * node.LossyScale()) * 0.5f};
}

Shape CapsuleCollider::WorldShape() const {
    const Node& node = GetNode();
    const int axis = std::clamp(direction, 0, 2);
    const glm::vec3 scale = glm::abs(node.LossyScale());
    float across = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, scale[i]);
    const float worldRadius = radius * across;
    // The spine is what remains of the half height after one cap. Radius 0.5, height 2 along Y and
    // scale (1, 3, 2) give radius 1 and half spine 3 - 1 = 2; a capsule shorter than its caps
    // becomes a sphere.
    const float halfSpine = std::max(0.0f, height * scale[axis] * 0.5f - worldRadius);
    glm::vec3 localAxis(0.0f);
    localAxis[axis] = 1.0f;
    const glm::vec3 worldAxis = node.Rotation() * localAxis;
    const glm::vec3 mid = node.TransformPoint(center);
    return CapsuleShape{mid - worldAxis * halfSpine, mid + worldAxis * halfSpine, worldRadius};
}

}  // namespace engine
