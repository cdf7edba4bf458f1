#pragma once
// The canvases of the engine: their layout passes, the order they are drawn in, and what they draw.
//
// A layout pass runs at the start of FramePhase::UIEvents (before pointers are hit-tested) and again in
// FramePhase::Physics (after OnLateUpdate, so the frame's changes are placed before the renderer draws); the
// renderer may call UpdateLayout() itself before drawing, which costs little when nothing changed.
// One pass walks every enabled root canvas top-down: the canvas follows the screen, content fitters size their
// nodes, layout groups place their children, every rect node's local position follows its anchors, and
// selectables refresh their tint. It passes over every subtree in which nothing changed since the last pass
// (Node::LayoutChanged) and which holds no fitter, layout group or selectable: those are looked at every pass, as
// what they depend on (content sizes, their own fields, pointers) marks nothing.
#include "engine/core/Engine.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiDrawList.h"

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace engine {

class Canvas;
class Graphic;
class Node;
struct UiParts;

// What the canvas groups and masks above a graphic say about it.
struct GraphicState {
    float alpha = 1.0f;          // product of the group alphas
    bool blocksRaycasts = true;  // no group above switched pointer hits off
    std::optional<Rect> clip;    // screen-pixel box of the masks above, intersected
    int depth = 0;               // draw order within the canvas
    glm::mat4 toScreen{1.0f};    // the graphic's node space to screen pixels
    Rect rect;                   // the graphic's rect in its node space
};

class CanvasSystem : public Subsystem {
public:
    explicit CanvasSystem(Engine& engine);
    ~CanvasSystem() override;
    void Tick(FramePhase phase) override;

    // The current engine's, created on first use; nullptr without an engine.
    [[nodiscard]] static CanvasSystem* Get();

    // Lays out every enabled root canvas now.
    void UpdateLayout();
    [[nodiscard]] int LayoutPassCount() const { return m_passes; }

    // Enabled root canvases, back to front: camera canvases first (by camera depth, then sort order), then
    // overlays by sort order; equal ones in the order they were enabled. Pointer hits go front to back.
    [[nodiscard]] std::vector<Canvas*> CanvasesInDrawOrder() const;

    // Every active, enabled graphic of the canvas in draw order (parents before children, siblings in order).
    void ForEachGraphic(const Canvas& canvas, const std::function<void(Graphic&, const GraphicState&)>& fn) const;

    // The canvas's quads for this frame (the list is cleared first).
    void BuildDrawList(const Canvas& canvas, UiDrawList& out) const;

    // Bookkeeping of the rect layout (RectLayout and the canvases use it).
    void RegisterCanvas(Canvas& canvas);
    void UnregisterCanvas(Canvas& canvas);
    // The node was placed at `written` (its local x, y) with the anchor reference `reference`.
    void NoteWritten(const Node& node, glm::vec2 written, glm::vec2 reference);
    // Something other than the layout moved the node since the layout last placed it (a node the layout has
    // not placed yet counts as moved when it is away from its parent's origin).
    [[nodiscard]] bool MovedSinceLayout(const Node& node);

private:
    void LayoutCanvas(Canvas& canvas);
    // groupsAllow: the canvas groups above let selectables be used.
    void Visit(Node& node, const Rect& parentRect, bool groupsAllow);
    void VisitChildren(Node& node, const UiParts& parts, const Rect& rect, bool groupsAllow);

    Engine& m_engine;
    std::vector<Ref<Canvas>> m_canvases;
    int m_passes = 0;
};

}  // namespace engine
