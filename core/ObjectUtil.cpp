/*
 * Finds, adds and removes components by a runtime type value, and clones templates into the scene.
 * The component and path overloads reduce their argument to a scene object and hand it to the main
 * overload, so the null of a failed load passes through Instantiate unchanged. InstantiateOrCreate
 * turns that null into a new object, which is why it can return a reference.
 */
#include "core/ObjectUtil.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"

namespace core {

namespace {

// Compares runtime types exactly: a component derived from the type asked for is passed over. With
// several matches the first in Components() order wins.
engine::Component* FindExact(const engine::SceneObject& object, std::type_index type) {
    for (const auto& c : object.Components()) {
        const engine::Component& component = *c;
        if (std::type_index(typeid(component)) == type) return c.get();
    }
    return nullptr;
}

}  // namespace

engine::Component* ObjectUtil::GetOrAddComponent(engine::SceneObject& object, std::type_index type) {
    if (engine::Component* existing = FindExact(object, type)) return existing;
    const engine::ComponentType* registered = engine::ComponentRegistry::Find(type);
    // A registered type may still have no add function; both cases end in the error below.
    if (registered && registered->add) return &registered->add(object);
    engine::Log::Error("SceneObjectUtil->GetOrAddComponent: component [{}] can NOT be added.",
                       engine::ComponentRegistry::TypeName(type));
    return nullptr;
}

engine::Component* ObjectUtil::GetOrAddComponent(const engine::Component& component, std::type_index type) {
    return GetOrAddComponent(component.Owner(), type);
}

void ObjectUtil::RemoveComponent(engine::SceneObject& object, std::type_index type) {
    if (engine::Component* existing = FindExact(object, type)) engine::Destroy(existing);
}

const engine::SceneObject* ObjectUtil::LoadTemplate(std::string_view path) {
    if (path.empty()) return nullptr;
    const auto asset = engine::Resources::Load<engine::Template>(path);
    return asset ? asset->Root() : nullptr;
}

engine::SceneObject* ObjectUtil::Instantiate(const engine::SceneObject* original, engine::Node* parent,
                                             StayOption stayOption) {
    if (!original) return nullptr;
    // Only World passes true here. Reset clones with the same flag as Local, then has its
    // transform reset once the clone exists.
    engine::SceneObject& clone =
        engine::Engine::Current().Instantiate(*original, parent, stayOption == StayOption::World);
    if (stayOption == StayOption::Reset) TransformUtil::Reset(clone.GetNode());
    return &clone;
}

engine::SceneObject* ObjectUtil::Instantiate(const engine::Component* original, engine::Node* parent,
                                             StayOption stayOption) {
    // Clones the component's whole owner, not the component alone.
    return original ? Instantiate(&original->Owner(), parent, stayOption) : nullptr;
}

engine::SceneObject* ObjectUtil::Instantiate(std::string_view path, engine::Node* parent, StayOption stayOption) {
    return Instantiate(LoadTemplate(path), parent, stayOption);
}

engine::SceneObject& ObjectUtil::InstantiateOrCreate(const engine::SceneObject* original, engine::Node* parent,
                                                     StayOption stayOption) {
    if (engine::SceneObject* clone = Instantiate(original, parent, stayOption)) return *clone;
    engine::SceneObject& created = engine::Engine::Current().CreateObject("New Game Object");
    // CreateObject is given no parent, so the new object is attached afterwards with the same
    // stayOption.
    TransformUtil::SetParent(created.GetNode(), parent, stayOption);
    return created;
}

engine::SceneObject& ObjectUtil::InstantiateOrCreate(std::string_view path, engine::Node* parent,
                                                     StayOption stayOption) {
    return InstantiateOrCreate(LoadTemplate(path), parent, stayOption);
}

}  // namespace core
