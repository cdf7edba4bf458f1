#pragma once
// The base of every behaviour attached to a scene object, with the hooks the engine calls.
//
// Order of the hooks: OnCreate when the component is created on an active object (or when its object first
// becomes active), OnEnable each time it becomes active and enabled, OnStart once before its first update,
// OnUpdate and OnLateUpdate every frame, OnDisable when it stops being active and enabled, OnDestroy at the end
// of the frame it was destroyed in (after OnDisable). OnQuit when the application quits.
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class Engine;
class Node;
class SceneObject;
class Component;

// What the engine knows of a component's concrete type: how to copy it.
struct ComponentType;
struct ComponentOps {
    std::type_index type;
    Component* (*clone)(const Component& source);
    // The type's registry entry once a copy looked it up (entries stay for good), so copies do not hash the
    // type's name again.
    mutable const ComponentType* registered = nullptr;
};

class Component : public Object {
public:
    Component() = default;
    // A copy starts its own life: not created, not started, owned by nobody yet.
    Component(const Component& other) : Object(other), m_enabled(other.m_enabled) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    // The hooks. Base versions do nothing; do not call them from an override.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() { m_wantsUpdate = false; }
    virtual void OnLateUpdate() { m_wantsLateUpdate = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnQuit() {}

    [[nodiscard]] SceneObject& Owner() const { return *m_owner; }
    [[nodiscard]] Node& GetNode() const;
    [[nodiscard]] const std::string& Name() const;

    [[nodiscard]] bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    [[nodiscard]] bool IsActiveAndEnabled() const;

    template <typename T>
    [[nodiscard]] T* GetComponent() const;
    template <typename T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    [[nodiscard]] T* GetComponentInParent() const;
    template <typename T>
    [[nodiscard]] std::vector<T*> GetComponents() const;
    template <typename T>
    [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    [[nodiscard]] const ComponentOps& Ops() const { return *m_ops; }

private:
    friend class SceneObject;
    friend class Engine;

    SceneObject* m_owner = nullptr;
    const ComponentOps* m_ops = nullptr;
    bool m_enabled = true;
    bool m_created = false;          // OnCreate was delivered
    bool m_enableDelivered = false;  // OnEnable was delivered without a matching OnDisable
    bool m_started = false;
    bool m_awaitingStart = false;   // the start pass found it not ready and keeps it at the front of its list
    bool m_wantsUpdate = true;      // cleared when the base OnUpdate runs: the type does not override it
    bool m_wantsLateUpdate = true;  // likewise for OnLateUpdate
    size_t m_updateSlot = 0;        // index in the engine's update list
    size_t m_lateUpdateSlot = 0;    // index in the engine's late-update list
};

}  // namespace engine

// Component's lookup templates live with SceneObject, which they need complete.
#include "engine/core/SceneObject.h"
