/*
 * Sets, shifts and resets node positions. Single-axis calls go straight to core::TransformUtil,
 * while the whole-vector Add and AddLocal read the position, add the offset and write it back.
 * Names with Local work relative to the parent, the others in world space.
 */
#include "game/tools/TransformExtensions.h"

#include "core/TransformUtil.h"
#include "engine/core/Node.h"

void TransformExtensions::Set_X(engine::Node& node, float x) {
    core::TransformUtil::SetPosX(node, x);
}
void TransformExtensions::Set_Y(engine::Node& node, float y) {
    core::TransformUtil::SetPosY(node, y);
}
void TransformExtensions::Set_Z(engine::Node& node, float z) {
    core::TransformUtil::SetPosZ(node, z);
}
void TransformExtensions::SetLocal_X(engine::Node& node, float x) {
    core::TransformUtil::SetLocalPosX(node, x);
}
void TransformExtensions::SetLocal_Y(engine::Node& node, float y) {
    core::TransformUtil::SetLocalPosY(node, y);
}
void TransformExtensions::SetLocal_Z(engine::Node& node, float z) {
    core::TransformUtil::SetLocalPosZ(node, z);
}

// The offset runs along the world axes, whatever the parent's rotation or scale.
void TransformExtensions::Add(engine::Node& node, const glm::vec3& offset) {
    node.SetPosition(node.Position() + offset);
}
void TransformExtensions::Add_X(engine::Node& node, float x) {
    core::TransformUtil::AddPosX(node, x);
}
void TransformExtensions::Add_Y(engine::Node& node, float y) {
    core::TransformUtil::AddPosY(node, y);
}
void TransformExtensions::Add_Z(engine::Node& node, float z) {
    core::TransformUtil::AddPosZ(node, z);
}
// Adds in the parent's space: local (1, 2, 3) with offset (0, 5, 0) becomes (1, 7, 3).
void TransformExtensions::AddLocal(engine::Node& node, const glm::vec3& offset) {
    node.SetLocalPosition(node.LocalPosition() + offset);
}
void TransformExtensions::AddLocal_X(engine::Node& node, float x) {
    core::TransformUtil::AddLocalPosX(node, x);
}
void TransformExtensions::AddLocal_Y(engine::Node& node, float y) {
    core::TransformUtil::AddLocalPosY(node, y);
}
void TransformExtensions::AddLocal_Z(engine::Node& node, float z) {
    core::TransformUtil::AddLocalPosZ(node, z);
}

// Takes a pointer, unlike the setters above, and checks it before the helper needs a reference.
void TransformExtensions::RemoveAllChildren(engine::Node* target) {
    if (target) core::TransformUtil::RemoveAllChildren(*target);
}

void TransformExtensions::SetZero(engine::Node* target) {
    if (target) core::TransformUtil::Reset(*target);
}
