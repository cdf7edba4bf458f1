#pragma once
// The limb solver of the IK pass: a chain of three nodes (upper, lower, end), e.g. upper arm, forearm, hand.
#include "engine/core/Node.h"

#include <glm/glm.hpp>

#include <optional>

namespace engine {

// Turns `upper` and `lower` so that `end` reaches `target`: exactly when the target is within reach, else at
// full extension pointing at it. The limb bends in the plane through upper, target and the hint (when given),
// toward the hint; without one it keeps the plane of its current bend. weight 0..1 blends from the current end
// position to the target.
void SolveTwoBoneIk(Node& upper, Node& lower, Node& end, const glm::vec3& target, std::optional<glm::vec3> hint,
                    float weight = 1.0f);

}  // namespace engine
