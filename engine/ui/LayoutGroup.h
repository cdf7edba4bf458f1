#pragma once
// Automatic layout: groups that place their active children in sibling order (creation order unless someone
// reordered them), a fitter that sizes a node to its content, and per-child size hints.
//
// Every canvas layout pass runs them, so a group follows added, removed, activated and deactivated children
// (a destroyed child leaves at the end of the frame, like every destroy, and the next pass closes the gap).
// Children are placed from the top-left corner of the group's rect inside its padding: the group sets their
// anchors to the top-left corner and writes their anchoredPosition (and their size when it controls it).
// Sizes follow the usual rules: min, preferred and flexible sizes per child (LayoutElement overrides; an
// image or a text offers its natural size; a group offers what its children need).
#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/ui/Text.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

class Node;

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    [[nodiscard]] int Horizontal() const { return left + right; }
    [[nodiscard]] int Vertical() const { return top + bottom; }
};

// Size hints of one child; a negative value leaves that hint to the child's graphic or group.
class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1.0f;
    float minHeight = -1.0f;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    float flexibleWidth = -1.0f;
    float flexibleHeight = -1.0f;
};

struct LayoutSizes {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Places the children in the rect of the group's node (the layout pass calls it).
    virtual void SetLayout(Node& node, const Rect& rect) = 0;
    // What the group needs along an axis (0 = x, 1 = y).
    [[nodiscard]] virtual LayoutSizes Sizes(const Node& node, int axis) const = 0;

    // The active children that take part in layout, in sibling order.
    [[nodiscard]] static std::vector<Node*> LayoutChildren(const Node& node);

protected:
    [[nodiscard]] float AlignmentOnAxis(int axis) const;
    // Where content of that size starts inside the padding, given the alignment.
    [[nodiscard]] float StartOffset(const Rect& rect, int axis, float requiredSpaceWithoutPadding) const;
    // Anchors the child to the top-left corner on that axis and places it `pos` from the top-left edge.
    static void SetChildAlongAxis(Node& child, int axis, float pos, float size, float scaleFactor, bool setSize);
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;
    // Spread extra space over the children (as flexible space).
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;
    // The group sets the children's sizes (else it only places them and they keep their own).
    bool childControlWidth = false;
    bool childControlHeight = false;
    // Use the children's scale when placing them.
    bool childScaleWidth = false;
    bool childScaleHeight = false;

    void SetLayout(Node& node, const Rect& rect) override;
    [[nodiscard]] LayoutSizes Sizes(const Node& node, int axis) const override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool isVertical) : m_vertical(isVertical) {}

private:
    void ChildSizes(const Node& child, int axis, LayoutSizes& sizes) const;
    [[nodiscard]] LayoutSizes Totals(const std::vector<Node*>& children, int axis) const;
    [[nodiscard]] bool ControlSize(int axis) const { return axis == 0 ? childControlWidth : childControlHeight; }
    [[nodiscard]] bool ForceExpand(int axis) const {
        return axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    }
    [[nodiscard]] bool UseScale(int axis) const { return axis == 0 ? childScaleWidth : childScaleHeight; }
    void SetChildrenAlongAxis(const std::vector<Node*>& children, const Rect& rect, int axis);

    bool m_vertical;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    Corner startCorner = Corner::UpperLeft;
    // Horizontal fills rows first.
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void SetLayout(Node& node, const Rect& rect) override;
    [[nodiscard]] LayoutSizes Sizes(const Node& node, int axis) const override;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

// Sizes its node to the node's content (a scroll list's content to its entries), along each axis asked for.
class ContentSizeFitter : public Component {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

// Layout sizes of a node along an axis, from its LayoutElement, layout group and graphics.
struct LayoutUtility {
    [[nodiscard]] static LayoutSizes Sizes(const Node& node, int axis);
    [[nodiscard]] static float MinSize(const Node& node, int axis) { return Sizes(node, axis).min; }
    [[nodiscard]] static float PreferredSize(const Node& node, int axis) { return Sizes(node, axis).preferred; }
    [[nodiscard]] static float FlexibleSize(const Node& node, int axis) { return Sizes(node, axis).flexible; }
};

}  // namespace engine
