/*
 * Forwards the static queries to the physics system of the current engine. World() looks that
 * system up on each call, and without an engine or a physics system every query finds nothing
 * instead of failing.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

namespace {

const PhysicsSystem* World() {
    return Engine::HasCurrent() ? Engine::Current().FindSubsystem<PhysicsSystem>() : nullptr;
}

}  // namespace

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, LayerMask mask) {
    const PhysicsSystem* world = World();
    if (!world) return std::nullopt;
    // With nearestOnly set, Cast returns one hit at most, so the front is the nearest.
    auto hits = world->Cast(ray, maxDistance, mask, true);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask) {
    const PhysicsSystem* world = World();
    return world ? world->Cast(ray, maxDistance, mask, false) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius, LayerMask mask) {
    const PhysicsSystem* world = World();
    return world ? world->Overlap(SphereShape{center, radius}, mask) : std::vector<Collider*>{};
}

}  // namespace engine
