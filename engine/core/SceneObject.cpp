#include "engine/core/SceneObject.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace engine {

SceneObject::SceneObject(std::string name, bool prototype)
    : m_name(std::move(name)), m_activeInHierarchy(!prototype), m_prototype(prototype), m_node(*this) {}

// Only its owner deletes an object (its parent's node, the engine's roots or its asset), after letting go of it.
SceneObject::~SceneObject() {
    m_node.DestroyChildren();
    m_components.clear();
}

std::unique_ptr<SceneObject> SceneObject::NewPrototype(std::string name) {
    return std::unique_ptr<SceneObject>(new SceneObject(std::move(name), true));
}

void SceneObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    m_node.MarkLayoutChanged(true);
    RefreshActivation();
}

void SceneObject::Attach(std::unique_ptr<Component> component, const ComponentOps& ops) {
    Component& c = *component;
    c.m_owner = this;
    c.m_ops = &ops;
    m_components.push_back(std::move(component));
    ++m_componentsRevision;
    m_node.MarkLayoutChanged(true);
    if (m_prototype) return;
    Engine& engine = Engine::Current();
    engine.Track(c);
    if (engine.m_batchDepth > 0) {
        if (engine.m_batchObjects.empty() || engine.m_batchObjects.back().raw() != this)
            engine.m_batchObjects.emplace_back(this);
        return;
    }
    if (m_activeInHierarchy) engine.DeliverActivation(*this, true);
}

void SceneObject::AttachInitialised(std::unique_ptr<Component> component, const ComponentOps& ops,
                                    const std::function<void(Component&)>& init) {
    Component& c = *component;
    if (m_prototype) {
        Attach(std::move(component), ops);
        init(c);
        return;
    }
    // Inside a batch the hooks wait for its end, so the initialiser runs first.
    Engine& engine = Engine::Current();
    engine.BeginBatch();
    Attach(std::move(component), ops);
    init(c);
    engine.EndBatch();
}

void SceneObject::MoveUnder(Node* parent) {
    if (parent && parent->Owner().m_prototype != m_prototype) {
        Log::Error("SceneObject::SetParent: {} cannot move between a prototype and the scene", m_name);
        return;
    }
    // A tree being torn down keeps its shape: what left it would stay behind dead, what joined it would be
    // deleted without its hooks.
    if (m_destroying || (parent && parent->Owner().m_destroying)) {
        Log::Error("SceneObject::SetParent: {} cannot move while it or its new parent is being destroyed", m_name);
        return;
    }
    // A prototype's tree is owned from its root, which its asset owns: a part moved out of every tree would be
    // nobody's, a root moved into another tree would have two owners.
    if (m_prototype && !parent) {
        Log::Error("SceneObject::SetParent: {} is part of a prototype and cannot become a root", m_name);
        return;
    }
    if (m_prototype && !m_node.Parent()) {
        Log::Error("SceneObject::SetParent: {} is the root of a prototype and cannot move into another", m_name);
        return;
    }
    OwnedNode self = m_node.Parent() ? m_node.Detach() : Engine::Current().TakeRoot(*this);
    if (parent)
        parent->Adopt(std::move(self), -1);
    else
        Engine::Current().m_roots.push_back(std::move(self));
    RefreshActivation();
}

void SceneObject::RefreshActivation() {
    if (m_prototype) return;
    // Work out every change first, then deliver hooks, so a hook that edits the hierarchy sees a settled state.
    std::vector<std::pair<Ref<SceneObject>, bool>> changes;
    auto walk = [&](auto&& self, SceneObject& object, bool parentActive) -> void {
        const bool nowActive = parentActive && object.m_activeSelf;
        if (nowActive != object.m_activeInHierarchy) {
            object.m_activeInHierarchy = nowActive;
            changes.emplace_back(&object, nowActive);
        }
        for (const OwnedNode& child : object.m_node.m_children) self(self, child->Owner(), nowActive);
    };
    const SceneObject* parent = Parent();
    walk(walk, *this, parent ? parent->m_activeInHierarchy : true);

    Engine& engine = Engine::Current();
    for (auto& [object, nowActive] : changes) {
        if (!object || object->m_activeInHierarchy != nowActive) continue;
        if (nowActive && engine.m_batchDepth > 0) {
            engine.m_batchObjects.push_back(object);
            continue;
        }
        engine.DeliverActivation(*object, nowActive);
    }
}

int SceneObject::RootIndex() const {
    if (m_prototype) return 0;
    return static_cast<int>(Engine::Current().RootSlot(*this));
}

void SceneObject::SetRootIndex(int index) {
    if (m_prototype) return;
    auto& roots = Engine::Current().m_roots;
    const auto from = roots.begin() + static_cast<std::ptrdiff_t>(Engine::Current().RootSlot(*this));
    const auto to = roots.begin() + std::clamp(index, 0, static_cast<int>(roots.size()) - 1);
    if (from < to)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);
}

}  // namespace engine
