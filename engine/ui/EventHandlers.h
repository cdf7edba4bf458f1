#pragma once
// Pointer event handler interfaces and their delivery.
//
// A component handles an event by also deriving from its interface:
//     class DragArea : public engine::Component, public engine::BeginDragHandler, public engine::DragHandler {
//         void OnBeginDrag(engine::PointerEventData& data) override;
//         void OnDrag(engine::PointerEventData& data) override;
//     };
// The EventSystem delivers an event to the object under the pointer, or bubbles it up to the nearest parent
// with an active, enabled component that handles it; every such component on that object gets it, in adding
// order. Enter and exit go to each object of the hovered chain on its own.
#include "engine/core/SceneObject.h"
#include "engine/ui/PointerEventData.h"

#include <vector>

namespace engine {

class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
// At the press, on the object that would receive the drag (it may clear useDragThreshold).
class InitializePotentialDragHandler {
public:
    virtual ~InitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

// Delivery helpers, usable by components that pass an event on (a scroll view inside another).
struct ExecuteEvents {
    // Active, enabled components of the object that implement H, in adding order.
    template <typename H>
    [[nodiscard]] static std::vector<Ref<Component>> Handlers(const SceneObject& object) {
        std::vector<Ref<Component>> found;
        if (!object.ActiveInHierarchy()) return found;
        for (const auto& component : object.Components())
            if (component->Enabled() && dynamic_cast<H*>(component.get())) found.emplace_back(component.get());
        return found;
    }
    template <typename H>
    [[nodiscard]] static bool CanHandle(const SceneObject& object) {
        if (!object.ActiveInHierarchy()) return false;
        for (const auto& component : object.Components())
            if (component->Enabled() && dynamic_cast<H*>(component.get())) return true;
        return false;
    }
    // The object itself or its nearest parent that handles H; nullptr when none does.
    template <typename H>
    [[nodiscard]] static SceneObject* GetEventHandler(SceneObject* object) {
        for (SceneObject* o = object; o; o = o->Parent())
            if (CanHandle<H>(*o)) return o;
        return nullptr;
    }
    // Calls fn(handler, data) on each handling component of the object; true when there was one. A handler
    // destroyed or disabled by an earlier one is skipped.
    template <typename H, typename Fn>
    static bool Execute(SceneObject* object, PointerEventData& data, Fn fn) {
        if (!object) return false;
        const std::vector<Ref<Component>> handlers = Handlers<H>(*object);
        for (const Ref<Component>& ref : handlers) {
            Component* component = ref.get();
            if (!component || !component->IsActiveAndEnabled()) continue;
            fn(*dynamic_cast<H*>(component), data);
        }
        return !handlers.empty();
    }
    // Execute on GetEventHandler<H>(object); returns the object that handled it (none when nothing did, or
    // when a handler destroyed it).
    template <typename H, typename Fn>
    static Ref<SceneObject> ExecuteHierarchy(SceneObject* object, PointerEventData& data, Fn fn) {
        Ref<SceneObject> target(GetEventHandler<H>(object));
        if (target) Execute<H>(target.get(), data, fn);
        return target;
    }
};

}  // namespace engine
