#include "engine/ui/UiParts.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"

#include <unordered_map>

namespace engine {

class UiPartsCache {
public:
    static std::unordered_map<const SceneObject*, UiParts>& Entries() {
        static std::unordered_map<const SceneObject*, UiParts> entries;
        return entries;
    }

    static bool Matches(const UiParts& parts, const SceneObject& object) {
        if (parts.m_object.get() != &object) return false;
        const auto& components = object.Components();
        if (components.size() != parts.m_signature.size()) return false;
        for (size_t i = 0; i < components.size(); ++i) {
            const Component* c = components[i].get();
            if (parts.m_signature[i].first != c || parts.m_signature[i].second != &typeid(*c)) return false;
        }
        return true;
    }

    static void Fill(UiParts& parts, const SceneObject& object) {
        parts = UiParts{};
        parts.m_object = Ref<SceneObject>(const_cast<SceneObject*>(&object));
        for (const auto& owned : object.Components()) {
            Component* c = owned.get();
            parts.m_signature.emplace_back(c, &typeid(*c));
            if (auto* canvas = dynamic_cast<Canvas*>(c); canvas && !parts.canvas) parts.canvas = canvas;
            if (auto* mask = dynamic_cast<RectMask*>(c); mask && !parts.mask) parts.mask = mask;
            if (auto* fitter = dynamic_cast<ContentSizeFitter*>(c); fitter && !parts.fitter) parts.fitter = fitter;
            if (auto* element = dynamic_cast<LayoutElement*>(c); element && !parts.element) parts.element = element;
            if (auto* group = dynamic_cast<CanvasGroup*>(c)) parts.groups.push_back(group);
            if (auto* layout = dynamic_cast<LayoutGroup*>(c)) parts.layoutGroups.push_back(layout);
            if (auto* graphic = dynamic_cast<Graphic*>(c)) parts.graphics.push_back(graphic);
            if (auto* selectable = dynamic_cast<Selectable*>(c)) parts.selectables.push_back(selectable);
        }
    }
};

const UiParts& UiParts::Of(const SceneObject& object) {
    UiParts& parts = UiPartsCache::Entries()[&object];
    if (!UiPartsCache::Matches(parts, object)) UiPartsCache::Fill(parts, object);
    return parts;
}

void UiParts::Prune() {
    std::erase_if(UiPartsCache::Entries(), [](const auto& entry) { return !entry.second.m_object.alive(); });
}

}  // namespace engine
