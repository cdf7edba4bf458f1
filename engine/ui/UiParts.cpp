#include "engine/ui/UiParts.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"

#include <typeinfo>
#include <vector>

namespace engine {

namespace {

// What a component type is to the UI, found once per type: most objects are made of a handful of types, and a
// dynamic_cast that fails walks the type's whole hierarchy, comparing names.
struct Kinds {
    bool canvas, mask, fitter, element, group, layout, graphic, selectable;
};

Kinds KindsOf(Component& component) {
    struct Known {
        const std::type_info* type;
        Kinds kinds;
    };
    static std::vector<Known> known;  // the UI is the main thread's
    const std::type_info& type = typeid(component);
    // By address: type_info's own == compares names when the addresses differ. A type met under a second
    // address (two copies of its type_info in a process) just gets a second entry.
    for (const Known& k : known)
        if (k.type == &type) return k.kinds;
    Component* c = &component;
    const Kinds kinds{dynamic_cast<Canvas*>(c) != nullptr,
                      dynamic_cast<RectMask*>(c) != nullptr,
                      dynamic_cast<ContentSizeFitter*>(c) != nullptr,
                      dynamic_cast<LayoutElement*>(c) != nullptr,
                      dynamic_cast<CanvasGroup*>(c) != nullptr,
                      dynamic_cast<LayoutGroup*>(c) != nullptr,
                      dynamic_cast<Graphic*>(c) != nullptr,
                      dynamic_cast<Selectable*>(c) != nullptr};
    known.push_back({&type, kinds});
    return kinds;
}

// Sorted in place: a second sort reuses the lists. Once KindsOf has said what a component is, a static_cast
// gets the part: an object holds its components as Component, so each has one Component base, and the base of
// each kind that holds it is unique too.
void SortParts(const SceneObject& object, UiParts& parts) {
    parts.canvas = nullptr;
    parts.mask = nullptr;
    parts.fitter = nullptr;
    parts.element = nullptr;
    parts.groups.clear();
    parts.layoutGroups.clear();
    parts.graphics.clear();
    parts.selectables.clear();
    for (const auto& owned : object.Components()) {
        Component* c = owned.get();
        const Kinds kinds = KindsOf(*c);
        if (kinds.canvas && !parts.canvas) parts.canvas = static_cast<Canvas*>(c);
        if (kinds.mask && !parts.mask) parts.mask = static_cast<RectMask*>(c);
        if (kinds.fitter && !parts.fitter) parts.fitter = static_cast<ContentSizeFitter*>(c);
        if (kinds.element && !parts.element) parts.element = static_cast<LayoutElement*>(c);
        if (kinds.group) parts.groups.push_back(static_cast<CanvasGroup*>(c));
        if (kinds.layout) parts.layoutGroups.push_back(static_cast<LayoutGroup*>(c));
        if (kinds.graphic) parts.graphics.push_back(static_cast<Graphic*>(c));
        if (kinds.selectable) parts.selectables.push_back(static_cast<Selectable*>(c));
    }
}

}  // namespace

UiAttachment& UiAttachment::Of(const SceneObject& object) {
    if (UiAttachment* known = Find(object)) return *known;
    auto made = std::make_unique<UiAttachment>();
    UiAttachment& attachment = *made;
    object.SetUiAttachment(std::move(made));
    return attachment;
}

const UiParts& UiAttachment::Sort(const SceneObject& object) {
    SortParts(object, m_parts);
    m_sorted = true;
    m_componentsRevision = object.ComponentsRevision();
    return m_parts;
}

const UiParts& UiParts::Of(const SceneObject& object) {
    return UiAttachment::Of(object).Parts(object);
}

}  // namespace engine
