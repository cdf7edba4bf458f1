/*
 * Turns a screen, viewport or world position into a camera ray, then either casts it against
 * physics or finds where its line meets an axis-aligned plane. The camera overloads build the ray
 * first and hand it to the ray overloads. Every cast ends in the Raycast overload that fills a
 * hit, the one place here that calls the physics engine. Plane lookups end in PointAt and involve
 * no colliders.
 */
#include "core/RayUtil.h"

#include "engine/core/SceneObject.h"
#include "engine/media/Camera.h"
#include "engine/physics/Collider.h"

#include <glm/geometric.hpp>

namespace core {

namespace {

// Solves origin + t * direction = value on one axis (0 is x, 1 is y, 2 is z) and applies that t to
// all three. With origin (0, 10, 0), direction (0, -0.5, 1) and y = 0, t is 20 and the point is
// (0, 0, 20). A negative t is kept, so the point may lie behind the origin.
glm::vec3 PointAt(const engine::Ray& ray, int axis, float value) {
    // The direction need not have unit length: doubling it halves t and gives the same point.
    const float t = (value - ray.origin[axis]) / ray.direction[axis];
    return ray.origin + t * ray.direction;
}

}  // namespace

engine::Ray RayUtil::GetRayByScreenPos(const engine::Camera& camera, const glm::vec3& screenPos) {
    return camera.ScreenPointToRay(screenPos);
}

engine::Ray RayUtil::GetRayByViewPort(const engine::Camera& camera, const glm::vec3& viewport) {
    return camera.ViewportPointToRay(viewport);
}

engine::Ray RayUtil::GetRayByWorldPos(const engine::Camera& camera, const glm::vec3& worldPos) {
    const glm::vec3 origin = camera.Owner().GetNode().Position();
    const glm::vec3 toward = worldPos - origin;
    // Unit length, so GetPoint(d) is d world units along; a point at the camera itself looks straight ahead.
    const float length = glm::length(toward);
    // With the camera at (0, 0, 0) and worldPos (0, 3, 4), length is 5 and the direction (0, 0.6,
    // 0.8).
    return engine::Ray{origin, length > 0.0f ? toward / length : camera.Owner().GetNode().Forward()};
}

bool RayUtil::Raycast(const engine::Ray& ray, engine::RaycastHit& hit, float maxDistance, int layerMask) {
    const auto found = engine::Physics::Raycast(ray, maxDistance, engine::LayerMask(layerMask));
    // Written only on success, so after a miss the caller's hit keeps its earlier contents.
    if (found) hit = *found;
    return found.has_value();
}

engine::Collider* RayUtil::Raycast(const engine::Ray& ray, float maxDistance, int layerMask) {
    engine::RaycastHit hit;
    // The local hit is read only after a successful cast, because a miss leaves it unfilled.
    return Raycast(ray, hit, maxDistance, layerMask) ? hit.collider : nullptr;
}

bool RayUtil::RaycastByScreenPos(const engine::Camera& camera, const glm::vec3& screenPos, engine::RaycastHit& hit,
                                 float maxDistance, int layerMask) {
    return Raycast(GetRayByScreenPos(camera, screenPos), hit, maxDistance, layerMask);
}

engine::Collider* RayUtil::RaycastByScreenPos(const engine::Camera& camera, const glm::vec3& screenPos,
                                              float maxDistance, int layerMask) {
    return Raycast(GetRayByScreenPos(camera, screenPos), maxDistance, layerMask);
}

bool RayUtil::RaycastByViewPort(const engine::Camera& camera, const glm::vec3& viewport, engine::RaycastHit& hit,
                                float maxDistance, int layerMask) {
    return Raycast(GetRayByViewPort(camera, viewport), hit, maxDistance, layerMask);
}

engine::Collider* RayUtil::RaycastByViewPort(const engine::Camera& camera, const glm::vec3& viewport, float maxDistance,
                                             int layerMask) {
    return Raycast(GetRayByViewPort(camera, viewport), maxDistance, layerMask);
}

bool RayUtil::RaycastByWorldPos(const engine::Camera& camera, const glm::vec3& worldPos, engine::RaycastHit& hit,
                                float maxDistance, int layerMask) {
    return Raycast(GetRayByWorldPos(camera, worldPos), hit, maxDistance, layerMask);
}

engine::Collider* RayUtil::RaycastByWorldPos(const engine::Camera& camera, const glm::vec3& worldPos, float maxDistance,
                                             int layerMask) {
    return Raycast(GetRayByWorldPos(camera, worldPos), maxDistance, layerMask);
}

glm::vec3 RayUtil::GetWorldPosByX(const engine::Ray& ray, float x) {
    return PointAt(ray, 0, x);
}
glm::vec3 RayUtil::GetWorldPosByY(const engine::Ray& ray, float y) {
    return PointAt(ray, 1, y);
}
glm::vec3 RayUtil::GetWorldPosByZ(const engine::Ray& ray, float z) {
    return PointAt(ray, 2, z);
}

glm::vec3 RayUtil::GetWorldPosByX(const engine::Camera& camera, const glm::vec3& screenPos, float x) {
    return GetWorldPosByX(GetRayByScreenPos(camera, screenPos), x);
}
glm::vec3 RayUtil::GetWorldPosByY(const engine::Camera& camera, const glm::vec3& screenPos, float y) {
    return GetWorldPosByY(GetRayByScreenPos(camera, screenPos), y);
}
glm::vec3 RayUtil::GetWorldPosByZ(const engine::Camera& camera, const glm::vec3& screenPos, float z) {
    return GetWorldPosByZ(GetRayByScreenPos(camera, screenPos), z);
}

}  // namespace core
