#pragma once
// The dancers' common skeleton. Every figure has the same bones with the same rest offsets; a figure's height
// is the scale of the root bone, so every clip fits every figure exactly. Rest rotations are all identity, so a
// bone's local axes are the figure's axes in the rest pose: Y up, the figure facing +Z, her left at -X.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

namespace assetgen {

enum BoneId : int {
    kRoot,
    kPelvis,
    kSpine,
    kSpine1,
    kSpine2,
    kNeck,
    kHead,
    kHeadNub,
    kHairRoot,
    kLClavicle,
    kLUpperArm,
    kLForearm,
    kLHand,
    kRClavicle,
    kRUpperArm,
    kRForearm,
    kRHand,
    kLThigh,
    kLCalf,
    kLFoot,
    kLToe,
    kRThigh,
    kRCalf,
    kRFoot,
    kRToe,
    kBoneCount
};

struct Bone {
    std::string name;
    int parent = -1;
    glm::vec3 offset{0.0f};  // rest translation in the parent's space
};

// The arms hang this many degrees out from straight down in the rest pose.
inline constexpr float kArmRestAngle = 40.0f;

class Skeleton {
public:
    Skeleton();

    [[nodiscard]] const std::vector<Bone>& Bones() const { return m_bones; }
    [[nodiscard]] const Bone& operator[](int i) const { return m_bones[static_cast<size_t>(i)]; }
    [[nodiscard]] int Find(const std::string& name) const;
    // Rest position of a bone in the root's space (before the root's scale).
    [[nodiscard]] glm::vec3 Rest(int bone) const;
    // Unit direction an arm points in the rest pose (side: -1 left, +1 right).
    [[nodiscard]] static glm::vec3 ArmDirection(int side);

private:
    std::vector<Bone> m_bones;
};

// A pose: local rotations of every bone, the root's translation and the pelvis translation.
struct Pose {
    std::vector<glm::quat> rotation = std::vector<glm::quat>(kBoneCount, glm::quat(1, 0, 0, 0));
    glm::vec3 rootPosition{0.0f};
    glm::vec3 pelvisOffset{0.0f};  // added to the pelvis's rest offset
};

// World transforms (in the model's space, root scale 1) of every bone for a pose.
std::vector<glm::mat4> Solve(const Skeleton& skeleton, const Pose& pose);

// Turns the upper and lower bone of a limb so that the end reaches `goal` (or comes as close as the limb
// allows), the middle joint bending toward `hint`. Rotations are written into `pose`.
void SolveTwoBone(const Skeleton& skeleton, Pose& pose, int upper, int lower, int end, const glm::vec3& goal,
                  const glm::vec3& hint, float weight);

}  // namespace assetgen
