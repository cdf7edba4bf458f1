#pragma once
// The UI components of one scene object, sorted by kind, cached between frames.
//
// The canvas walks every UI node several times a frame; finding the components by dynamic_cast each time cost
// more than the layout itself. The cache is checked against the object's component list (addresses and exact
// types) on every look-up, so adding or removing a component is picked up at once. Whether a component is
// enabled is not cached: callers check Enabled() themselves.
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <typeinfo>
#include <utility>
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
    // Drops the entries of objects that are gone.
    static void Prune();

private:
    friend class UiPartsCache;
    Ref<SceneObject> m_object;
    std::vector<std::pair<const Component*, const std::type_info*>> m_signature;
};

}  // namespace engine
