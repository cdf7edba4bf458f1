#include "engine/core/Engine.h"

#include "engine/core/ComponentRegistry.h"

#include <algorithm>
#include <iterator>

namespace engine {
namespace {

Engine* g_current = nullptr;

// Notes the handles copied while a hierarchy is cloned; the outermost one applies them.
class CloneWatch {
public:
    CloneWatch() : m_previous(detail::g_refWatch) { detail::g_refWatch = &m_watch; }
    ~CloneWatch() { detail::g_refWatch = m_previous; }
    CloneWatch(const CloneWatch&) = delete;
    CloneWatch& operator=(const CloneWatch&) = delete;

    // A handle member the component's type did not register still points into the source after the copy
    // constructor ran (registered ones were remapped and are no longer noted): it now names the same part of
    // the copy, as a registered one would. The copy has the source's dynamic type, so the part sits at the same
    // offset from the object.
    void PointIntoCopy(const CloneMap& map) {
        auto noted = std::move(m_watch.noted);
        m_watch.noted.clear();
        for (auto& [handle, entry] : noted) {
            const auto [source, copy] = map.FindByLife(entry.life);
            if (!source) continue;
            const auto offset = static_cast<const char*>(entry.target) - reinterpret_cast<const char*>(source);
            entry.retarget(handle, reinterpret_cast<char*>(copy) + offset, copy->Life());
        }
    }

private:
    detail::RefWatch m_watch;
    detail::RefWatch* m_previous;
};

}  // namespace

Engine::Engine() {
    if (g_current) Log::Warning("a second Engine was created; the newest one is current");
    g_current = this;
    Time::Reset();
}

Engine::~Engine() {
    m_shuttingDown = true;
    while (!m_roots.empty()) DestroyTree(*m_roots.back());
    // Newest first; one that is gone is no longer found, so an older one's destructor cannot reach it.
    // (One made by a destructor on the way out is simply the next to go.)
    while (!m_subsystems.empty()) {
        std::unique_ptr<Subsystem> subsystem = std::move(m_subsystems.back());
        m_subsystems.pop_back();
        std::replace(m_subsystemSlots.begin(), m_subsystemSlots.end(), subsystem.get(),
                     static_cast<Subsystem*>(nullptr));
        Unschedule(subsystem.get());
        subsystem.reset();
    }
    if (g_current == this) g_current = nullptr;
}

Engine& Engine::Current() {
    if (!g_current) {
        Log::Error("no Engine exists; create one before making scene objects");
        std::abort();
    }
    return *g_current;
}

bool Engine::HasCurrent() {
    return g_current != nullptr;
}

void Engine::Step(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    m_inFrame = true;
    Time::unscaledDeltaTime = dt;
    Time::deltaTime = dt * Time::timeScale;
    Time::time += Time::deltaTime;
    Time::realtime += dt;
    ++Time::frameCount;

    RunPhase(FramePhase::Input);
    RunPhase(FramePhase::UIEvents);
    RunStartPass();
    RunUpdatePass(false);
    RunPhase(FramePhase::Sequences);
    RunPhase(FramePhase::Tweens);
    RunPhase(FramePhase::Animation);
    RunUpdatePass(true);
    RunPhase(FramePhase::Sdk);
    RunPhase(FramePhase::Particles);
    RunPhase(FramePhase::Physics);
    RunPhase(FramePhase::Render);
    RunPhase(FramePhase::EndOfFrame);
    FlushDestroyQueue();
    m_inFrame = false;
}

void Engine::RunPhase(FramePhase phase) {
    auto& scheduled = m_phases[static_cast<size_t>(phase)];
    for (size_t i = 0; i < scheduled.size(); ++i) scheduled[i]->Tick(phase);
}

void Engine::Schedule(FramePhase phase, Subsystem* subsystem) {
    m_phases[static_cast<size_t>(phase)].push_back(subsystem);
}

void Engine::Unschedule(Subsystem* subsystem) {
    for (auto& list : m_phases) std::erase(list, subsystem);
}

SceneObject& Engine::CreateObject(std::string name, Node* parent) {
    const bool prototype = parent && parent->Owner().IsPrototype();
    auto* object = new SceneObject(std::move(name), prototype);
    object->m_node.AttachTo(parent, -1);
    if (prototype) return *object;
    Register(*object);
    object->m_activeInHierarchy = parent ? parent->Owner().ActiveInHierarchy() : true;
    if (m_batchDepth > 0) m_batchObjects.emplace_back(object);
    return *object;
}

void Engine::Register(SceneObject& object) {
    ++m_objectCount;
    if (!object.m_node.Parent()) m_roots.push_back(&object);
}

void Engine::Unregister(SceneObject& object) {
    --m_objectCount;
    if (!object.m_node.Parent()) std::erase(m_roots, &object);
}

void Engine::Track(Component& component) {
    component.m_updateSlot = m_updates.slots.size();
    m_updates.slots.push_back(&component);
    component.m_lateUpdateSlot = m_lateUpdates.slots.size();
    m_lateUpdates.slots.push_back(&component);
    m_pendingStart.emplace_back(&component);
    m_startDue = true;
}

void Engine::Vacate(UpdateList& list, size_t slot, const Component& component) {
    if (slot < list.slots.size() && list.slots[slot] == &component) {
        list.slots[slot] = nullptr;
        list.dirty = true;
    }
}

void Engine::Squeeze(UpdateList& list, bool (*keep)(const Component&), size_t Component::*slotOf) {
    if (!list.dirty) return;
    list.dirty = false;
    std::erase_if(list.slots, [keep](Component* c) { return !c || !keep(*c); });
    for (size_t i = 0; i < list.slots.size(); ++i) list.slots[i]->*slotOf = i;
}

void Engine::DeliverActivation(SceneObject& object, bool nowActive) {
    Ref<SceneObject> guard(&object);
    // A hook may remove components (or add them, which delivers their own hooks), so walk a snapshot.
    std::vector<Ref<Component>> components;
    components.reserve(object.m_components.size());
    for (const auto& c : object.m_components) components.emplace_back(c.get());
    for (size_t i = 0; i < components.size() && guard; ++i) {
        Ref<Component> c = components[i];
        if (!c) continue;
        // A hook turned the object back the other way; that change delivered its own hooks.
        if (object.m_activeInHierarchy != nowActive) return;
        if (nowActive) {
            if (!c->m_created) {
                c->m_created = true;
                c->OnCreate();
            }
            if (c && c->m_enabled && !c->m_enableDelivered && object.m_activeInHierarchy) DeliverEnable(*c);
        } else {
            if (c->m_enableDelivered) DeliverDisable(*c);
            if (c && c->m_created) componentDeactivated.Invoke(*c);
        }
    }
}

void Engine::DeliverEnable(Component& component) {
    if (component.m_enableDelivered) return;
    component.m_enableDelivered = true;
    if (!component.m_started) m_startDue = true;
    component.OnEnable();
}

void Engine::DeliverDisable(Component& component) {
    if (!component.m_enableDelivered) return;
    component.m_enableDelivered = false;
    component.OnDisable();
}

void Engine::BeginBatch() {
    ++m_batchDepth;
}

void Engine::EndBatch() {
    if (m_batchDepth == 0 || --m_batchDepth > 0) return;
    auto objects = std::move(m_batchObjects);
    m_batchObjects.clear();
    for (auto& object : objects)
        if (object && object->m_activeInHierarchy) DeliverActivation(*object, true);
}

void Engine::RunStartPass() {
    if (!m_startDue) return;
    m_startDue = false;
    auto pending = std::move(m_pendingStart);
    m_pendingStart.clear();
    // Those not ready yet keep their places at the front, moved down over the started ones.
    size_t waiting = 0;
    for (size_t i = 0; i < pending.size(); ++i) {
        Component* c = pending[i].get();
        if (!c || c->m_started) continue;
        if (!c->m_created || !c->IsActiveAndEnabled()) {
            if (waiting != i) pending[waiting] = std::move(pending[i]);
            ++waiting;
            continue;
        }
        c->m_started = true;
        c->OnStart();
    }
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(waiting), pending.end());
    // Components made during the pass wait for the next frame, behind those still waiting.
    std::move(m_pendingStart.begin(), m_pendingStart.end(), std::back_inserter(pending));
    m_pendingStart = std::move(pending);
}

void Engine::RunUpdatePass(bool late) {
    UpdateList& list = late ? m_lateUpdates : m_updates;
    // Components made during the pass wait for their OnStart on the next frame.
    const size_t count = list.slots.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list.slots[i];
        // OnEnable delivered and not taken back: enabled, created and active in the hierarchy.
        if (!c || !c->m_started || !c->m_enableDelivered) continue;
        if (late) {
            c->OnLateUpdate();
            if (list.slots[i] == c && !c->m_wantsLateUpdate) list.dirty = true;
        } else {
            c->OnUpdate();
            if (list.slots[i] == c && !c->m_wantsUpdate) list.dirty = true;
        }
    }
}

void Engine::Destroy(SceneObject* object) {
    if (!object || !object->Life()->alive || object->IsDestroyPending()) return;
    if (object->IsPrototype()) {
        Log::Error("Destroy: {} belongs to an asset and cannot be destroyed", object->Name());
        return;
    }
    object->Life()->destroyPending = true;
    m_destroyQueue.emplace_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component || !component->Life()->alive || component->IsDestroyPending()) return;
    if (component->Owner().IsPrototype()) {
        Log::Error("Destroy: a component of {} belongs to an asset and cannot be destroyed", component->Name());
        return;
    }
    component->Life()->destroyPending = true;
    m_destroyQueue.emplace_back(component);
}

void Engine::DestroyImmediate(SceneObject* object) {
    if (!object || !object->Life()->alive || object->Life()->destroying || object->IsPrototype()) return;
    DestroyTree(*object);
}

void Engine::DestroyImmediate(Component* component) {
    if (!component || !component->Life()->alive || component->Life()->destroying || component->Owner().IsPrototype())
        return;
    DestroyComponentNow(*component);
}

void Engine::FlushDestroyQueue() {
    // OnDestroy may destroy more; keep going until the queue is empty.
    while (!m_destroyQueue.empty()) {
        auto queue = std::move(m_destroyQueue);
        m_destroyQueue.clear();
        for (auto& ref : queue) {
            Object* target = ref.get();
            if (!target) continue;
            if (auto* object = dynamic_cast<SceneObject*>(target))
                DestroyTree(*object);
            else if (auto* component = dynamic_cast<Component*>(target))
                DestroyComponentNow(*component);
        }
    }
    Squeeze(
        m_updates, [](const Component& c) { return c.m_wantsUpdate; }, &Component::m_updateSlot);
    Squeeze(
        m_lateUpdates, [](const Component& c) { return c.m_wantsLateUpdate; }, &Component::m_lateUpdateSlot);
}

void Engine::DestroyTree(SceneObject& root) {
    if (root.Life()->destroying) return;  // a hook of the tree being torn down asked again
    std::vector<Ref<SceneObject>> tree;
    auto collect = [&](auto&& self, SceneObject& object) -> void {
        tree.emplace_back(&object);
        object.Life()->destroyPending = true;
        object.Life()->destroying = true;
        for (auto& c : object.m_components) c->Life()->destroying = true;
        for (Node* child : object.m_node.Children()) self(self, child->Owner());
    };
    collect(collect, root);

    for (auto& object : tree) {
        if (!object || !object->m_activeInHierarchy) continue;
        object->m_activeInHierarchy = false;
        DeliverActivation(*object, false);
    }
    for (auto& object : tree) {
        if (!object) continue;
        for (size_t i = 0; i < object->m_components.size(); ++i) {
            Component& c = *object->m_components[i];
            if (!c.Life()->alive) continue;
            c.Life()->destroyPending = true;
            if (c.m_created) c.OnDestroy();
        }
    }
    for (auto& object : tree) {
        if (!object) continue;
        for (auto& c : object->m_components) {
            componentDestroyed.Invoke(*c);
            Vacate(m_updates, c->m_updateSlot, *c);
            Vacate(m_lateUpdates, c->m_lateUpdateSlot, *c);
            c->Life()->alive = false;
        }
        object->Life()->alive = false;
        --m_objectCount;
    }
    if (!root.m_node.Parent()) std::erase(m_roots, &root);
    root.m_node.Detach();
    delete &root;
}

void Engine::DestroyComponentNow(Component& component) {
    Ref<Component> guard(&component);
    component.Life()->destroyPending = true;
    component.Life()->destroying = true;
    DeliverDisable(component);
    if (guard && component.m_created) {
        componentDeactivated.Invoke(component);
        component.OnDestroy();
    }
    if (!guard) return;
    componentDestroyed.Invoke(component);
    Vacate(m_updates, component.m_updateSlot, component);
    Vacate(m_lateUpdates, component.m_lateUpdateSlot, component);
    component.Life()->alive = false;
    auto& list = component.m_owner->m_components;
    ++component.m_owner->m_componentsRevision;
    std::erase_if(list, [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
}

SceneObject& Engine::Instantiate(const SceneObject& source, Node* parent, bool keepWorld) {
    BeginBatch();
    CloneWatch watch;
    CloneMap map;
    SceneObject& copy = CloneTree(source, parent, map, nullptr);
    if (keepWorld) {
        copy.m_node.SetPosition(source.GetNode().Position());
        copy.m_node.SetRotation(source.GetNode().Rotation());
        // The same world scale, as SetParent keeping the world does.
        const glm::vec3 worldScale = source.GetNode().LossyScale();
        const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
        copy.m_node.SetLocalScale(glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                                            parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                                            parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z));
    }
    RemapTree(copy, map);
    watch.PointIntoCopy(map);
    EndBatch();
    return copy;
}

std::unique_ptr<SceneObject> Engine::InstantiatePrototype(const SceneObject& source) {
    auto root = SceneObject::NewPrototype(source.m_name);
    CloneWatch watch;
    CloneMap map;
    CloneTree(source, nullptr, map, nullptr, root.get());
    RemapTree(*root, map);
    watch.PointIntoCopy(map);
    return root;
}

SceneObject& Engine::InstantiatePrototype(const SceneObject& source, Node& prototypeParent) {
    if (!prototypeParent.Owner().IsPrototype()) {
        Log::Error("InstantiatePrototype: {} is not part of a prototype; the copy goes into the scene",
                   prototypeParent.Owner().Name());
        return Instantiate(source, &prototypeParent);
    }
    CloneWatch watch;
    CloneMap map;
    SceneObject& copy = CloneTree(source, &prototypeParent, map, nullptr);
    RemapTree(copy, map);
    watch.PointIntoCopy(map);
    return copy;
}

void Engine::RemapTree(SceneObject& copy, const CloneMap& map) {
    // References are remapped once every copy exists, so forward references work too.
    auto remap = [&](auto&& self, SceneObject& object) -> void {
        for (auto& c : object.m_components) ComponentRegistry::RemapReferences(*c, map);
        for (Node* child : object.m_node.Children()) self(self, child->Owner());
    };
    remap(remap, copy);
}

SceneObject& Engine::CloneTree(const SceneObject& source, Node* parent, CloneMap& map, const Node* copyRoot,
                               SceneObject* into) {
    SceneObject& copy = into ? *into : CreateObject(source.m_name, parent);
    if (!copyRoot) copyRoot = &copy.m_node;
    copy.m_tag = source.m_tag;
    copy.m_layer = source.m_layer;
    const Node& from = source.m_node;
    copy.m_node.m_localPosition = from.m_localPosition;
    copy.m_node.m_localRotation = from.m_localRotation;
    copy.m_node.m_localScale = from.m_localScale;
    copy.m_node.m_rect = from.m_rect;
    copy.m_node.MarkDirty();
    copy.SetActive(source.m_activeSelf);
    map.Add(&source, &copy);
    map.AddNode(&from, &copy.m_node);
    for (const auto& component : source.m_components) {
        // Handles the copy constructor copies are noted, so that unregistered ones can be pointed into the copy.
        if (detail::g_refWatch) detail::g_refWatch->recording = true;
        Component* clone = component->Ops().clone(*component);
        if (detail::g_refWatch) detail::g_refWatch->recording = false;
        if (!clone) {
            Log::Error(
                "Instantiate: {} of {} cannot be copied (it has neither a copy nor a default constructor); "
                "the copy goes without it",
                ComponentRegistry::TypeName(component->Ops().type), source.m_name);
            continue;
        }
        copy.Attach(std::unique_ptr<Component>(clone), component->Ops());
        map.Add(component.get(), clone);
    }
    // A copy placed inside its own source is not part of what it copies.
    for (Node* child : from.m_children)
        if (child != copyRoot) CloneTree(child->Owner(), &copy.m_node, map, copyRoot);
    return copy;
}

void Engine::MarkSurvivesSceneChange(SceneObject& root) {
    SceneObject* top = &root;
    while (top->Parent()) top = top->Parent();
    if (top != &root)
        Log::Warning("{} is not a root; its root {} survives scene changes instead", root.Name(), top->Name());
    top->m_survivesSceneChange = true;
}

void Engine::UnloadScene() {
    std::vector<Ref<SceneObject>> doomed;
    for (SceneObject* root : m_roots)
        if (!root->m_survivesSceneChange) doomed.emplace_back(root);
    for (auto& root : doomed)
        if (root) DestroyTree(*root);
}

void Engine::Quit() {
    auto visit = [&](auto&& self, SceneObject& object) -> void {
        if (!object.m_activeInHierarchy) return;
        for (size_t i = 0; i < object.m_components.size(); ++i) {
            Component& c = *object.m_components[i];
            if (c.m_enabled && c.m_created) c.OnQuit();
        }
        for (Node* child : object.m_node.Children()) self(self, child->Owner());
    };
    auto roots = m_roots;
    for (SceneObject* root : roots) visit(visit, *root);
}

SceneObject* Engine::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (SceneObject* root : m_roots) {
        if (root->Name() != rootName) continue;
        if (slash == std::string_view::npos) return root;
        if (Node* node = root->GetNode().Find(path.substr(slash + 1))) return &node->Owner();
    }
    return nullptr;
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    auto visit = [&](auto&& self, SceneObject& object) -> bool {
        if (!object.m_activeInHierarchy) return false;
        if (object.m_tag == tag) {
            found = &object;
            return true;
        }
        for (Node* child : object.m_node.Children())
            if (self(self, child->Owner())) return true;
        return false;
    };
    for (SceneObject* root : m_roots)
        if (visit(visit, *root)) break;
    return found;
}

}  // namespace engine
