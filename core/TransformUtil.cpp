/*
 * Moves, re-parents, relayers and empties scene nodes. The axis setters and adders go through two
 * shared helpers, one for world and one for local space, which read the whole position, replace
 * one component and write it back. Layer changes recurse down the tree, child removal hands each
 * direct child's object to the engine, and re-parenting can end in a pose reset.
 */
#include "core/TransformUtil.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <vector>

namespace core {

namespace {

// The axis indexes the vector: 0 is x, 1 is y, 2 is z. The other two components go back exactly as
// they were read.
void SetWorldAxis(engine::Node& node, int axis, float value) {
    glm::vec3 p = node.Position();
    p[axis] = value;
    node.SetPosition(p);
}

void SetLocalAxis(engine::Node& node, int axis, float value) {
    glm::vec3 p = node.LocalPosition();
    p[axis] = value;
    node.SetLocalPosition(p);
}

}  // namespace

void TransformUtil::SetPosX(engine::Node& node, float x) {
    SetWorldAxis(node, 0, x);
}
void TransformUtil::SetPosY(engine::Node& node, float y) {
    SetWorldAxis(node, 1, y);
}
void TransformUtil::SetPosZ(engine::Node& node, float z) {
    SetWorldAxis(node, 2, z);
}
void TransformUtil::SetLocalPosX(engine::Node& node, float x) {
    SetLocalAxis(node, 0, x);
}
void TransformUtil::SetLocalPosY(engine::Node& node, float y) {
    SetLocalAxis(node, 1, y);
}
void TransformUtil::SetLocalPosZ(engine::Node& node, float z) {
    SetLocalAxis(node, 2, z);
}

// At world x 3, adding 2 writes 5. The offset runs along the world axis, however the parent is
// turned; the local variants below use the parent's axes.
void TransformUtil::AddPosX(engine::Node& node, float x) {
    SetWorldAxis(node, 0, node.Position().x + x);
}
void TransformUtil::AddPosY(engine::Node& node, float y) {
    SetWorldAxis(node, 1, node.Position().y + y);
}
void TransformUtil::AddPosZ(engine::Node& node, float z) {
    SetWorldAxis(node, 2, node.Position().z + z);
}
void TransformUtil::AddLocalPosX(engine::Node& node, float x) {
    SetLocalAxis(node, 0, node.LocalPosition().x + x);
}
void TransformUtil::AddLocalPosY(engine::Node& node, float y) {
    SetLocalAxis(node, 1, node.LocalPosition().y + y);
}
void TransformUtil::AddLocalPosZ(engine::Node& node, float z) {
    SetLocalAxis(node, 2, node.LocalPosition().z + z);
}

void TransformUtil::RemoveAllChildren(engine::Node& node) {
    // Destroy is deferred, so the child list does not change under the loop; copy it anyway for safety.
    const std::vector<engine::Node*> children = node.Children().ToVector();
    for (engine::Node* child : children) engine::Destroy(&child->Owner());
}

void TransformUtil::SetChildLayer(engine::Node& node, int layer) {
    for (engine::Node* child : node.Children()) {
        child->Owner().SetLayer(layer);
        SetChildLayer(*child, layer);
    }
}

void TransformUtil::SetSelfAndChildLayer(engine::Node& node, int layer) {
    node.Owner().SetLayer(layer);
    SetChildLayer(node, layer);
}

void TransformUtil::SetParent(engine::Node& node, engine::Node* parent, StayOption stayOption) {
    // Local and Reset both pass false. Reset then overwrites the local values, which must come
    // after the new parent is set.
    node.SetParent(parent, stayOption == StayOption::World);
    if (stayOption == StayOption::Reset) Reset(node);
}

void TransformUtil::Reset(engine::Node& node) {
    node.SetLocalPosition(glm::vec3(0.0f));
    // glm::quat takes w first, so this is the identity rotation.
    node.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    node.SetLocalScale(glm::vec3(1.0f));
}

}  // namespace core
