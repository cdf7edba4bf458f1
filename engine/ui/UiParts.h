#pragma once
// The UI components of one scene object, sorted by kind, kept with the object between frames.
//
// The canvas walks every UI node several times a frame; finding the components by dynamic_cast each time cost
// more than the layout itself, and so did finding them in a table keyed by address. The parts live in the
// object's UI attachment and are sorted again whenever the object's components change (its components
// revision moved), so adding or removing a component is picked up at once. Whether a component is enabled is
// not cached: callers check Enabled() themselves.
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/SceneObject.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

class Canvas;
class CanvasGroup;
class ContentSizeFitter;
class Graphic;
class LayoutElement;
class LayoutGroup;
class RectMask;
class Selectable;

struct UiParts {
    // Parts the layout must look at every pass, whatever changed.
    [[nodiscard]] bool Live() const { return fitter || !selectables.empty() || !layoutGroups.empty(); }

    Canvas* canvas = nullptr;
    RectMask* mask = nullptr;
    ContentSizeFitter* fitter = nullptr;
    LayoutElement* element = nullptr;
    std::vector<CanvasGroup*> groups;
    std::vector<LayoutGroup*> layoutGroups;
    std::vector<Graphic*> graphics;
    std::vector<Selectable*> selectables;

    // The parts of an object (valid until the object's components change).
    [[nodiscard]] static const UiParts& Of(const SceneObject& object);
};

// What the UI keeps with each object it has looked at: the parts, and where the canvas layout last put the
// object's node (so that a move made by anyone else can be told apart and kept).
class UiAttachment final : public ObjectAttachment {
public:
    // The object's attachment, made on first use.
    [[nodiscard]] static UiAttachment& Of(const SceneObject& object);
    // The object's attachment if it has one.
    [[nodiscard]] static UiAttachment* Find(const SceneObject& object) {
        return static_cast<UiAttachment*>(object.UiAttachment());
    }

    // Forced inline: the layout asks for the parts of every child it looks at, and the call cost more than the
    // check.
    [[nodiscard, gnu::always_inline]] inline const UiParts& Parts(const SceneObject& object) {
        if (m_sorted && m_componentsRevision == object.ComponentsRevision()) return m_parts;
        return Sort(object);
    }

    // The layout placed the node at `written` (its local x, y) with the anchor reference `reference`.
    bool placed = false;
    glm::vec2 written{0.0f};
    glm::vec2 reference{0.0f};

    // What the canvas layout last placed the node from (its rect data in its parent's rect) and the rect that
    // gave it: the same again, with the node still at `written`, places the same. Anyone else who places the
    // node (RectLayout's setters) drops it.
    bool laidOut = false;
    unsigned laidOutRectWrites = 0;  // the node's Node::RectWrites() when laidOutData last matched its rect
    RectData laidOutData;
    Rect laidOutParent;
    Rect laidOutRect;

    // The rect the canvas last laid the node's children out in, and whether a part at or below a child needs a
    // look every pass (a selectable's tint, a fitter's content, a layout group's fields): without one, with the
    // same rect and nothing marked changed below (Node::LayoutChanged), the children stand as they were.
    bool childrenLaidOut = false;
    bool liveBelow = false;
    Rect childrenRect;

private:
    const UiParts& Sort(const SceneObject& object);

    UiParts m_parts;
    bool m_sorted = false;
    unsigned m_componentsRevision = 0;  // the object's revision the parts were sorted at
};

}  // namespace engine
