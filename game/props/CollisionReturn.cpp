#include "game/props/CollisionReturn.h"

#include "engine/core/Node.h"
#include "engine/physics/Physics.h"

void CollisionReturn::OnStart() {
    lastpos_w = GetNode().Position();
}

void CollisionReturn::OnUpdate() {
    engine::Node& node = GetNode();
    // No direction, nothing to look along: every place counts as free.
    const bool blocked =
        glm::length(rayVector) > 1e-6f &&
        engine::Physics::Raycast(engine::Ray{node.Position(), glm::normalize(rayVector)}, dCollision).has_value();
    if (blocked)
        node.SetPosition(lastpos_w);
    else
        lastpos_w = node.Position();
}
