#pragma once
// Clips from the moves recipe: keyed poses eased into each other, oscillators on top, hands pulled onto the
// pole, sampled at a fixed rate. See docs/art.md for the recipe's keys.
#include "GltfOut.h"
#include "Skeleton.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace assetgen {

// Every clip of the recipe, and "Teacher" + N for every move N (the move kept close to the floor).
// Throws std::runtime_error naming the clip and key on a bad recipe.
std::vector<Clip> BuildClips(const Skeleton& skeleton, const nlohmann::json& recipe);

// Euler angles in degrees, applied z, then x, then y.
glm::quat EulerDegrees(const glm::vec3& degrees);

}  // namespace assetgen
