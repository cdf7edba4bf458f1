#pragma once
// Components and clones: get-or-add, remove, and instantiate from an object, a component or a resource path.
#include "core/TransformUtil.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <string_view>
#include <typeindex>

namespace core {

class ObjectUtil {
public:
    using StayOption = TransformUtil::StayOption;

    // The component of that type already on the object, else a new one. A type value that cannot be added (one
    // no component type registered) logs an error and gives nullptr.
    template <typename T>
    static T* GetOrAddComponent(engine::SceneObject& object) {
        if (T* existing = object.GetComponent<T>()) return existing;
        return &object.AddComponent<T>();
    }
    template <typename T>
    static T* GetOrAddComponent(const engine::Component& component) {
        return GetOrAddComponent<T>(component.Owner());
    }
    static engine::Component* GetOrAddComponent(engine::SceneObject& object, std::type_index type);
    static engine::Component* GetOrAddComponent(const engine::Component& component, std::type_index type);

    // Destroys the first component of that type on the object, if any.
    template <typename T>
    static void RemoveComponent(engine::SceneObject& object) {
        if (T* existing = object.GetComponent<T>()) engine::Destroy(existing);
    }
    template <typename T>
    static void RemoveComponent(const engine::Component& component) {
        RemoveComponent<T>(component.Owner());
    }
    static void RemoveComponent(engine::SceneObject& object, std::type_index type);

    // A clone of the template under `parent`; nullptr when the template is missing (a null object, an empty
    // path or a path under which no template is found).
    static engine::SceneObject* Instantiate(const engine::SceneObject* original, engine::Node* parent = nullptr,
                                            StayOption stayOption = StayOption::Local);
    static engine::SceneObject* Instantiate(const engine::Component* original, engine::Node* parent = nullptr,
                                            StayOption stayOption = StayOption::Local);
    static engine::SceneObject* Instantiate(std::string_view path, engine::Node* parent = nullptr,
                                            StayOption stayOption = StayOption::Local);
    // The clone's component of type T (nullptr when there is no clone or no such component).
    template <typename T, typename Original>
    static T* Instantiate(const Original& original, engine::Node* parent = nullptr,
                          StayOption stayOption = StayOption::Local) {
        engine::SceneObject* clone = Instantiate(original, parent, stayOption);
        return clone ? clone->GetComponent<T>() : nullptr;
    }

    // As Instantiate, but a missing template gives a new empty object, parented the same way.
    static engine::SceneObject& InstantiateOrCreate(const engine::SceneObject* original, engine::Node* parent = nullptr,
                                                    StayOption stayOption = StayOption::Local);
    static engine::SceneObject& InstantiateOrCreate(std::string_view path, engine::Node* parent = nullptr,
                                                    StayOption stayOption = StayOption::Local);
    // Always a component: the clone's, or one added to it.
    template <typename T, typename Original>
    static T* InstantiateOrCreate(const Original& original, engine::Node* parent = nullptr,
                                  StayOption stayOption = StayOption::Local) {
        return GetOrAddComponent<T>(InstantiateOrCreate(original, parent, stayOption));
    }

    // The template of a resource path, or nullptr.
    [[nodiscard]] static const engine::SceneObject* LoadTemplate(std::string_view path);
};

}  // namespace core
