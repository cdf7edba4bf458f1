/*
 * Converts between bone roles and their names in assets through one table, indexed by the enum
 * value.
 */
#include "engine/anim/Humanoid.h"

#include <array>

namespace engine {

namespace {
// The order must match HumanBone; a missing entry would compile and leave an empty name at the
// end.
constexpr std::array<std::string_view, static_cast<size_t>(HumanBone::Count)> kNames{
    "Hips",          "Spine",         "Chest",        "UpperChest",   "Neck",          "Head",
    "LeftShoulder",  "LeftUpperArm",  "LeftLowerArm", "LeftHand",     "RightShoulder", "RightUpperArm",
    "RightLowerArm", "RightHand",     "LeftUpperLeg", "LeftLowerLeg", "LeftFoot",      "LeftToes",
    "RightUpperLeg", "RightLowerLeg", "RightFoot",    "RightToes"};
}

std::string_view HumanBoneName(HumanBone bone) {
    const auto i = static_cast<size_t>(bone);
    return i < kNames.size() ? kNames[i] : std::string_view();
}

// The match is exact and case-sensitive, so "hips" gives nullopt.
std::optional<HumanBone> HumanBoneFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<HumanBone>(i);
    return std::nullopt;
}

}  // namespace engine
