#pragma once
// A scene object: a name, an active flag, a layer, a tag, its node and its components in adding order.
//
// The engine owns root objects; every object owns the objects of its node's children. A prototype (the
// hierarchy behind a template or a model) is owned by its asset: it never runs hooks and is never active in
// the hierarchy; Instantiate copies it into the scene.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

// Data another engine layer keeps with each object and that goes when the object goes (the UI keeps its
// components sorted by kind and its layout notes there, instead of in a table keyed by address).
class ObjectAttachment {
public:
    virtual ~ObjectAttachment() = default;
};

class SceneObject : public Object {
public:
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // A detached hierarchy root for an asset; children created under it are prototypes too.
    static std::unique_ptr<SceneObject> NewPrototype(std::string name);

    [[nodiscard]] const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    [[nodiscard]] const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    [[nodiscard]] int Layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer & 31; }

    [[nodiscard]] bool ActiveSelf() const { return m_activeSelf; }
    [[nodiscard]] bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    [[nodiscard]] Node& GetNode() { return m_node; }
    [[nodiscard]] const Node& GetNode() const { return m_node; }
    [[nodiscard]] SceneObject* Parent() const { return m_node.Parent() ? &m_node.Parent()->Owner() : nullptr; }
    [[nodiscard]] bool IsPrototype() const { return m_prototype; }
    // Kept when the scene is unloaded (only meaningful on a root).
    [[nodiscard]] bool SurvivesSceneChange() const { return m_survivesSceneChange; }

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args);
    // A component whose fields are set before its first hook: `init` runs on the new component (already on
    // this object, so it may look at its node and siblings), then OnCreate/OnEnable follow as usual.
    //     auto& emitter = object.AddComponent<ParticleEmitter>([](ParticleEmitter& e) { e.playOnAwake = false; });
    template <typename T, typename Init>
    requires(std::is_invocable_v<Init&, T&> && !std::is_constructible_v<T, Init>) T& AddComponent(Init&& init);

    template <typename T>
    [[nodiscard]] T* GetComponent() const {
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    [[nodiscard]] std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
        return found;
    }
    // Depth first, this object first. Inactive objects are skipped unless asked for.
    template <typename T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy && !m_prototype) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Node* child : m_node.Children())
            if (T* t = child->Owner().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }
    template <typename T>
    [[nodiscard]] T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->Parent())
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }
    // Bumped whenever a component is added to the object or taken off it.
    [[nodiscard]] unsigned ComponentsRevision() const { return m_componentsRevision; }

    // The UI layer's attachment (engine/ui/UiParts.h), nullptr until it makes one.
    [[nodiscard]] ObjectAttachment* UiAttachment() const { return m_uiAttachment.get(); }
    void SetUiAttachment(std::unique_ptr<ObjectAttachment> attachment) const { m_uiAttachment = std::move(attachment); }

private:
    friend class Engine;
    friend class Node;
    friend class Component;
    SceneObject(std::string name, bool prototype);

    template <typename T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy && !m_prototype) return;
        for (T* t : GetComponents<T>()) found.push_back(t);
        for (Node* child : m_node.Children()) child->Owner().CollectInChildren(found, includeInactive);
    }

    void Attach(std::unique_ptr<Component> component, const ComponentOps& ops);
    // Attach, with `init` run on the component between taking it on and its first hook.
    void AttachInitialised(std::unique_ptr<Component> component, const ComponentOps& ops,
                           const std::function<void(Component&)>& init);
    // Re-homes the object under a new parent (or to the roots) and updates activation.
    void MoveUnder(Node* parent);
    void RefreshActivation();
    [[nodiscard]] int RootIndex() const;
    void SetRootIndex(int index);

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_prototype = false;
    bool m_survivesSceneChange = false;
    Node m_node;
    std::vector<std::unique_ptr<Component>> m_components;
    unsigned m_componentsRevision = 0;
    mutable std::unique_ptr<ObjectAttachment> m_uiAttachment;
};

// How Instantiate copies a T: with its copy constructor, or else field by registered field into a new T (one
// error line naming the type and field when that cannot be done faithfully); a type with neither a copy nor a
// default constructor is left out of the copy with an error line.
template <typename T>
const ComponentOps& OpsOf() {
    static const ComponentOps ops{std::type_index(typeid(T)), [](const Component& source) -> Component* {
                                      if constexpr (std::is_copy_constructible_v<T>) {
                                          return new T(static_cast<const T&>(source));
                                      } else if constexpr (std::is_default_constructible_v<T>) {
                                          T* copy = new T();
                                          (void)ComponentRegistry::CopyFields(*copy, source);
                                          return copy;
                                      } else {
                                          return nullptr;
                                      }
                                  }};
    return ops;
}

template <typename T, typename... Args>
T& SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component), OpsOf<T>());
    return ref;
}

template <typename T, typename Init>
requires(std::is_invocable_v<Init&, T&> &&
         !std::is_constructible_v<T, Init>) T& SceneObject::AddComponent(Init&& init) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto component = std::make_unique<T>();
    T& ref = *component;
    AttachInitialised(std::move(component), OpsOf<T>(), [&init](Component& c) { init(static_cast<T&>(c)); });
    return ref;
}

template <typename T>
T* Component::GetComponent() const {
    return m_owner->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_owner->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
    return m_owner->GetComponentInParent<T>();
}
template <typename T>
std::vector<T*> Component::GetComponents() const {
    return m_owner->GetComponents<T>();
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return m_owner->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
