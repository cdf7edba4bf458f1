#pragma once
// World-space collision shapes and the geometry on them: ray hits and overlap tests.
// Rays here have a unit direction; a ray that starts inside a shape does not hit it.
#include "engine/core/Geometry.h"

#include <glm/glm.hpp>

#include <optional>
#include <variant>

namespace engine {

struct SphereShape {
    glm::vec3 center{0.0f};
    float radius = 0.5f;
};

// The points within `radius` of the segment a-b.
struct CapsuleShape {
    glm::vec3 a{0.0f};
    glm::vec3 b{0.0f};
    float radius = 0.5f;
};

// An oriented box: axes are the unit columns, halfExtents along each.
struct BoxShape {
    glm::vec3 center{0.0f};
    glm::mat3 axes{1.0f};
    glm::vec3 halfExtents{0.5f};
};

using Shape = std::variant<SphereShape, CapsuleShape, BoxShape>;

struct ShapeHit {
    float distance = 0.0f;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
};

[[nodiscard]] std::optional<ShapeHit> RaycastShape(const Shape& shape, const Ray& ray, float maxDistance);
// Touching counts as overlapping.
[[nodiscard]] bool ShapesOverlap(const Shape& a, const Shape& b);
[[nodiscard]] glm::vec3 ClosestPointOnSegment(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p);

}  // namespace engine
