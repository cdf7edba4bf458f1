/*
 * Builds the fixed bone table, turns a pose into world matrices, and bends a two-bone limb to a
 * goal by rewriting two local rotations in that pose. The table, the BoneId enum and the rotation
 * list of a Pose share one index, so they must change together. The limb solver runs the forward
 * pass, works out where the middle joint belongs, turns the upper bone, runs the forward pass
 * again and then turns the lower bone.
 */
#include "Skeleton.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace assetgen {

// Rows must stay in BoneId order, since parents and poses refer to bones by index, and each parent
// must come before its children. Summing the Y offsets from pelvis to head nub gives 0.89 + 0.07 +
// 0.11 + 0.11 + 0.13 + 0.075 + 0.245 = 1.63.
Skeleton::Skeleton() {
    const glm::vec3 armL = ArmDirection(-1), armR = ArmDirection(+1);
    // Lengths in metres for a figure of about 1.63 m at root scale 1: long legs, a slightly large head.
    m_bones = {
        {"Bip001", -1, {0, 0, 0}},
        {"Bip001 Pelvis", kRoot, {0, 0.89f, 0}},
        {"Bip001 Spine", kPelvis, {0, 0.07f, 0}},
        {"Bip001 Spine1", kSpine, {0, 0.11f, 0}},
        {"Bip001 Spine2", kSpine1, {0, 0.11f, 0}},
        {"Bip001 Neck", kSpine2, {0, 0.13f, 0.0f}},
        {"Bip001 Head", kNeck, {0, 0.075f, 0.005f}},
        {"Bip001 HeadNub", kHead, {0, 0.245f, 0}},
        {"Bip001 HairRoot", kHead, {0, 0.17f, -0.09f}},
        {"Bip001 L Clavicle", kSpine2, {-0.025f, 0.095f, 0}},
        {"Bip001 L UpperArm", kLClavicle, {-0.135f, -0.01f, 0}},
        {"Bip001 L Forearm", kLUpperArm, armL * 0.26f},
        {"Bip001 L Hand", kLForearm, armL * 0.235f},
        {"Bip001 R Clavicle", kSpine2, {0.025f, 0.095f, 0}},
        {"Bip001 R UpperArm", kRClavicle, {0.135f, -0.01f, 0}},
        {"Bip001 R Forearm", kRUpperArm, armR * 0.26f},
        {"Bip001 R Hand", kRForearm, armR * 0.235f},
        {"Bip001 L Thigh", kPelvis, {-0.085f, -0.05f, 0}},
        {"Bip001 L Calf", kLThigh, {0, -0.395f, 0.005f}},
        {"Bip001 L Foot", kLCalf, {0, -0.38f, -0.01f}},
        {"Bip001 L Toe0", kLFoot, {0, -0.045f, 0.10f}},
        {"Bip001 R Thigh", kPelvis, {0.085f, -0.05f, 0}},
        {"Bip001 R Calf", kRThigh, {0, -0.395f, 0.005f}},
        {"Bip001 R Foot", kRCalf, {0, -0.38f, -0.01f}},
        {"Bip001 R Toe0", kRFoot, {0, -0.045f, 0.10f}},
    };
}

// Accepts the full name or the name without its prefix, so "L Hand" and "Bip001 L Hand" give the
// same index. Check for -1 before indexing with the result.
int Skeleton::Find(const std::string& name) const {
    for (size_t i = 0; i < m_bones.size(); ++i)
        if (m_bones[i].name == name || m_bones[i].name == "Bip001 " + name) return static_cast<int>(i);
    return -1;
}

glm::vec3 Skeleton::Rest(int bone) const {
    glm::vec3 p(0.0f);
    // Adding offsets without rotating them is right only because rest rotations are identity.
    for (int b = bone; b >= 0; b = m_bones[static_cast<size_t>(b)].parent) p += m_bones[static_cast<size_t>(b)].offset;
    return p;
}

glm::vec3 Skeleton::ArmDirection(int side) {
    const float a = glm::radians(kArmRestAngle);
    // At 40 degrees the right arm points along about (0.643, -0.766, 0); side only flips X.
    return {static_cast<float>(side) * std::sin(a), -std::cos(a), 0.0f};
}

std::vector<glm::mat4> Solve(const Skeleton& skeleton, const Pose& pose) {
    std::vector<glm::mat4> world(kBoneCount);
    // A single pass is enough because a parent's matrix is finished before its children read it.
    for (int b = 0; b < kBoneCount; ++b) {
        const Bone& bone = skeleton[b];
        glm::vec3 t = bone.offset;
        // The root's table offset is replaced, while the pelvis keeps its 0.89 rest height and
        // adds the pose's shift to it.
        if (b == kRoot) t = pose.rootPosition;
        if (b == kPelvis) t += pose.pelvisOffset;
        const glm::mat4 local =
            glm::translate(glm::mat4(1.0f), t) * glm::mat4_cast(pose.rotation[static_cast<size_t>(b)]);
        world[static_cast<size_t>(b)] = bone.parent < 0 ? local : world[static_cast<size_t>(bone.parent)] * local;
    }
    return world;
}

namespace {

glm::vec3 PositionOf(const glm::mat4& m) {
    return glm::vec3(m[3]);
}
glm::quat RotationOf(const glm::mat4& m) {
    // The upper 3x3 holds pure rotation, as Solve composes only translations and rotations.
    return glm::normalize(glm::quat_cast(glm::mat3(m)));
}

// Turns `bone` (in world terms) by the shortest rotation taking `from` to `to`.
void TurnBone(const Skeleton& skeleton, Pose& pose, const std::vector<glm::mat4>& world, int bone,
              const glm::vec3& from, const glm::vec3& to) {
    const float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-6f || lt < 1e-6f) return;
    // glm::rotation expects unit vectors, hence the divisions and the early return for lengths
    // near zero.
    const glm::quat delta = glm::rotation(from / lf, to / lt);
    const int parent = skeleton[bone].parent;
    const glm::quat parentWorld = parent >= 0 ? RotationOf(world[static_cast<size_t>(parent)]) : glm::quat(1, 0, 0, 0);
    const glm::quat boneWorld = RotationOf(world[static_cast<size_t>(bone)]);
    // The turn is applied in world space and then brought back into the parent's frame, so `world`
    // must have been solved from the current pose.
    pose.rotation[static_cast<size_t>(bone)] = glm::normalize(glm::inverse(parentWorld) * delta * boneWorld);
}

}  // namespace

void SolveTwoBone(const Skeleton& skeleton, Pose& pose, int upper, int lower, int end, const glm::vec3& goal,
                  const glm::vec3& hint, float weight) {
    if (weight <= 0.0f) return;
    // The starting rotations are kept for the blend at the end, because both are overwritten
    // before it.
    const glm::quat keepUpper = pose.rotation[static_cast<size_t>(upper)];
    const glm::quat keepLower = pose.rotation[static_cast<size_t>(lower)];
    std::vector<glm::mat4> world = Solve(skeleton, pose);
    const glm::vec3 a = PositionOf(world[static_cast<size_t>(upper)]);
    const glm::vec3 b = PositionOf(world[static_cast<size_t>(lower)]);
    const glm::vec3 c = PositionOf(world[static_cast<size_t>(end)]);
    const float l1 = glm::length(b - a), l2 = glm::length(c - b);
    glm::vec3 toGoal = goal - a;
    float d = glm::length(toGoal);
    if (d < 1e-5f) return;
    const glm::vec3 u = toGoal / d;
    // Keeps the three sides a real triangle. With arm lengths 0.26 and 0.235, a goal 0.6 away is
    // pulled in to 0.494 along the same line.
    d = std::clamp(d, std::abs(l1 - l2) + 1e-3f, l1 + l2 - 1e-3f);
    glm::vec3 h = hint - a;
    // Only the part of the hint at right angles to the goal line matters; it picks the side the
    // joint bends to.
    h -= u * glm::dot(h, u);
    if (glm::length(h) < 1e-5f) h = glm::cross(u, glm::vec3(1, 0, 0));
    h = glm::normalize(h);
    // Law of cosines for the angle at the upper joint. With lengths 0.26 and 0.235 and d = 0.35,
    // cosA is about 0.741, which puts the middle joint 0.193 along the goal line and 0.175 out
    // toward the hint.
    const float cosA = std::clamp((l1 * l1 + d * d - l2 * l2) / (2.0f * l1 * d), -1.0f, 1.0f);
    const glm::vec3 elbow = a + u * (l1 * cosA) + h * (l1 * std::sqrt(1.0f - cosA * cosA));

    TurnBone(skeleton, pose, world, upper, b - a, elbow - a);
    // Turning the upper bone carried the lower joint and the end with it, so the second turn needs
    // fresh matrices.
    world = Solve(skeleton, pose);
    const glm::vec3 b2 = PositionOf(world[static_cast<size_t>(lower)]);
    const glm::vec3 c2 = PositionOf(world[static_cast<size_t>(end)]);
    // Aims at the clamped point, not the raw goal. The end bone keeps its local rotation and so
    // swings along with the lower bone.
    TurnBone(skeleton, pose, world, lower, c2 - b2, (a + u * d) - b2);

    // The blend is between joint rotations, so at half weight the end need not lie halfway to the
    // goal.
    if (weight < 1.0f) {
        pose.rotation[static_cast<size_t>(upper)] =
            glm::slerp(keepUpper, pose.rotation[static_cast<size_t>(upper)], weight);
        pose.rotation[static_cast<size_t>(lower)] =
            glm::slerp(keepLower, pose.rotation[static_cast<size_t>(lower)], weight);
    }
}

}  // namespace assetgen
