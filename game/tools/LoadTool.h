#pragma once
// Cloning templates from the resources and parenting them, the game's own way: by default a new child sits at
// its parent's origin with no rotation and unit scale.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/Resources.h"

#include <memory>
#include <string_view>
#include <type_traits>
#include <typeindex>

class LoadTool {
public:
    enum class TransStayOption {
        Non = 0,    // parent, then reset the local pose
        Local = 1,  // keep the local values
        World = 2,  // keep the world pose
    };

    // A null object or component does nothing.
    static void SetParent(engine::SceneObject* object, engine::Node* parent,
                          TransStayOption stayOption = TransStayOption::Non);
    static void SetParent(engine::Component* component, engine::Node* parent,
                          TransStayOption stayOption = TransStayOption::Non);

    // nullptr for a null template, an empty path or a path without a template.
    static engine::SceneObject* Instantiate(const engine::SceneObject* original, engine::Node* parent = nullptr,
                                            TransStayOption stayOption = TransStayOption::Non);
    static engine::SceneObject* Instantiate(std::string_view path, engine::Node* parent = nullptr,
                                            TransStayOption stayOption = TransStayOption::Non);
    template <typename T, typename Original>
    static T* Instantiate(const Original& original, engine::Node* parent = nullptr,
                          TransStayOption stayOption = TransStayOption::Non) {
        engine::SceneObject* clone = Instantiate(original, parent, stayOption);
        return clone ? clone->GetComponent<T>() : nullptr;
    }

    // A clone, or a new empty object when the template is missing; parented by SetParent either way.
    static engine::SceneObject& InstantiateOrCreate(const engine::SceneObject* original, engine::Node* parent = nullptr,
                                                    TransStayOption stayOption = TransStayOption::Non);
    static engine::SceneObject& InstantiateOrCreate(std::string_view path, engine::Node* parent = nullptr,
                                                    TransStayOption stayOption = TransStayOption::Non);
    template <typename T, typename Original>
    static T* InstantiateOrCreate(const Original& original, engine::Node* parent = nullptr,
                                  TransStayOption stayOption = TransStayOption::Non) {
        return GetOrAddComponent<T>(InstantiateOrCreate(original, parent, stayOption));
    }
    template <typename Original>
    static engine::Component* InstantiateOrCreate(std::type_index type, const Original& original,
                                                  engine::Node* parent = nullptr,
                                                  TransStayOption stayOption = TransStayOption::Non) {
        return GetOrAddComponent(type, InstantiateOrCreate(original, parent, stayOption));
    }
    template <typename T, typename Original>
    static T* InstantiateOrCreateInChildren(const Original& original, engine::Node* parent = nullptr,
                                            TransStayOption stayOption = TransStayOption::Non,
                                            bool includeInactive = false) {
        return GetOrAddComponentInChildren<T>(InstantiateOrCreate(original, parent, stayOption), includeInactive);
    }

    // A copy of the asset of type T at `path`; nullptr (and an error line) when there is none.
    template <typename T>
    static std::shared_ptr<T> InstantiateOrCreateAssets(std::string_view path) {
        static_assert(std::is_copy_constructible_v<T>, "InstantiateOrCreateAssets copies the asset");
        const auto asset = path.empty() ? nullptr : engine::Resources::Load<T>(path);
        if (!asset) {
            engine::Log::Error("path is error or can not find \"{}\" target",
                               engine::ComponentRegistry::TypeName(std::type_index(typeid(T))));
            return nullptr;
        }
        return std::make_shared<T>(*asset);
    }

    // The component of that type on the object, else a new one. The type-value forms log an error when nothing
    // can be added; the generic ones always add.
    template <typename T>
    static T* GetOrAddComponent(engine::SceneObject& object) {
        if (T* existing = object.GetComponent<T>()) return existing;
        return &object.AddComponent<T>();
    }
    template <typename T>
    static T* GetOrAddComponent(const engine::Component& component) {
        return GetOrAddComponent<T>(component.Owner());
    }
    static engine::Component* GetOrAddComponent(std::type_index type, engine::SceneObject& object);
    static engine::Component* GetOrAddComponent(std::type_index type, const engine::Component& component);

    // The first on the object or below it (inactive ones only when asked), else one added to the object itself.
    template <typename T>
    static T* GetOrAddComponentInChildren(engine::SceneObject& object, bool includeInactive = false) {
        if (T* existing = object.GetComponentInChildren<T>(includeInactive)) return existing;
        return &object.AddComponent<T>();
    }
    static engine::Component* GetOrAddComponentInChildren(std::type_index type, engine::SceneObject& object,
                                                          bool includeInactive = false);

    template <typename T>
    static void RemoveComponent(engine::SceneObject& object) {
        if (T* existing = object.GetComponent<T>()) engine::Destroy(existing);
    }
    template <typename T>
    static void RemoveComponent(const engine::Component& component) {
        RemoveComponent<T>(component.Owner());
    }

private:
    static engine::Component* AddByType(std::type_index type, engine::SceneObject& object);
};
