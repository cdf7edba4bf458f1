#include "game/characters/PoleHold.h"

#include "engine/core/Node.h"

#include <glm/glm.hpp>

#include <algorithm>

namespace {

// Where the hold puts hands and feet, in metres above her model's origin, and how far from the pole's axis
// (towards her) they sit: just on its surface.
constexpr float kUpperHand = 1.8f;
constexpr float kLowerHand = 1.55f;
constexpr float kUpperFoot = 0.42f;
constexpr float kLowerFoot = 0.3f;
constexpr float kOnThePole = 0.04f;
// A foot higher than this above her model's origin is already off the floor in the move (a kick, a leg round
// the pole): the hold leaves it to the move.
constexpr float kStandingFoot = 0.2f;

glm::vec3 Flat(glm::vec3 v) {
    v.y = 0.0f;
    return v;
}

}  // namespace

float PoleHold::WeightAt(float height) const {
    if (fullHeight <= startHeight) return height >= startHeight ? 1.0f : 0.0f;
    const float t = std::clamp((height - startHeight) / (fullHeight - startHeight), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

void PoleHold::OnAnimatorIk(engine::AnimationController& controller, int /*layer*/) {
    const engine::Node& root = GetNode();
    const glm::vec3 origin = root.Position();
    const float weight = WeightAt(origin.y);
    if (weight <= 0.0f) return;
    const engine::Node* hips = controller.GetBoneTransform(engine::HumanBone::Hips);
    if (!hips) return;

    // From the pole towards her, and across that, level with the floor.
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    glm::vec3 toHer = Flat(hips->Position() - origin);
    if (glm::length(toHer) < 1e-3f) toHer = Flat(root.TransformDirection({0.0f, 0.0f, 1.0f}));
    if (glm::length(toHer) < 1e-3f) return;
    toHer = glm::normalize(toHer);
    const glm::vec3 across = glm::normalize(glm::cross(up, toHer));
    const glm::vec3 forward = Flat(root.TransformDirection({0.0f, 0.0f, 1.0f}));
    const auto onPole = [&](float height, float side) {
        return origin + up * height + toHer * kOnThePole + across * side;
    };

    using engine::IkGoal;
    using engine::IkHint;
    controller.SetIkPosition(IkGoal::LeftHand, onPole(kUpperHand, 0.0f));
    controller.SetIkPosition(IkGoal::RightHand, onPole(kLowerHand, 0.0f));
    controller.SetIkPositionWeight(IkGoal::LeftHand, weight);
    controller.SetIkPositionWeight(IkGoal::RightHand, weight);
    // Elbows out to her sides, knees in front of her.
    const glm::vec3 shoulders = hips->Position() + up * 0.5f;
    controller.SetIkHintPosition(IkHint::LeftElbow, shoulders + across * 0.4f + toHer * 0.2f);
    controller.SetIkHintPosition(IkHint::RightElbow, shoulders - across * 0.4f + toHer * 0.2f);
    controller.SetIkHintPositionWeight(IkHint::LeftElbow, weight);
    controller.SetIkHintPositionWeight(IkHint::RightElbow, weight);

    const struct {
        engine::HumanBone bone;
        IkGoal goal;
        IkHint knee;
        float height;
        float side;
    } feet[] = {{engine::HumanBone::LeftFoot, IkGoal::LeftFoot, IkHint::LeftKnee, kUpperFoot, 0.05f},
                {engine::HumanBone::RightFoot, IkGoal::RightFoot, IkHint::RightKnee, kLowerFoot, -0.05f}};
    for (const auto& foot : feet) {
        const engine::Node* bone = controller.GetBoneTransform(foot.bone);
        if (!bone || bone->Position().y - origin.y > kStandingFoot) continue;
        controller.SetIkPosition(foot.goal, onPole(foot.height, foot.side));
        controller.SetIkPositionWeight(foot.goal, weight);
        controller.SetIkHintPosition(foot.knee, hips->Position() + forward * 0.6f + toHer * 0.2f);
        controller.SetIkHintPositionWeight(foot.knee, weight);
    }
}
