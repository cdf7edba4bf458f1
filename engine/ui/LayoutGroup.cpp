/*
 * Measures how much room a node asks for and places a group's children inside its rect. Measuring
 * can recurse: LayoutUtility::Sizes asks the groups on a node, and a horizontal or vertical group
 * that controls child sizes asks it about each child in turn. Placing starts at SetLayout, which
 * filters the children, works out positions and sizes per axis and writes them through
 * SetChildAlongAxis. Axis 0 is horizontal and axis 1 vertical, with positions running from the
 * left and top edges. Heights can depend on widths, so axis 0 has to be settled first.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/Node.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UiParts.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

namespace {

bool SameRect(const RectData& a, const RectData& b) {
    return a.anchorMin == b.anchorMin && a.anchorMax == b.anchorMax && a.pivot == b.pivot &&
           a.anchoredPosition == b.anchoredPosition && a.sizeDelta == b.sizeDelta;
}

// A disabled element counts as absent, so neither its hints nor its ignoreLayout apply.
const LayoutElement* EnabledElement(const Node& node) {
    const LayoutElement* element = UiParts::Of(node.Owner()).element;
    return element && element->Enabled() ? element : nullptr;
}

}  // namespace

// --- sizes ------------------------------------------------------------------------------------------------

LayoutSizes LayoutUtility::Sizes(const Node& node, int axis) {
    // Sources on one node combine by maximum, not by sum: groups preferring 40 and 60 give 60. The
    // negative flexible start stands for no request and becomes 0 on return.
    float min = 0.0f, preferred = 0.0f, flexible = -1.0f;
    const UiParts& parts = UiParts::Of(node.Owner());
    for (const LayoutGroup* group : parts.layoutGroups) {
        if (!group->Enabled()) continue;
        const LayoutSizes sizes = group->Sizes(node, axis);
        min = std::max(min, sizes.min);
        preferred = std::max(preferred, sizes.preferred);
        flexible = std::max(flexible, sizes.flexible);
    }
    for (Graphic* graphic : parts.graphics)
        if (graphic->Enabled()) preferred = std::max(preferred, graphic->PreferredSize()[axis]);
    // A layout element's hints win over what the content says.
    if (const LayoutElement* element = EnabledElement(node)) {
        const float elementMin = axis == 0 ? element->minWidth : element->minHeight;
        const float elementPreferred = axis == 0 ? element->preferredWidth : element->preferredHeight;
        const float elementFlexible = axis == 0 ? element->flexibleWidth : element->flexibleHeight;
        // A negative hint is unset and keeps the content's value, while zero is a real override.
        if (elementMin >= 0.0f) min = elementMin;
        if (elementPreferred >= 0.0f) preferred = elementPreferred;
        if (elementFlexible >= 0.0f) flexible = elementFlexible;
    }
    // The minimum wins over the preferred size: a minimum of 60 with a preferred 40 returns 60 for
    // both, so callers can interpolate upwards from one to the other.
    return {min, std::max(min, preferred), std::max(flexible, 0.0f)};
}

// --- LayoutGroup ------------------------------------------------------------------------------------------

std::vector<Node*> LayoutGroup::LayoutChildren(const Node& node) {
    std::vector<Node*> children;
    for (Node* child : node.Children()) {
        // Leaving out nodes without a rect is what lets the placing code dereference RectOrNull()
        // on each child.
        if (!child->HasRect() || !child->Owner().ActiveSelf()) continue;
        if (const LayoutElement* element = EnabledElement(*child); element && element->ignoreLayout) continue;
        children.push_back(child);
    }
    return children;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    // The value is read as an index into a 3x3 table, row by row: 5 gives 5 % 3 = 2, so 1.0
    // across, and 5 / 3 = 1, so 0.5 down.
    const int value = static_cast<int>(childAlignment);
    return axis == 0 ? static_cast<float>(value % 3) * 0.5f : static_cast<float>(value / 3) * 0.5f;
}

float LayoutGroup::StartOffset(const Rect& rect, int axis, float requiredSpaceWithoutPadding) const {
    const float required =
        requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.Horizontal() : padding.Vertical());
    // In a rect of 200 with padding 10 on both sides, content of 100 leaves a surplus of 80, and
    // centring starts it at 10 + 40 = 50. When the content is too large the surplus is negative,
    // and centred content sticks out on both sides.
    const float surplus = rect.Size()[axis] - required;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(Node& child, int axis, float pos, float size, float scaleFactor, bool setSize) {
    RectData next = *child.RectOrNull();
    // Anchored to the top-left corner of the group on this axis.
    next.anchorMin[axis] = next.anchorMax[axis] = axis == 0 ? 0.0f : 1.0f;
    // Without setSize the size argument is ignored, and the child's own size delta feeds the pivot
    // offset below.
    if (setSize)
        next.sizeDelta[axis] = size;
    else
        size = next.sizeDelta[axis];
    // Converts the distance of the child's near edge into the position of its pivot. The vertical
    // axis points up while pos counts down from the top, hence the minus signs: pos 10, size 40,
    // pivot 0.5 and scale 1 give 30 across but -30 down.
    next.anchoredPosition[axis] =
        axis == 0 ? pos + size * next.pivot[axis] * scaleFactor : -pos - size * (1.0f - next.pivot[axis]) * scaleFactor;
    // A child already in place is not written to, so repeating a layout with the same result
    // leaves its rect alone.
    if (!SameRect(next, *child.RectOrNull())) child.Rect() = next;
}

// --- horizontal and vertical ------------------------------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::ChildSizes(const Node& child, int axis, LayoutSizes& sizes) const {
    // A child whose size is not controlled reports its current size as both minimum and preferred,
    // so it neither shrinks nor grows in the totals.
    if (!ControlSize(axis)) {
        sizes.min = child.RectOrNull()->sizeDelta[axis];
        sizes.preferred = sizes.min;
        sizes.flexible = 0.0f;
    } else {
        sizes = LayoutUtility::Sizes(child, axis);
    }
    // Forced expansion gives even an inflexible child one share of the surplus.
    if (ForceExpand(axis)) sizes.flexible = std::max(sizes.flexible, 1.0f);
}

LayoutSizes HorizontalOrVerticalLayoutGroup::Sizes(const Node& node, int axis) const {
    return Totals(LayoutChildren(node), axis);
}

LayoutSizes HorizontalOrVerticalLayoutGroup::Totals(const std::vector<Node*>& children, int axis) const {
    const float pad = static_cast<float>(axis == 0 ? padding.Horizontal() : padding.Vertical());
    // False on the axis the children are stacked along, where sizes add up; true on the other,
    // where the largest child decides. A vertical group stacks on axis 1, a horizontal one on axis
    // 0.
    const bool alongOtherAxis = m_vertical ^ (axis == 1);
    LayoutSizes total{pad, pad, 0.0f};
    for (const Node* child : children) {
        LayoutSizes sizes;
        ChildSizes(*child, axis, sizes);
        const float scale = UseScale(axis) ? child->LocalScale()[axis] : 1.0f;
        if (alongOtherAxis) {
            total.min = std::max(sizes.min * scale + pad, total.min);
            total.preferred = std::max(sizes.preferred * scale + pad, total.preferred);
            total.flexible = std::max(sizes.flexible, total.flexible);
        } else {
            total.min += sizes.min * scale + spacing;
            total.preferred += sizes.preferred * scale + spacing;
            total.flexible += sizes.flexible;
        }
    }
    // The loop adds a gap after each child, so the last one is taken back: children of 50 and 30
    // with spacing 10 and padding 20 total 110. An empty group has no gap to remove and keeps its
    // bare padding.
    if (!alongOtherAxis && !children.empty()) {
        total.min -= spacing;
        total.preferred -= spacing;
    }
    total.preferred = std::max(total.min, total.preferred);
    return total;
}

void HorizontalOrVerticalLayoutGroup::SetLayout(Node& node, const Rect& rect) {
    const std::vector<Node*> children = LayoutChildren(node);
    // Widths are written before the second call measures heights, because a child such as a
    // flexible grid derives its row count from its width.
    SetChildrenAlongAxis(children, rect, 0);
    SetChildrenAlongAxis(children, rect, 1);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(const std::vector<Node*>& children, const Rect& rect,
                                                           int axis) {
    const float size = rect.Size()[axis];
    const bool control = ControlSize(axis);
    const float alignment = AlignmentOnAxis(axis);
    const bool alongOtherAxis = m_vertical ^ (axis == 1);
    // Across the stacking direction each child is fitted on its own. In a group 100 wide with
    // padding 10 on both sides, a controlled child preferring 50 stays at 50 and is aligned, while
    // a flexible one takes the inner 80.
    if (alongOtherAxis) {
        const float innerSize = size - static_cast<float>(axis == 0 ? padding.Horizontal() : padding.Vertical());
        for (Node* child : children) {
            LayoutSizes sizes;
            ChildSizes(*child, axis, sizes);
            const float scale = UseScale(axis) ? child->LocalScale()[axis] : 1.0f;
            const float required = std::clamp(innerSize, sizes.min, sizes.flexible > 0.0f ? size : sizes.preferred);
            const float start = StartOffset(rect, axis, required * scale);
            if (control) {
                SetChildAlongAxis(*child, axis, start, required, scale, true);
            } else {
                // An uncontrolled child keeps its size and is aligned within the room reserved for
                // it: 30 wide in an expanded 80 and centred, it moves in by 25.
                const float offsetInCell = (required - child->RectOrNull()->sizeDelta[axis]) * alignment;
                SetChildAlongAxis(*child, axis, start + offsetInCell, 0.0f, scale, false);
            }
        }
        return;
    }

    const LayoutSizes total = Totals(children, axis);
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float itemFlexibleMultiplier = 0.0f;
    const float surplus = size - total.preferred;
    // Room beyond the preferred total either shifts the whole row by the alignment or, if any
    // child is flexible, is shared out: size 200, preferred 140 and 3 flexible shares give 20 per
    // share.
    if (surplus > 0.0f) {
        if (total.flexible == 0.0f)
            pos = StartOffset(
                rect, axis,
                total.preferred - static_cast<float>(axis == 0 ? padding.Horizontal() : padding.Vertical()));
        else if (total.flexible > 0.0f)
            itemFlexibleMultiplier = surplus / total.flexible;
    }
    float minMaxLerp = 0.0f;
    // Between minimum and preferred the children grow in step: totals of 100 and 200 in a size of
    // 150 give 0.5, so a child of 40 to 80 gets 60. Below the minimum total they stay at their
    // minimum and overflow. Equal totals skip the division, and 0 is then right as both sizes
    // agree.
    if (total.min != total.preferred)
        minMaxLerp = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
    for (Node* child : children) {
        LayoutSizes sizes;
        ChildSizes(*child, axis, sizes);
        const float scale = UseScale(axis) ? child->LocalScale()[axis] : 1.0f;
        float childSize = sizes.min + (sizes.preferred - sizes.min) * minMaxLerp;
        childSize += sizes.flexible * itemFlexibleMultiplier;
        if (control) {
            SetChildAlongAxis(*child, axis, pos, childSize, scale, true);
        } else {
            const float offsetInCell = (childSize - child->RectOrNull()->sizeDelta[axis]) * alignment;
            SetChildAlongAxis(*child, axis, pos + offsetInCell, 0.0f, scale, false);
        }
        // Advances by the reserved cell, not by the child's own size, so an uncontrolled child
        // does not pull its neighbours closer.
        pos += childSize * scale + spacing;
    }
}

// --- grid -------------------------------------------------------------------------------------------------

LayoutSizes GridLayoutGroup::Sizes(const Node& node, int axis) const {
    const int count = static_cast<int>(LayoutChildren(node).size());
    if (axis == 0) {
        int minColumns = 1, preferredColumns = 1;
        if (constraint == Constraint::FixedColumnCount) {
            minColumns = preferredColumns = std::max(1, constraintCount);
        } else if (constraint == Constraint::FixedRowCount) {
            // Rounds up to whole columns: 7 children in 3 rows need 3. The small subtraction keeps
            // rounding noise in an exact division from adding a column.
            minColumns = preferredColumns = static_cast<int>(
                std::ceil(static_cast<float>(count) / static_cast<float>(std::max(1, constraintCount)) - 0.001f));
        } else {
            minColumns = 1;
            preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        }
        const float pad = static_cast<float>(padding.Horizontal());
        return {pad + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x,
                pad + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x, 0.0f};
    }
    int minRows = 1;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = static_cast<int>(
            std::ceil(static_cast<float>(count) / static_cast<float>(std::max(1, constraintCount)) - 0.001f));
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = std::max(1, constraintCount);
    } else {
        // Reads the node's current width, so the height is right only once the width has been set.
        // One spacing is added because the last column has no gap after it: width 320, cells of
        // 100 and spacing 10 fit 330 / 110 = 3 columns, so 10 children need 4 rows.
        const float width = RectLayout::LocalRect(node).width;
        const int cellCountX = std::max(
            1, static_cast<int>(std::floor((width - static_cast<float>(padding.Horizontal()) + spacing.x + 0.001f) /
                                           (cellSize.x + spacing.x))));
        minRows = static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(cellCountX)));
    }
    const float space =
        static_cast<float>(padding.Vertical()) + (cellSize.y + spacing.y) * static_cast<float>(minRows) - spacing.y;
    return {space, space, 0.0f};
}

void GridLayoutGroup::SetLayout(Node& node, const Rect& rect) {
    const std::vector<Node*> children = LayoutChildren(node);
    const int count = static_cast<int>(children.size());
    // The clamps below use the count as their upper bound and need it to be at least 1.
    if (count == 0) return;
    const float width = rect.width, height = rect.height;

    int cellCountX = 1, cellCountY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellCountX = std::max(1, constraintCount);
        if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
    } else if (constraint == Constraint::FixedRowCount) {
        cellCountY = std::max(1, constraintCount);
        if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
    } else {
        cellCountX = cellSize.x + spacing.x <= 0.0f
                         ? INT_MAX
                         : std::max(1, static_cast<int>(std::floor(
                                           (width - static_cast<float>(padding.Horizontal()) + spacing.x + 0.001f) /
                                           (cellSize.x + spacing.x))));
        cellCountY = cellSize.y + spacing.y <= 0.0f
                         ? INT_MAX
                         : std::max(1, static_cast<int>(std::floor(
                                           (height - static_cast<float>(padding.Vertical()) + spacing.y + 0.001f) /
                                           (cellSize.y + spacing.y))));
    }

    // The corner value splits into two flags: the remainder picks the right side, the quotient the
    // bottom.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int cellsPerMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        // Alignment works on the cells the children need, not on all that would fit: with room for
        // 5 columns and 3 children filling row by row, the block is 3 columns wide and is centred
        // as such.
        actualX = std::clamp(cellCountX, 1, count);
        actualY = std::clamp(cellCountY, 1, (count + cellsPerMainAxis - 1) / cellsPerMainAxis);
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, count);
        actualX = std::clamp(cellCountX, 1, (count + cellsPerMainAxis - 1) / cellsPerMainAxis);
    }
    const glm::vec2 required(static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
                             static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y);
    const glm::vec2 start(StartOffset(rect, 0, required.x), StartOffset(rect, 1, required.y));

    for (int i = 0; i < count; ++i) {
        int x, y;
        if (startAxis == Axis::Horizontal) {
            x = i % cellsPerMainAxis;
            y = i / cellsPerMainAxis;
        } else {
            x = i / cellsPerMainAxis;
            y = i % cellsPerMainAxis;
        }
        // Mirrors the index within the block, so with 3 columns the first child moves from column
        // 0 to column 2.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        Node& child = *children[static_cast<size_t>(i)];
        // Cells set the size outright, so a child's own minimum, preferred and flexible sizes play
        // no part in a grid, and its scale is taken as 1.
        SetChildAlongAxis(child, 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(x), cellSize.x, 1.0f, true);
        SetChildAlongAxis(child, 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(y), cellSize.y, 1.0f, true);
    }
}

}  // namespace engine
