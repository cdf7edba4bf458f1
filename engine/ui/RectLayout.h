#pragma once
// Rect math of UI nodes: where a node's rect lies in its parent's, and where its corners land on the screen.
//
// A node's rect (in its own space, around its pivot) comes from its RectData and its parent's rect:
//     size           = parentSize * (anchorMax - anchorMin) + sizeDelta
//     pivot position = lerp(parent anchor min point, parent anchor max point, pivot) + anchoredPosition
// The pivot position is the node's local position (x, y); z is left alone. Both views are kept in step: the
// canvas layout writes the local position from anchoredPosition, and when something else moved the node
// (a tween, game code setting its local position) it folds that move back into anchoredPosition first.
//
// Spaces: "local" is the node's own space; "canvas" is the canvas's reference units with (0, 0) at its
// bottom-left corner (a 750 x 1334 reference canvas on a taller phone is 750 wide and a little taller);
// "screen" is pixels from the bottom-left corner of the screen, y up, like engine::Input.
// Corners come in the order bottom-left, top-left, top-right, bottom-right.
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"

#include <glm/glm.hpp>

#include <array>

namespace engine {

class Canvas;

class RectLayout {
public:
    // The node's rect in its own space ((x, y) is the bottom-left corner relative to the pivot). A node without
    // rect data is an empty rect at its origin.
    [[nodiscard]] static Rect LocalRect(const Node& node);
    // The same for rect data placed in a parent rect (in the parent's space).
    [[nodiscard]] static Rect LocalRect(const RectData& rect, const Rect& parentRect);
    [[nodiscard]] static glm::vec2 Size(const RectData& rect, const Rect& parentRect);
    // Where the pivot sits in the parent's space when anchoredPosition is zero.
    [[nodiscard]] static glm::vec2 AnchorReference(const RectData& rect, const Rect& parentRect);
    // The rect of the node's parent, or an empty rect when there is none (or it has no rect data).
    [[nodiscard]] static Rect ParentRect(const Node& node);

    // Corners in world space, through the node's pose (scale and rotation included).
    [[nodiscard]] static std::array<glm::vec3, 4> WorldCorners(const Node& node);
    // Corners in screen pixels; outside a canvas, world x and y are taken as pixels.
    [[nodiscard]] static std::array<glm::vec2, 4> ScreenCorners(const Node& node);
    // Corners in the units of the node's root canvas, from its bottom-left corner.
    [[nodiscard]] static std::array<glm::vec2, 4> CanvasCorners(const Node& node);
    // The axis-aligned box around the screen corners.
    [[nodiscard]] static Rect ScreenBounds(const Node& node);

    // Node space to screen pixels (z of the result is meaningless).
    [[nodiscard]] static glm::mat4 NodeToScreen(const Node& node);
    // Node space to canvas units (from the canvas's bottom-left corner).
    [[nodiscard]] static glm::mat4 NodeToCanvas(const Node& node);
    // A screen point in the node's own space; false when the node is flattened to nothing (scale 0).
    [[nodiscard]] static bool ScreenPointToLocal(const Node& node, glm::vec2 screen, glm::vec2& local);
    [[nodiscard]] static bool ContainsScreenPoint(const Node& node, glm::vec2 screen);
    // The same for a rect and its node-to-screen matrix already at hand.
    [[nodiscard]] static bool ScreenPointToLocal(const glm::mat4& toScreen, glm::vec2 screen, glm::vec2& local);
    [[nodiscard]] static bool ContainsScreenPoint(const glm::mat4& toScreen, const Rect& rect, glm::vec2 screen);

    // The topmost enabled Canvas above the node (itself included), or nullptr.
    [[nodiscard]] static Canvas* RootCanvas(const Node& node);

    // Setters that also move the node at once (the next layout pass would, too).
    static void SetAnchoredPosition(Node& node, glm::vec2 position);
    static void SetSizeDelta(Node& node, glm::vec2 sizeDelta);
    static void SetAnchors(Node& node, glm::vec2 anchorMin, glm::vec2 anchorMax);
    static void SetPivot(Node& node, glm::vec2 pivot);
    // Size along an axis (0 = x, 1 = y) in units, whatever the anchors span.
    static void SetSizeWithCurrentAnchors(Node& node, int axis, float size);
    // Writes the node's local position from its rect data now.
    static void Apply(Node& node);
};

}  // namespace engine
