/*
 * Derives rects from anchors, pivots and sizes afresh on each call, by climbing the parent chain,
 * and writes the resulting pivot position back to the node. Queries take a node's local rect, map
 * its corners through a matrix to screen or canvas space, and hit tests solve that matrix
 * backwards. Most setters pass through Edit, which folds an outside move into anchoredPosition
 * before changing the rect; Apply then places the node and reports the placement to the
 * CanvasSystem, if there is one.
 */
#include "engine/ui/RectLayout.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/UiParts.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

std::array<glm::vec2, 4> Corners(const Rect& r) {
    return {glm::vec2{r.x, r.y}, glm::vec2{r.x, r.yMax()}, glm::vec2{r.xMax(), r.yMax()}, glm::vec2{r.xMax(), r.y}};
}

// Points carry w = 1 so the translation counts. The result is not divided by w, so m has to be
// affine.
std::array<glm::vec2, 4> Transform(const glm::mat4& m, const Rect& r) {
    std::array<glm::vec2, 4> out;
    const auto corners = Corners(r);
    for (size_t i = 0; i < 4; ++i) out[i] = glm::vec2(m * glm::vec4(corners[i], 0.0f, 1.0f));
    return out;
}

// The canvas's node space to its world, inverted; identity without a canvas.
glm::mat4 WorldToCanvasNode(const Canvas* canvas) {
    return canvas ? canvas->GetNode().WorldToLocal() : glm::mat4(1.0f);
}

}  // namespace

// In a 750 wide parent, anchors 0 to 1 with sizeDelta -40 give 710; with both anchors equal the
// span is zero and sizeDelta is the size itself.
glm::vec2 RectLayout::Size(const RectData& rect, const Rect& parentRect) {
    return parentRect.Size() * (rect.anchorMax - rect.anchorMin) + rect.sizeDelta;
}

Rect RectLayout::LocalRect(const RectData& rect, const Rect& parentRect) {
    const glm::vec2 size = Size(rect, parentRect);
    return Rect{-rect.pivot.x * size.x, -rect.pivot.y * size.y, size.x, size.y};
}

// With a parent from x = -375, 750 wide, anchors 0 to 1 and pivot 0.5, the reference is -375 + 750
// * 0.5 = 0.
glm::vec2 RectLayout::AnchorReference(const RectData& rect, const Rect& parentRect) {
    const glm::vec2 anchorMin = parentRect.Position() + rect.anchorMin * parentRect.Size();
    const glm::vec2 anchorMax = parentRect.Position() + rect.anchorMax * parentRect.Size();
    return anchorMin + (anchorMax - anchorMin) * rect.pivot;
}

Rect RectLayout::ParentRect(const Node& node) {
    const Node* parent = node.Parent();
    return parent ? LocalRect(*parent) : Rect{};
}

// Recurses through ParentRect until a node has no parent or no rect data. Below such a node the
// parent size is zero, so anchors add nothing and sizeDelta alone gives the size.
Rect RectLayout::LocalRect(const Node& node) {
    const RectData* rect = node.RectOrNull();
    return rect ? LocalRect(*rect, ParentRect(node)) : Rect{};
}

std::array<glm::vec3, 4> RectLayout::WorldCorners(const Node& node) {
    std::array<glm::vec3, 4> out;
    const auto corners = Corners(LocalRect(node));
    for (size_t i = 0; i < 4; ++i) out[i] = node.TransformPoint(glm::vec3(corners[i], 0.0f));
    return out;
}

// The walk goes on to the root and later finds overwrite earlier ones, so a nested canvas yields
// to an enabled one above it.
Canvas* RectLayout::RootCanvas(const Node& node) {
    Canvas* top = nullptr;
    for (const Node* n = &node; n; n = n->Parent())
        if (Canvas* canvas = UiParts::Of(n->Owner()).canvas; canvas && canvas->Enabled()) top = canvas;
    return top;
}

glm::mat4 RectLayout::NodeToScreen(const Node& node) {
    const Canvas* canvas = RootCanvas(node);
    if (!canvas) return node.LocalToWorld();
    // Read from right to left: node to world, world to the canvas node's space, then to pixels.
    return canvas->CanvasToScreen() * WorldToCanvasNode(canvas) * node.LocalToWorld();
}

glm::mat4 RectLayout::NodeToCanvas(const Node& node) {
    const Canvas* canvas = RootCanvas(node);
    if (!canvas) return node.LocalToWorld();
    // Moves the origin from the canvas's centre to its corner: on a 750 x 1334 canvas, (0, 0)
    // becomes (375, 667).
    const glm::vec2 half = canvas->Size() * 0.5f;
    return glm::translate(glm::mat4(1.0f), glm::vec3(half, 0.0f)) * WorldToCanvasNode(canvas) * node.LocalToWorld();
}

std::array<glm::vec2, 4> RectLayout::ScreenCorners(const Node& node) {
    return Transform(NodeToScreen(node), LocalRect(node));
}

std::array<glm::vec2, 4> RectLayout::CanvasCorners(const Node& node) {
    return Transform(NodeToCanvas(node), LocalRect(node));
}

Rect RectLayout::ScreenBounds(const Node& node) {
    const auto corners = ScreenCorners(node);
    glm::vec2 lo = corners[0], hi = corners[0];
    // Rotation or negative scale can make any corner the extreme one, so all four are compared.
    for (const glm::vec2& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectLayout::ScreenPointToLocal(const glm::mat4& m, glm::vec2 screen, glm::vec2& local) {
    // The node's z = 0 plane as it lands on the screen: an affine map of x and y.
    const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
    // Inverts the 2 x 2 part by its determinant. With scale 2 and translation (100, 50), screen
    // (300, 250) gives p = (200, 200), det = 4 and local (100, 100).
    const float det = a * d - b * c;
    // A NaN determinant would slip past the size comparison, hence the finite check. On failure
    // local is left unwritten.
    if (!std::isfinite(det) || std::abs(det) < 1e-12f) return false;
    const glm::vec2 p = screen - glm::vec2(m[3][0], m[3][1]);
    local = glm::vec2((d * p.x - b * p.y) / det, (a * p.y - c * p.x) / det);
    return true;
}

bool RectLayout::ScreenPointToLocal(const Node& node, glm::vec2 screen, glm::vec2& local) {
    return ScreenPointToLocal(NodeToScreen(node), screen, local);
}

bool RectLayout::ContainsScreenPoint(const glm::mat4& toScreen, const Rect& rect, glm::vec2 screen) {
    glm::vec2 local;
    // Empty rects are refused first, because the inclusive edge tests below would otherwise accept
    // a point lying exactly on them.
    if (rect.width <= 0.0f || rect.height <= 0.0f || !ScreenPointToLocal(toScreen, screen, local)) return false;
    return local.x >= rect.x && local.x <= rect.xMax() && local.y >= rect.y && local.y <= rect.yMax();
}

bool RectLayout::ContainsScreenPoint(const Node& node, glm::vec2 screen) {
    return ContainsScreenPoint(NodeToScreen(node), LocalRect(node), screen);
}

void RectLayout::Apply(Node& node) {
    // An enabled root canvas is placed by its own update, not by anchors in a parent.
    if (Canvas* canvas = UiParts::Of(node.Owner()).canvas; canvas && canvas->Enabled() && canvas->IsRootCanvas()) {
        canvas->UpdateRoot();
        return;
    }
    const RectData* rect = node.RectOrNull();
    if (!rect) return;
    const glm::vec2 reference = AnchorReference(*rect, ParentRect(node));
    const glm::vec2 placed = reference + rect->anchoredPosition;
    const glm::vec3 local = node.LocalPosition();
    if (placed.x != local.x || placed.y != local.y) node.SetLocalPosition({placed, local.z});
    if (CanvasSystem* system = CanvasSystem::Get()) system->NoteWritten(node, placed, reference);
}

namespace {

// A setter: first keep any move made to the node since the last layout, then change the rect, then place it.
template <typename Change>
void Edit(Node& node, Change change) {
    if (node.HasRect()) {
        const RectData& rect = *node.RectOrNull();
        // The reference must come from the old rect: new anchors or a new parent-relative pivot
        // would shift it and distort the recovered position.
        const glm::vec2 reference = RectLayout::AnchorReference(rect, RectLayout::ParentRect(node));
        const glm::vec2 local(node.LocalPosition());
        // Without an engine there is no record of where the layout put the node: the position stands as is.
        if (local != reference + rect.anchoredPosition) {
            CanvasSystem* system = CanvasSystem::Get();
            // A mismatch can also mean that anchoredPosition was changed and not yet applied, so
            // the system decides whether the node moved. With reference 100 and local 150, a moved
            // node gets 50.
            if (!system || system->MovedSinceLayout(node)) node.Rect().anchoredPosition = local - reference;
        }
    }
    change(node.Rect());
    RectLayout::Apply(node);
}

}  // namespace

// Skips Edit's folding, since the new position replaces whatever an outside move would have left
// there.
void RectLayout::SetAnchoredPosition(Node& node, glm::vec2 position) {
    if (!node.HasRect()) node.Rect();
    node.Rect().anchoredPosition = position;
    Apply(node);
}

void RectLayout::SetSizeDelta(Node& node, glm::vec2 sizeDelta) {
    Edit(node, [&](RectData& rect) { rect.sizeDelta = sizeDelta; });
}

// Both anchors change before the single placement. sizeDelta is kept, so going from 0.5/0.5 to 0/1
// in a 750 wide parent turns a 200 wide node into a 950 wide one.
void RectLayout::SetAnchors(Node& node, glm::vec2 anchorMin, glm::vec2 anchorMax) {
    Edit(node, [&](RectData& rect) {
        rect.anchorMin = anchorMin;
        rect.anchorMax = anchorMax;
    });
}

// anchoredPosition is kept, so the rect shifts: 200 wide on point anchors, a pivot from 0.5 to 0
// moves it 100 to the right.
void RectLayout::SetPivot(Node& node, glm::vec2 pivot) {
    Edit(node, [&](RectData& rect) { rect.pivot = pivot; });
}

void RectLayout::SetSizeWithCurrentAnchors(Node& node, int axis, float size) {
    if (axis != 0 && axis != 1) return;
    const Rect parent = ParentRect(node);
    Edit(node, [&](RectData& rect) {
        // Solves Size for sizeDelta: 300 wanted in a 750 wide parent with anchors 0 to 1 gives 300
        // - 750 = -450.
        rect.sizeDelta[axis] = size - parent.Size()[axis] * (rect.anchorMax[axis] - rect.anchorMin[axis]);
    });
}

}  // namespace engine
