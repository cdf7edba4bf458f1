#pragma once
// Settings for a whole UI subtree: an alpha that multiplies everything below, whether anything below takes
// pointer hits, and whether the buttons below can be used. Nested groups multiply (alpha) and combine (the
// flags) unless a group ignores its parent groups.
#include "engine/core/Component.h"

namespace engine {

class Node;

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    // false: nothing below is hit by pointers; hits go to what lies underneath.
    bool blocksRaycasts = true;
    // false: the selectables below act as not interactable.
    bool interactable = true;
    // Start afresh here: parent groups do not count for this subtree.
    bool ignoreParentGroups = false;

    [[nodiscard]] float Alpha() const { return alpha; }
    void SetAlpha(float value) { alpha = value; }

    // What the enabled groups on the node and above it say for that node.
    [[nodiscard]] static float GroupAlpha(const Node& node);
    [[nodiscard]] static bool BlocksRaycasts(const Node& node);
    [[nodiscard]] static bool Interactable(const Node& node);
};

}  // namespace engine
