#pragma once
// Pose and hierarchy helpers on scene nodes.
#include "engine/core/Node.h"

namespace core {

class TransformUtil {
public:
    // How a node keeps its pose when it is re-parented or cloned under a parent.
    enum class StayOption {
        Local = 0,  // keep the local values; the world pose follows the new parent
        World = 1,  // keep the world pose
        Reset = 2,  // as Local, then local position zero, rotation identity, scale one
    };

    static void SetPosX(engine::Node& node, float x);
    static void SetPosY(engine::Node& node, float y);
    static void SetPosZ(engine::Node& node, float z);
    static void SetLocalPosX(engine::Node& node, float x);
    static void SetLocalPosY(engine::Node& node, float y);
    static void SetLocalPosZ(engine::Node& node, float z);

    static void AddPosX(engine::Node& node, float x);
    static void AddPosY(engine::Node& node, float y);
    static void AddPosZ(engine::Node& node, float z);
    static void AddLocalPosX(engine::Node& node, float x);
    static void AddLocalPosY(engine::Node& node, float y);
    static void AddLocalPosZ(engine::Node& node, float z);

    // Destroys every direct child's object at the end of the frame; until then they are still children.
    static void RemoveAllChildren(engine::Node& node);
    // Every descendant, depth first, but not the node itself.
    static void SetChildLayer(engine::Node& node, int layer);
    static void SetSelfAndChildLayer(engine::Node& node, int layer);

    static void SetParent(engine::Node& node, engine::Node* parent, StayOption stayOption = StayOption::Local);
    static void Reset(engine::Node& node);
};

}  // namespace core
