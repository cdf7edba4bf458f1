#include "engine/core/SceneObject.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace engine {

SceneObject::SceneObject(std::string name, bool prototype)
    : m_name(std::move(name)), m_activeInHierarchy(!prototype), m_prototype(prototype), m_node(*this) {}

SceneObject::~SceneObject() {
    // Children belong to their parent object.
    while (!m_node.m_children.empty()) {
        Node* child = m_node.m_children.back();
        child->Detach();
        delete &child->Owner();
    }
    m_node.Detach();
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
    if (Life()->destroying || (parent && parent->Owner().Life()->destroying)) {
        Log::Error("SceneObject::SetParent: {} cannot move while it or its new parent is being destroyed", m_name);
        return;
    }
    const bool wasRoot = m_node.Parent() == nullptr;
    m_node.Detach();
    if (!m_prototype) {
        auto& roots = Engine::Current().m_roots;
        if (wasRoot) roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
        if (!parent) roots.push_back(this);
    }
    m_node.AttachTo(parent, -1);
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
        for (Node* child : object.m_node.Children()) self(self, child->Owner(), nowActive);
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
    const auto& roots = Engine::Current().m_roots;
    return static_cast<int>(std::find(roots.begin(), roots.end(), this) - roots.begin());
}

void SceneObject::SetRootIndex(int index) {
    if (m_prototype) return;
    auto& roots = Engine::Current().m_roots;
    roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
    index = std::clamp(index, 0, static_cast<int>(roots.size()));
    roots.insert(roots.begin() + index, this);
}

}  // namespace engine
