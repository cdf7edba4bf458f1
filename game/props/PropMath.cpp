#include "game/props/PropMath.h"

#include <glm/gtx/quaternion.hpp>

namespace props {

namespace {
constexpr float kTiny = 1e-6f;
}

std::optional<glm::quat> LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    if (glm::length(forward) < kTiny) return std::nullopt;
    const glm::vec3 z = glm::normalize(forward);
    const glm::vec3 side = glm::cross(up, z);
    // Looking straight along `up` leaves the turn about it open: take the shortest turn from +Z instead.
    if (glm::length(side) < kTiny) return glm::normalize(glm::rotation(glm::vec3(0.0f, 0.0f, 1.0f), z));
    const glm::vec3 x = glm::normalize(side);
    const glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

glm::vec3 ProjectOnPlane(const glm::vec3& point, const glm::vec3& planePoint, const glm::vec3& normal) {
    const float length = glm::length(normal);
    if (length < kTiny) return point;
    const glm::vec3 n = normal / length;
    return point - glm::dot(point - planePoint, n) * n;
}

}  // namespace props
