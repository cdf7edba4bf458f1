/*
 * Each update points the object's forward axis away from its parent, using only the part of the
 * direction perpendicular to its right axis.
 */
#include "game/props/AimAwayFromParent.h"

#include "engine/core/Node.h"
#include "game/props/PropMath.h"

void AimAwayFromParent::OnStart() {
    if (!A.alive()) A = Owner().Parent();
}

void AimAwayFromParent::OnUpdate() {
    engine::Node& node = GetNode();
    const engine::Node* parent = node.Parent();
    if (!parent) return;
    const glm::vec3 right = node.Right();
    const glm::vec3 foot = props::ProjectOnPlane(parent->Position(), node.Position(), right);
    const glm::vec3 away = node.Position() - foot;
    // A parent on the object's right axis gives no direction to point in.
    if (glm::length(away) < 1e-6f) return;
    const glm::vec3 forward = glm::normalize(away);
    // Forward (0,0,1) and right (1,0,0) give up (0,1,0); the operand order matters.
    const glm::vec3 up = glm::normalize(glm::cross(forward, right));
    // The offset is multiplied on the right, so it turns about the aimed object's own axes.
    if (auto rotation = props::LookRotation(forward, up))
        node.SetRotation(*rotation * engine::QuatFromEuler(eulerOffset));
}
