#pragma once
// Small pose helpers shared by the posing props.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <optional>

namespace props {

// The rotation whose forward (+Z) is `forward` and whose up (+Y) leans toward `up` (along `up` itself: the
// shortest turn from +Z); none for a zero forward, so a caller keeps its pose instead of taking a NaN.
[[nodiscard]] std::optional<glm::quat> LookRotation(const glm::vec3& forward, const glm::vec3& up);

// `point` moved along `normal` onto the plane through `planePoint` (the normal need not be unit length).
[[nodiscard]] glm::vec3 ProjectOnPlane(const glm::vec3& point, const glm::vec3& planePoint, const glm::vec3& normal);

}  // namespace props
