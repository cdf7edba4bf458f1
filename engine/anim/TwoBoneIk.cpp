/*
 * Poses a three-node limb in two turns. It works out where the middle joint must lie for the end
 * to meet the goal, swings the upper bone there, then aims the lower bone at the goal. Lengths are
 * measured from current world positions, so nothing is kept between calls.
 */
#include "engine/anim/TwoBoneIk.h"

#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kEpsilon = 1e-6f;

// The rotation that turns direction `from` onto direction `to`.
glm::quat Between(const glm::vec3& from, const glm::vec3& to) {
    const float a = glm::length(from), b = glm::length(to);
    if (a < kEpsilon || b < kEpsilon) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::rotation(from / a, to / b);
}

// Expects a unit vector. The helper axis switches when v is nearly vertical, since a cross product
// of parallel vectors vanishes.
glm::vec3 AnyPerpendicular(const glm::vec3& v) {
    const glm::vec3 helper = std::abs(v.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    return glm::normalize(glm::cross(v, helper));
}

}  // namespace

void SolveTwoBoneIk(Node& upper, Node& lower, Node& end, const glm::vec3& target, std::optional<glm::vec3> hint,
                    float weight) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (weight <= 0.0f) return;
    const glm::vec3 root = upper.Position();
    const glm::vec3 joint = lower.Position();
    const glm::vec3 tip = end.Position();
    const float a = glm::length(joint - root);
    const float b = glm::length(tip - joint);
    if (a < kEpsilon || b < kEpsilon) return;

    const glm::vec3 goal = glm::mix(tip, target, weight);
    const glm::vec3 toGoal = goal - root;
    const float distance = glm::length(toGoal);
    const glm::vec3 dir = distance > kEpsilon ? toGoal / distance : glm::normalize(tip - root);
    // Bones of 3 and 4 can span only 1 to 7, so the triangle below always closes.
    const float reach = std::clamp(distance, std::abs(a - b), a + b);

    // The bend side: toward the hint, else where the middle joint already points.
    auto sideOf = [&](const glm::vec3& p) {
        const glm::vec3 offset = p - root;
        return offset - glm::dot(offset, dir) * dir;
    };
    glm::vec3 side = hint ? sideOf(*hint) : sideOf(joint);
    // A hint on the line from root to goal gives no side, so the current bend decides.
    if (glm::length(side) < kEpsilon) side = sideOf(joint);
    side = glm::length(side) < kEpsilon ? AnyPerpendicular(dir) : glm::normalize(side);

    // Law of cosines: the angle at the root between the goal direction and the upper bone.
    const float cosAngle = std::clamp((a * a + reach * reach - b * b) / (2.0f * a * reach), -1.0f, 1.0f);
    const float sinAngle = std::sqrt(std::max(0.0f, 1.0f - cosAngle * cosAngle));
    // With a = 3, b = 4 and reach 5 the cosine is 0.6 and the sine 0.8: the joint lies 1.8 along
    // dir and 2.4 to the side.
    const glm::vec3 wantedJoint = root + dir * (a * cosAngle) + side * (a * sinAngle);

    upper.SetRotation(glm::normalize(Between(joint - root, wantedJoint - root) * upper.Rotation()));
    // Read again because turning the upper node has moved its descendants.
    const glm::vec3 newJoint = lower.Position();
    const glm::vec3 newTip = end.Position();
    lower.SetRotation(glm::normalize(Between(newTip - newJoint, goal - newJoint) * lower.Rotation()));
}

}  // namespace engine
