#include "engine/ui/UiParts.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"

namespace engine {

namespace {

UiParts Sort(const SceneObject& object) {
    UiParts parts;
    for (const auto& owned : object.Components()) {
        Component* c = owned.get();
        if (auto* canvas = dynamic_cast<Canvas*>(c); canvas && !parts.canvas) parts.canvas = canvas;
        if (auto* mask = dynamic_cast<RectMask*>(c); mask && !parts.mask) parts.mask = mask;
        if (auto* fitter = dynamic_cast<ContentSizeFitter*>(c); fitter && !parts.fitter) parts.fitter = fitter;
        if (auto* element = dynamic_cast<LayoutElement*>(c); element && !parts.element) parts.element = element;
        if (auto* group = dynamic_cast<CanvasGroup*>(c)) parts.groups.push_back(group);
        if (auto* layout = dynamic_cast<LayoutGroup*>(c)) parts.layoutGroups.push_back(layout);
        if (auto* graphic = dynamic_cast<Graphic*>(c)) parts.graphics.push_back(graphic);
        if (auto* selectable = dynamic_cast<Selectable*>(c)) parts.selectables.push_back(selectable);
    }
    return parts;
}

}  // namespace

UiAttachment& UiAttachment::Of(const SceneObject& object) {
    if (UiAttachment* known = Find(object)) return *known;
    auto made = std::make_unique<UiAttachment>();
    UiAttachment& attachment = *made;
    object.SetUiAttachment(std::move(made));
    return attachment;
}

const UiParts& UiAttachment::Parts(const SceneObject& object) {
    if (!m_sorted || m_componentsRevision != object.ComponentsRevision()) {
        m_parts = Sort(object);
        m_sorted = true;
        m_componentsRevision = object.ComponentsRevision();
    }
    return m_parts;
}

const UiParts& UiParts::Of(const SceneObject& object) {
    return UiAttachment::Of(object).Parts(object);
}

}  // namespace engine
