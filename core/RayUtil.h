/*
 * Declares stateless helpers that lead from a position and a camera to a ray, and from a ray to a
 * collider or a point on an axis-aligned plane. Casts come in pairs: one reports success and fills
 * a hit, the other returns just the collider. The argument after the ray or position picks between
 * them: a RaycastHit selects the first, a distance or nothing the second.
 */
#pragma once
// Camera rays and physics ray casts. Casts default to an unlimited distance and every layer but the
// ignore-ray-cast layer (mask -5).
#include "engine/core/Geometry.h"
#include "engine/physics/Physics.h"

#include <glm/vec3.hpp>

namespace engine {
// Forward declarations are enough, as the signatures here use these types only by reference or
// pointer.
class Camera;
class Collider;
}  // namespace engine

namespace core {

class RayUtil {
public:
    // In two's complement -5 is ~4, every bit set except bit 2; clearing another bit excludes that
    // layer too.
    static constexpr int kDefaultLayerMask = -5;
    static constexpr float kInfinity = engine::Physics::kInfinity;

    [[nodiscard]] static engine::Ray GetRayByScreenPos(const engine::Camera& camera, const glm::vec3& screenPos);
    [[nodiscard]] static engine::Ray GetRayByViewPort(const engine::Camera& camera, const glm::vec3& viewport);
    // From the camera's position towards worldPos.
    [[nodiscard]] static engine::Ray GetRayByWorldPos(const engine::Camera& camera, const glm::vec3& worldPos);

    // Check the result before reading hit, which a miss leaves unchanged.
    static bool RaycastByScreenPos(const engine::Camera& camera, const glm::vec3& screenPos, engine::RaycastHit& hit,
                                   float maxDistance = kInfinity, int layerMask = kDefaultLayerMask);
    // Null when the cast finds nothing within maxDistance on the layers of the mask.
    static engine::Collider* RaycastByScreenPos(const engine::Camera& camera, const glm::vec3& screenPos,
                                                float maxDistance = kInfinity, int layerMask = kDefaultLayerMask);
    static bool RaycastByViewPort(const engine::Camera& camera, const glm::vec3& viewport, engine::RaycastHit& hit,
                                  float maxDistance = kInfinity, int layerMask = kDefaultLayerMask);
    static engine::Collider* RaycastByViewPort(const engine::Camera& camera, const glm::vec3& viewport,
                                               float maxDistance = kInfinity, int layerMask = kDefaultLayerMask);
    // worldPos sets only the direction: the cast can go past it unless maxDistance is shorter.
    static bool RaycastByWorldPos(const engine::Camera& camera, const glm::vec3& worldPos, engine::RaycastHit& hit,
                                  float maxDistance = kInfinity, int layerMask = kDefaultLayerMask);
    static engine::Collider* RaycastByWorldPos(const engine::Camera& camera, const glm::vec3& worldPos,
                                               float maxDistance = kInfinity, int layerMask = kDefaultLayerMask);
    static bool Raycast(const engine::Ray& ray, engine::RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = kDefaultLayerMask);
    static engine::Collider* Raycast(const engine::Ray& ray, float maxDistance = kInfinity,
                                     int layerMask = kDefaultLayerMask);

    // The point of the ray at that coordinate; a ray parallel to the plane gives non-finite coordinates.
    [[nodiscard]] static glm::vec3 GetWorldPosByX(const engine::Ray& ray, float x);
    [[nodiscard]] static glm::vec3 GetWorldPosByY(const engine::Ray& ray, float y);
    [[nodiscard]] static glm::vec3 GetWorldPosByZ(const engine::Ray& ray, float z);
    // x is a world coordinate, while screenPos only selects the camera ray.
    [[nodiscard]] static glm::vec3 GetWorldPosByX(const engine::Camera& camera, const glm::vec3& screenPos, float x);
    [[nodiscard]] static glm::vec3 GetWorldPosByY(const engine::Camera& camera, const glm::vec3& screenPos, float y);
    [[nodiscard]] static glm::vec3 GetWorldPosByZ(const engine::Camera& camera, const glm::vec3& screenPos, float z);
};

}  // namespace core
