#pragma once
// The bones of a human figure by role, and the goals and hints of its limbs, whatever the skeleton calls them.
// An animation controller asset maps each role to a bone node name.
#include <optional>
#include <string_view>

namespace engine {

enum class HumanBone {
    Hips,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    LeftToes,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    RightToes,
    Count
};

// The end of a limb that the IK pass can pull to a goal.
enum class IkGoal { LeftFoot, RightFoot, LeftHand, RightHand, Count };
// The middle joint of a limb, which bends toward its hint.
enum class IkHint { LeftKnee, RightKnee, LeftElbow, RightElbow, Count };

// "Hips", "LeftUpperArm", ... as written in controller assets.
[[nodiscard]] std::string_view HumanBoneName(HumanBone bone);
[[nodiscard]] std::optional<HumanBone> HumanBoneFromName(std::string_view name);

}  // namespace engine
