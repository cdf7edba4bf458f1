#include "engine/ui/CanvasSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UiParts.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace engine {

namespace {

std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    const float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    const float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.x <= b.xMax() && b.x <= a.xMax() && a.y <= b.yMax() && b.y <= a.yMax();
}

Rect ScreenBox(const glm::mat4& m, const Rect& r) {
    const glm::vec2 corners[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const glm::vec2& c : corners) {
        const glm::vec2 p(m * glm::vec4(c, 0.0f, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Depth first in draw order, carrying what groups and masks say down the tree.
struct Walker {
    glm::mat4 worldToScreen;
    const std::function<void(Graphic&, const GraphicState&)>& fn;
    int depth = 0;

    void Walk(const Node& node, GraphicState state, const Rect& parentRect) {
        const SceneObject& object = node.Owner();
        if (!object.ActiveInHierarchy()) return;
        const RectData* data = node.RectOrNull();
        state.rect = data ? RectLayout::LocalRect(*data, parentRect) : Rect{};
        state.toScreen = worldToScreen * node.LocalToWorld();
        const UiParts& parts = UiParts::Of(object);
        for (const CanvasGroup* group : parts.groups) {
            if (!group->Enabled()) continue;
            if (group->ignoreParentGroups) {
                state.alpha = group->alpha;
                state.blocksRaycasts = group->blocksRaycasts;
            } else {
                state.alpha *= group->alpha;
                state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
            }
        }
        if (parts.mask && parts.mask->Enabled())
            state.clip = Intersect(state.clip, ScreenBox(state.toScreen, state.rect));
        for (Graphic* graphic : parts.graphics) {
            if (!graphic->Enabled()) continue;
            GraphicState own = state;
            own.depth = depth++;
            fn(*graphic, own);
        }
        for (const Node* child : node.Children()) Walk(*child, state, state.rect);
    }
};

}  // namespace

CanvasSystem::CanvasSystem(Engine& engine) : m_engine(engine) {
    engine.Schedule(FramePhase::UIEvents, this);
    engine.Schedule(FramePhase::Physics, this);
}

CanvasSystem::~CanvasSystem() {
    m_engine.Unschedule(this);
}

CanvasSystem* CanvasSystem::Get() {
    return Engine::HasCurrent() ? &Engine::Current().GetSubsystem<CanvasSystem>() : nullptr;
}

void CanvasSystem::Tick(FramePhase) {
    UpdateLayout();
}

void CanvasSystem::RegisterCanvas(Canvas& canvas) {
    for (const Ref<Canvas>& known : m_canvases)
        if (known.get() == &canvas) return;
    m_canvases.emplace_back(&canvas);
}

void CanvasSystem::UnregisterCanvas(Canvas& canvas) {
    std::erase_if(m_canvases, [&](const Ref<Canvas>& known) { return !known.alive() || known.get() == &canvas; });
}

std::vector<Canvas*> CanvasSystem::CanvasesInDrawOrder() const {
    std::vector<Canvas*> canvases;
    for (const Ref<Canvas>& ref : m_canvases)
        if (Canvas* canvas = ref.get(); canvas && canvas->IsActiveAndEnabled() && canvas->IsRootCanvas())
            canvases.push_back(canvas);
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        const Camera* ca = a->RenderCamera();
        const Camera* cb = b->RenderCamera();
        if ((ca != nullptr) != (cb != nullptr)) return ca != nullptr;  // camera canvases below the overlays
        if (ca && cb && ca->depth != cb->depth) return ca->depth < cb->depth;
        return a->sortOrder < b->sortOrder;
    });
    return canvases;
}

// --- layout -----------------------------------------------------------------------------------------------

void CanvasSystem::NoteWritten(const Node& node, glm::vec2 written, glm::vec2 reference) {
    UiAttachment& placement = UiAttachment::Of(node.Owner());
    placement.placed = true;
    placement.written = written;
    placement.reference = reference;
    placement.laidOut = false;
}

namespace {

// Where the layout last placed the node, or nullptr when it never has.
const UiAttachment* Placement(const Node& node) {
    const UiAttachment* attachment = UiAttachment::Find(node.Owner());
    return attachment && attachment->placed ? attachment : nullptr;
}

// Bit for bit: the same inputs to the layout give the same placement (a -0 or a NaN only costs a recompute).
template <typename T>
bool SameBits(const T& a, const T& b) {
    static_assert(sizeof(T) % sizeof(float) == 0 && std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The checks below run for every child of every visited node, twice a frame (a show's coins in flight are
// dozens of children): they are forced inline into the child loop, where a call cost as much as the check.

// The rect data and the parent rect are those the canvas last placed the node from.
[[gnu::always_inline]] inline bool SameInputs(UiAttachment& placement, const Node& node, const RectData& rect,
                                              const Rect& parentRect) {
    if (!placement.laidOut || !SameBits(placement.laidOutParent, parentRect)) return false;
    if (placement.laidOutRectWrites == node.RectWrites()) return true;  // nobody has written the rect since
    if (!SameBits(placement.laidOutData, rect)) return false;
    placement.laidOutRectWrites = node.RectWrites();  // written again with the same values
    return true;
}

// A leaf with nothing that must look at it every pass (a content fitter, a selectable's tint): placed as before,
// it would be visited for nothing.
[[gnu::always_inline]] inline bool PlainLeaf(const Node& node, UiAttachment& placement) {
    if (!node.Children().empty()) return false;
    const UiParts& parts = placement.Parts(node.Owner());
    return !parts.fitter && parts.selectables.empty();
}

// Folds a move of the child made outside the layout (a tween, a drag) back into its anchoredPosition. True when
// the child then stands as the canvas last placed it and is a plain leaf: nothing left to do for it this pass.
[[gnu::always_inline]] inline bool Adopt(Node& child, const Rect& parentRect) {
    const RectData* rect = child.RectOrNull();
    if (!rect) return false;
    const glm::vec2 local(child.LocalPosition());
    UiAttachment* placement = UiAttachment::Find(child.Owner());
    if (!placement || !placement->placed) {
        // Never placed: a node at its parent's origin is where it was made; elsewhere, someone put it there.
        if (local == glm::vec2(0.0f)) return false;
        const glm::vec2 anchored = local - RectLayout::AnchorReference(*rect, parentRect);
        if (anchored != rect->anchoredPosition) child.Rect().anchoredPosition = anchored;
        return false;
    }
    if (local == placement->written)
        return child.Children().empty() && SameInputs(*placement, child, *rect, parentRect) &&
               PlainLeaf(child, *placement);
    const bool sameInputs = SameInputs(*placement, child, *rect, parentRect);
    const glm::vec2 anchored = local - placement->reference;
    // The node has its rect (looked up above): written in place.
    if (anchored != rect->anchoredPosition) const_cast<RectData*>(rect)->anchoredPosition = anchored;
    if (!sameInputs) return false;
    // Only moved, from the same rect in the same parent rect: the node already stands where its new anchored
    // position puts it, so it counts as placed there.
    placement->written = local;
    placement->laidOutData.anchoredPosition = anchored;
    return PlainLeaf(child, *placement);
}

// A child the layout placed, with nothing below it or a subtree laid out, and no part that needs a look every
// pass: unmarked, it needs nothing from this pass.
[[gnu::always_inline]] inline bool Standing(const Node& child) {
    UiAttachment* placement = UiAttachment::Find(child.Owner());
    if (!placement || !placement->laidOut || placement->Parts(child.Owner()).Live()) return false;
    return child.Children().empty() || (placement->childrenLaidOut && !placement->liveBelow);
}

// A content size fitter sizes its node to what its content asks for.
void Fit(Node& node, const ContentSizeFitter& fitter, const Rect& parentRect) {
    const FitMode fits[2] = {fitter.horizontalFit, fitter.verticalFit};
    for (int axis = 0; axis < 2; ++axis) {
        if (fits[axis] == FitMode::Unconstrained) continue;
        const LayoutSizes sizes = LayoutUtility::Sizes(node, axis);
        const float size = fits[axis] == FitMode::MinSize ? sizes.min : sizes.preferred;
        const RectData& current = *node.RectOrNull();
        const float delta = size - parentRect.Size()[axis] * (current.anchorMax[axis] - current.anchorMin[axis]);
        if (current.sizeDelta[axis] != delta) node.Rect().sizeDelta[axis] = delta;
    }
}

// Most nodes stay put frame after frame: the same rect in the same parent rect, with the node where the layout
// put it, places the same again.
[[gnu::always_inline]] inline bool PlacedAsBefore(const Node& node, UiAttachment& placement, const Rect& parentRect) {
    return glm::vec2(node.LocalPosition()) == placement.written &&
           SameInputs(placement, node, *node.RectOrNull(), parentRect);
}

// A plain leaf placed as before (a layout group may just have moved it).
bool Unchanged(Node& leaf, const Rect& parentRect) {
    if (!leaf.HasRect()) return false;
    UiAttachment* placement = UiAttachment::Find(leaf.Owner());
    return placement && PlacedAsBefore(leaf, *placement, parentRect) && PlainLeaf(leaf, *placement);
}

// Puts the node where its anchors say in its parent's rect and returns the node's own rect.
Rect Place(Node& node, UiAttachment& placement, const Rect& parentRect) {
    if (PlacedAsBefore(node, placement, parentRect)) return placement.laidOutRect;
    const RectData& rect = *node.RectOrNull();
    const glm::vec3 local = node.LocalPosition();
    const glm::vec2 reference = RectLayout::AnchorReference(rect, parentRect);
    const glm::vec2 placed = reference + rect.anchoredPosition;
    if (placed.x != local.x || placed.y != local.y) node.SetLocalPosition({placed, local.z});
    placement.placed = true;
    placement.written = placed;
    placement.reference = reference;
    placement.laidOut = true;
    placement.laidOutRectWrites = node.RectWrites();
    placement.laidOutData = rect;
    placement.laidOutParent = parentRect;
    placement.laidOutRect = RectLayout::LocalRect(rect, parentRect);
    return placement.laidOutRect;
}

}  // namespace

bool CanvasSystem::MovedSinceLayout(const Node& node) {
    const glm::vec2 local(node.LocalPosition());
    if (const UiAttachment* placement = Placement(node)) return local != placement->written;
    return local != glm::vec2(0.0f);
}

void CanvasSystem::Visit(Node& node, const Rect& parentRect, bool groupsAllow) {
    UiAttachment& placement = UiAttachment::Of(node.Owner());
    const UiParts& parts = placement.Parts(node.Owner());
    Rect rect;
    if (node.HasRect()) {
        if (const ContentSizeFitter* fitter = parts.fitter; fitter && fitter->Enabled()) Fit(node, *fitter, parentRect);
        rect = Place(node, placement, parentRect);
    }
    VisitChildren(node, parts, rect, groupsAllow);
}

void CanvasSystem::VisitChildren(Node& node, const UiParts& parts, const Rect& rect, bool groupsAllow) {
    UiAttachment& laid = UiAttachment::Of(node.Owner());
    // Nothing marked changed at or below, the same rect, and nothing here or below that needs a look every pass:
    // every child stands where the last pass put it (most of a screen, frame after frame).
    if (!node.LayoutChanged() && laid.childrenLaidOut && !laid.liveBelow && !parts.Live() &&
        SameBits(laid.childrenRect, rect))
        return;
    for (const CanvasGroup* group : parts.groups)
        if (group->Enabled()) groupsAllow = (group->ignoreParentGroups || groupsAllow) && group->interactable;
    if (!parts.selectables.empty() && node.Owner().ActiveInHierarchy())
        for (Selectable* selectable : parts.selectables)
            if (selectable->Enabled()) selectable->RefreshState(groupsAllow, false);
    const HierarchyList<Node> children = node.Children();
    const bool laidBefore = laid.childrenLaidOut;
    const Rect rectBefore = laid.childrenRect;
    laid.childrenLaidOut = true;
    laid.childrenRect = rect;
    if (children.empty()) {
        laid.liveBelow = false;
        node.ClearLayoutChanged();
        return;
    }
    // A layout group places the children from their anchored positions, so every move made to them since the
    // last pass is taken in first. Without one, each child takes in its own move just before it is placed.
    const bool grouped = std::any_of(parts.layoutGroups.begin(), parts.layoutGroups.end(),
                                     [](const LayoutGroup* group) { return group->Enabled(); });
    if (grouped) {
        for (Node* child : children) Adopt(*child, rect);
        for (LayoutGroup* group : parts.layoutGroups)
            if (group->Enabled()) group->SetLayout(node, rect);
    }
    // The same rect as last pass: a child with nothing changed at or below it, and nothing that needs a look
    // every pass, stands as it was without a look at its placement.
    const bool sameRect = laidBefore && SameBits(rectBefore, rect) && !grouped;
    bool liveBelow = false;
    bool visited = false;  // a child's subtree was visited: what it ran may have marked a child again
    bool childMarked = false;
    for (Node* child : children) {
        if (sameRect && !child->LayoutChanged() && Standing(*child)) continue;
        const bool settled = grouped ? Unchanged(*child, rect) : Adopt(*child, rect);
        // An inactive subtree is neither drawn nor hit: it is laid out when it comes back (which marks it).
        if (!child->Owner().ActiveSelf()) {
            if (child->Children().empty()) child->ClearLayoutChanged();
            continue;
        }
        if (settled) {
            child->ClearLayoutChanged();  // a plain leaf, placed as before
            continue;
        }
        Visit(*child, rect, groupsAllow);
        visited = true;
        if (UiAttachment* below = UiAttachment::Find(child->Owner()))
            liveBelow = liveBelow || below->liveBelow || below->Parts(child->Owner()).Live();
    }
    laid.liveBelow = liveBelow;
    // Cleared only when every active child is: whatever a pass set off in a child already passed (a tint's
    // tween, a group's move) is looked at again next pass. Without a visit, only this loop touched the children
    // (folds and placements, which mark nothing), and every active child it did not pass over is cleared.
    if (visited)
        childMarked = std::any_of(children.begin(), children.end(), [](const Node* child) {
            return child->LayoutChanged() && child->Owner().ActiveSelf();
        });
    if (!childMarked) node.ClearLayoutChanged();
}

void CanvasSystem::LayoutCanvas(Canvas& canvas) {
    canvas.UpdateRoot();
    Node& node = canvas.GetNode();
    VisitChildren(node, UiParts::Of(node.Owner()), RectLayout::LocalRect(*node.RectOrNull(), Rect{}), true);
}

void CanvasSystem::UpdateLayout() {
    ++m_passes;
    // Each root canvas is a tree of its own: the order they are laid out in does not matter. By index, as a
    // canvas may be enabled or disabled by what a layout pass calls.
    for (size_t i = 0; i < m_canvases.size(); ++i)
        if (Canvas* canvas = m_canvases[i].get(); canvas && canvas->IsActiveAndEnabled() && canvas->IsRootCanvas())
            LayoutCanvas(*canvas);
}

// --- drawing ----------------------------------------------------------------------------------------------

void CanvasSystem::ForEachGraphic(const Canvas& canvas,
                                  const std::function<void(Graphic&, const GraphicState&)>& fn) const {
    Walker walker{canvas.CanvasToScreen() * canvas.GetNode().WorldToLocal(), fn};
    walker.Walk(canvas.GetNode(), GraphicState{}, Rect{});
}

void CanvasSystem::BuildDrawList(const Canvas& canvas, UiDrawList& out) const {
    out.Clear();
    std::vector<bool> inTexels;  // per command
    UiMesh mesh;
    ForEachGraphic(canvas, [&](Graphic& graphic, const GraphicState& state) {
        if (state.alpha <= 0.0f) return;
        if (state.clip && (state.clip->width <= 0.0f || state.clip->height <= 0.0f)) return;
        mesh.Clear();
        mesh.uvInTexels = false;
        graphic.OnPopulateMesh(mesh);
        if (mesh.QuadCount() == 0) return;
        const glm::mat4& toScreen = state.toScreen;
        const size_t first = out.vertices.size();
        glm::vec2 lo(1e30f), hi(-1e30f);
        for (size_t i = 0; i < mesh.QuadCount() * 4; ++i) {
            UiVertex v = mesh.Vertices()[i];
            v.position = glm::vec2(toScreen * glm::vec4(v.position, 0.0f, 1.0f));
            v.color.a *= state.alpha;
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            out.vertices.push_back(v);
        }
        // Wholly outside its mask: nothing to draw.
        if (state.clip && !Overlaps(*state.clip, Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y})) {
            out.vertices.resize(first);
            return;
        }
        std::shared_ptr<const Texture> texture = graphic.MainTexture();
        const auto count = static_cast<std::uint32_t>(out.vertices.size() - first);
        if (!out.commands.empty()) {
            UiDrawCommand& last = out.commands.back();
            const bool sameClip =
                last.clip.has_value() == state.clip.has_value() && (!last.clip || *last.clip == *state.clip);
            if (last.texture == texture && sameClip && inTexels.back() == mesh.uvInTexels) {
                last.vertexCount += count;
                return;
            }
        }
        out.commands.push_back(UiDrawCommand{texture, state.clip, static_cast<std::uint32_t>(first), count});
        inTexels.push_back(mesh.uvInTexels);
    });
    // Glyph atlases may have grown while the texts were filled: their coordinates are divided at the end.
    for (size_t c = 0; c < out.commands.size(); ++c) {
        const UiDrawCommand& command = out.commands[c];
        if (!inTexels[c]) continue;
        const glm::vec2 size =
            command.texture ? glm::vec2(command.texture->Width(), command.texture->Height()) : glm::vec2(1.0f);
        for (std::uint32_t i = 0; i < command.vertexCount; ++i)
            out.vertices[command.firstVertex + i].uv /= glm::max(size, glm::vec2(1.0f));
    }
}

}  // namespace engine
