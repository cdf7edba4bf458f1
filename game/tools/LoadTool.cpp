#include "game/tools/LoadTool.h"

#include "core/ObjectUtil.h"
#include "core/TransformUtil.h"

namespace {

// Compares exact types: a component of a class derived from `type` does not match.
bool IsOfType(const engine::Component& component, std::type_index type) {
    return std::type_index(typeid(component)) == type;
}

engine::Component* FindOnObject(const engine::SceneObject& object, std::type_index type) {
    for (const auto& c : object.Components())
        if (IsOfType(*c, type)) return c.get();
    return nullptr;
}

// Searches depth-first with the object itself first, so a match on the object wins over one below
// it, and an earlier child's whole branch is searched before the next child.
engine::Component* FindBelow(const engine::SceneObject& object, std::type_index type, bool includeInactive) {
    // An inactive object ends its branch, and this holds for the starting object too.
    if (!includeInactive && !object.ActiveInHierarchy()) return nullptr;
    if (engine::Component* found = FindOnObject(object, type)) return found;
    for (engine::Node* child : object.GetNode().Children())
        if (engine::Component* found = FindBelow(child->Owner(), type, includeInactive)) return found;
    return nullptr;
}

}  // namespace

void LoadTool::SetParent(engine::SceneObject* object, engine::Node* parent, TransStayOption stayOption) {
    if (!object) return;
    engine::Node& node = object->GetNode();
    // True only for World. Non and Local both attach with the local values kept, and Non then
    // clears them below.
    node.SetParent(parent, stayOption == TransStayOption::World);
    // Must follow the parenting: the reset pose is relative to the new parent, which puts the node
    // at that parent's origin.
    if (stayOption == TransStayOption::Non) core::TransformUtil::Reset(node);
}

void LoadTool::SetParent(engine::Component* component, engine::Node* parent, TransStayOption stayOption) {
    if (component) SetParent(&component->Owner(), parent, stayOption);
}

engine::SceneObject* LoadTool::Instantiate(const engine::SceneObject* original, engine::Node* parent,
                                           TransStayOption stayOption) {
    if (!original) return nullptr;
    // Cloned without a parent first, then parented, so every option goes through the one rule of SetParent.
    engine::SceneObject& clone = engine::Engine::Current().Instantiate(*original, nullptr, false);
    SetParent(&clone, parent, stayOption);
    return &clone;
}

engine::SceneObject* LoadTool::Instantiate(std::string_view path, engine::Node* parent, TransStayOption stayOption) {
    if (path.empty()) return nullptr;
    return Instantiate(core::ObjectUtil::LoadTemplate(path), parent, stayOption);
}

engine::SceneObject& LoadTool::InstantiateOrCreate(const engine::SceneObject* original, engine::Node* parent,
                                                   TransStayOption stayOption) {
    // A null result here means there was no template, so an empty object takes its place and goes
    // through the same parenting.
    if (engine::SceneObject* clone = Instantiate(original, parent, stayOption)) return *clone;
    engine::SceneObject& created = engine::Engine::Current().CreateObject("New Game Object");
    SetParent(&created, parent, stayOption);
    return created;
}

engine::SceneObject& LoadTool::InstantiateOrCreate(std::string_view path, engine::Node* parent,
                                                   TransStayOption stayOption) {
    return InstantiateOrCreate(core::ObjectUtil::LoadTemplate(path), parent, stayOption);
}

engine::Component* LoadTool::AddByType(std::type_index type, engine::SceneObject& object) {
    const engine::ComponentType* registered = engine::ComponentRegistry::Find(type);
    if (registered && registered->add) return &registered->add(object);
    engine::Log::Error("MelloLoad->GetOrAddComponent: component [{}] can NOT be added.",
                       engine::ComponentRegistry::TypeName(type));
    return nullptr;
}

engine::Component* LoadTool::GetOrAddComponent(std::type_index type, engine::SceneObject& object) {
    // Looking first keeps repeated calls from stacking up components of the same exact type.
    if (engine::Component* existing = FindOnObject(object, type)) return existing;
    return AddByType(type, object);
}

engine::Component* LoadTool::GetOrAddComponent(std::type_index type, const engine::Component& component) {
    return GetOrAddComponent(type, component.Owner());
}

engine::Component* LoadTool::GetOrAddComponentInChildren(std::type_index type, engine::SceneObject& object,
                                                         bool includeInactive) {
    if (engine::Component* existing = FindBelow(object, type, includeInactive)) return existing;
    return AddByType(type, object);
}
