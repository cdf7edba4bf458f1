#pragma once
// The game's coordinate setters on scene nodes.
#include <glm/vec3.hpp>

namespace engine {
class Node;
}

class TransformExtensions {
public:
    static void Set_X(engine::Node& node, float x);
    static void Set_Y(engine::Node& node, float y);
    static void Set_Z(engine::Node& node, float z);
    static void SetLocal_X(engine::Node& node, float x);
    static void SetLocal_Y(engine::Node& node, float y);
    static void SetLocal_Z(engine::Node& node, float z);

    static void Add(engine::Node& node, const glm::vec3& offset);
    static void Add_X(engine::Node& node, float x);
    static void Add_Y(engine::Node& node, float y);
    static void Add_Z(engine::Node& node, float z);
    static void AddLocal(engine::Node& node, const glm::vec3& offset);
    static void AddLocal_X(engine::Node& node, float x);
    static void AddLocal_Y(engine::Node& node, float y);
    static void AddLocal_Z(engine::Node& node, float z);

    // Every direct child's object is destroyed at the end of the frame; a null target does nothing.
    static void RemoveAllChildren(engine::Node* target);
    // Local angles zero, local position zero, local scale one; a null target does nothing.
    static void SetZero(engine::Node* target);
};
