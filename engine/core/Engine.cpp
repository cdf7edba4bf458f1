#include "engine/core/Engine.h"

#include "engine/core/ComponentRegistry.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace engine {

namespace detail {

struct RefWatch {
    struct Noted {
        const void* target;  // the address the handle held
        LifeId life;
        RetargetHandle retarget;
    };
    bool recording = false;
    std::unordered_map<void*, Noted> noted;
};

void NoteHandle(void* handle, const void* target, LifeId life, RetargetHandle retarget) {
    if (g_refWatch->recording && target && !life.Empty())
        g_refWatch->noted[handle] = {target, life, retarget};
    else
        g_refWatch->noted.erase(handle);
}

void ForgetHandle(void* handle) {
    g_refWatch->noted.erase(handle);
}

}  // namespace detail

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
        if (m_watch.noted.empty()) return;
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

// Handles to a few objects or components, kept on the stack while there are at most four (the usual case:
// a hook walk over one object's components, the objects of a small tree being destroyed).
template <typename T>
class Handles {
public:
    void Add(T* target) {
        if (m_size < m_inline.size())
            m_inline[m_size] = Ref<T>(target);
        else
            m_more.emplace_back(target);
        ++m_size;
    }
    [[nodiscard]] size_t Size() const { return m_size; }
    Ref<T>& operator[](size_t i) { return i < m_inline.size() ? m_inline[i] : m_more[i - m_inline.size()]; }

private:
    std::array<Ref<T>, 4> m_inline;
    std::vector<Ref<T>> m_more;
    size_t m_size = 0;
};

}  // namespace

Engine::Engine() {
    if (g_current) Log::Warning("a second Engine was created; the newest one is current");
    g_current = this;
    Time::Reset();
}

Engine::~Engine() {
    m_shuttingDown = true;
    while (!m_roots.empty()) DestroyTree(m_roots.back()->Owner());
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
    OwnedNode owned(&object->m_node);
    if (parent)
        parent->Adopt(std::move(owned), -1);
    else
        m_roots.push_back(std::move(owned));
    if (prototype) return *object;
    ++m_objectCount;
    object->m_activeInHierarchy = parent ? parent->Owner().ActiveInHierarchy() : true;
    if (m_batchDepth > 0) m_batchObjects.emplace_back(object);
    return *object;
}

size_t Engine::RootSlot(const SceneObject& root) const {
    const auto at =
        std::find_if(m_roots.begin(), m_roots.end(), [&](const OwnedNode& node) { return node.get() == &root.m_node; });
    return static_cast<size_t>(at - m_roots.begin());
}

OwnedNode Engine::TakeRoot(SceneObject& root) {
    const size_t slot = RootSlot(root);
    if (slot == m_roots.size()) return nullptr;
    OwnedNode owned = std::move(m_roots[slot]);
    m_roots.erase(m_roots.begin() + static_cast<std::ptrdiff_t>(slot));
    return owned;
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
        ++list.holes;
    }
}

void Engine::Squeeze(UpdateList& list, size_t Component::*slotOf) {
    if (list.holes == 0) return;
    if (list.holes != list.holesSeen) {
        list.holesSeen = list.holes;
        list.quietFrames = 0;
    } else {
        ++list.quietFrames;
    }
    if (list.holes * 8 < list.slots.size() && list.quietFrames < kQuietFrames) return;
    list.holes = 0;
    list.holesSeen = 0;
    list.quietFrames = 0;
    std::erase(list.slots, nullptr);
    for (size_t i = 0; i < list.slots.size(); ++i) list.slots[i]->*slotOf = i;
}

void Engine::DeliverActivation(SceneObject& object, bool nowActive) {
    Ref<SceneObject> guard(&object);
    // A hook may remove components (or add them, which delivers their own hooks), so walk a snapshot.
    Handles<Component> components;
    for (const auto& c : object.m_components) components.Add(c.get());
    for (size_t i = 0; i < components.Size() && guard; ++i) {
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
    if (!component.m_started) {
        m_startDue = true;
        if (component.m_awaitingStart) m_waitingWoke = true;
    }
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
    std::vector<Ref<SceneObject>> objects;
    objects.swap(m_batchObjects);
    for (auto& object : objects)
        if (object && object->m_activeInHierarchy) DeliverActivation(*object, true);
    // The list's storage serves the next batch.
    objects.clear();
    if (m_batchObjects.empty()) m_batchObjects.swap(objects);
}

void Engine::RunStartPass() {
    if (!m_startDue) return;
    m_startDue = false;
    std::vector<Ref<Component>> pending;
    pending.swap(m_pendingStart);
    // Those not ready yet keep their places at the front, moved down over the started ones. Those left
    // waiting by the last pass are still not ready unless one of them was enabled or destroyed since.
    size_t waiting = m_waitingWoke ? 0 : std::min(m_startWaiting, pending.size());
    m_waitingWoke = false;
    for (size_t i = waiting; i < pending.size(); ++i) {
        Component* c = pending[i].get();
        if (!c || c->m_started) continue;
        if (!c->m_created || !c->IsActiveAndEnabled()) {
            c->m_awaitingStart = true;
            if (waiting != i) pending[waiting] = std::move(pending[i]);
            ++waiting;
            continue;
        }
        c->m_awaitingStart = false;
        c->m_started = true;
        c->OnStart();
    }
    m_startWaiting = waiting;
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
            if (list.slots[i] == c && !c->m_wantsLateUpdate) Vacate(list, i, *c);
        } else {
            c->OnUpdate();
            if (list.slots[i] == c && !c->m_wantsUpdate) Vacate(list, i, *c);
        }
    }
}

void Engine::Destroy(SceneObject* object) {
    if (!object || !object->IsAlive() || object->IsDestroyPending()) return;
    if (object->IsPrototype()) {
        Log::Error("Destroy: {} belongs to an asset and cannot be destroyed", object->Name());
        return;
    }
    object->m_destroyPending = true;
    m_destroyQueue.push_back(Doomed{Ref<Object>(object), true});
}

void Engine::Destroy(Component* component) {
    if (!component || !component->IsAlive() || component->IsDestroyPending()) return;
    if (component->Owner().IsPrototype()) {
        Log::Error("Destroy: a component of {} belongs to an asset and cannot be destroyed", component->Name());
        return;
    }
    component->m_destroyPending = true;
    m_destroyQueue.push_back(Doomed{Ref<Object>(component), false});
}

void Engine::DestroyImmediate(SceneObject* object) {
    if (!object || !object->IsAlive() || object->m_destroying || object->IsPrototype()) return;
    DestroyTree(*object);
}

void Engine::DestroyImmediate(Component* component) {
    if (!component || !component->IsAlive() || component->m_destroying || component->Owner().IsPrototype()) return;
    DestroyComponentNow(*component);
}

void Engine::FlushDestroyQueue() {
    // OnDestroy may destroy more; keep going until the queue is empty.
    while (!m_destroyQueue.empty()) {
        std::vector<Doomed> queue;
        queue.swap(m_destroyQueue);
        for (auto& doomed : queue) {
            Object* target = doomed.target.get();
            if (!target) continue;
            if (doomed.object)
                DestroyTree(*static_cast<SceneObject*>(target));
            else
                DestroyComponentNow(*static_cast<Component*>(target));
        }
        // The queue's storage serves the next frame.
        queue.clear();
        if (m_destroyQueue.empty()) m_destroyQueue.swap(queue);
    }
    Squeeze(m_updates, &Component::m_updateSlot);
    Squeeze(m_lateUpdates, &Component::m_lateUpdateSlot);
}

void Engine::DestroyTree(SceneObject& root) {
    if (root.m_destroying) return;  // a hook of the tree being torn down asked again
    Handles<SceneObject> tree;
    auto collect = [&](auto&& self, SceneObject& object) -> void {
        tree.Add(&object);
        object.m_destroyPending = true;
        object.m_destroying = true;
        for (auto& c : object.m_components) {
            c->m_destroying = true;
            // Its entry in the start list goes at the next pass.
            if (c->m_awaitingStart) m_waitingWoke = true;
        }
        for (const OwnedNode& child : object.m_node.m_children) self(self, child->Owner());
    };
    collect(collect, root);

    for (size_t i = 0; i < tree.Size(); ++i) {
        SceneObject* object = tree[i].get();
        if (!object || !object->m_activeInHierarchy) continue;
        object->m_activeInHierarchy = false;
        DeliverActivation(*object, false);
    }
    for (size_t i = 0; i < tree.Size(); ++i) {
        SceneObject* object = tree[i].get();
        if (!object) continue;
        for (size_t index = 0; index < object->m_components.size(); ++index) {
            Component& c = *object->m_components[index];
            if (!c.IsAlive()) continue;
            c.m_destroyPending = true;
            if (c.m_created) c.OnDestroy();
        }
    }
    for (size_t i = 0; i < tree.Size(); ++i) {
        SceneObject* object = tree[i].get();
        if (!object) continue;
        for (auto& c : object->m_components) {
            componentDestroyed.Invoke(*c);
            Vacate(m_updates, c->m_updateSlot, *c);
            Vacate(m_lateUpdates, c->m_lateUpdateSlot, *c);
            c->EndLife();
        }
        object->EndLife();
        --m_objectCount;
    }
    // Its owner lets go of it, and the objects go with the node that owns them.
    OwnedNode owned = root.m_node.Parent() ? root.m_node.Detach() : TakeRoot(root);
    owned.reset();
}

void Engine::DestroyComponentNow(Component& component) {
    Ref<Component> guard(&component);
    component.m_destroyPending = true;
    component.m_destroying = true;
    if (component.m_awaitingStart) m_waitingWoke = true;
    DeliverDisable(component);
    if (guard && component.m_created) {
        componentDeactivated.Invoke(component);
        component.OnDestroy();
    }
    if (!guard) return;
    componentDestroyed.Invoke(component);
    Vacate(m_updates, component.m_updateSlot, component);
    Vacate(m_lateUpdates, component.m_lateUpdateSlot, component);
    component.EndLife();
    auto& list = component.m_owner->m_components;
    ++component.m_owner->m_componentsRevision;
    component.m_owner->m_node.MarkLayoutChanged(true);
    std::erase_if(list, [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
}

SceneObject& Engine::Instantiate(const SceneObject& source, Node* parent, bool keepWorld) {
    BeginBatch();
    SceneObject& copy = CloneInto(source, parent);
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
    EndBatch();
    return copy;
}

SceneObject& Engine::CloneInto(const SceneObject& source, Node* parent) {
    // The watch ends with the copy, before any hook runs.
    CloneWatch watch;
    // The map's storage is kept from the last copy (a copy made from inside this one makes its own).
    CloneMap map = std::move(m_spareCloneMap);
    map.Clear();
    SceneObject& copy = CloneTree(source, parent, map, nullptr);
    RemapTree(copy, map);
    watch.PointIntoCopy(map);
    map.Clear();
    m_spareCloneMap = std::move(map);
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
        for (const OwnedNode& child : object.m_node.m_children) self(self, child->Owner());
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
    for (const OwnedNode& child : from.m_children)
        if (child.get() != copyRoot) CloneTree(child->Owner(), &copy.m_node, map, copyRoot);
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
    for (const OwnedNode& root : m_roots)
        if (!root->Owner().m_survivesSceneChange) doomed.emplace_back(&root->Owner());
    for (auto& root : doomed)
        if (root) DestroyTree(*root);
}

void Engine::Quit() {
    // A hook may destroy or move objects at once, so each object's components and children are walked from
    // handles taken before the hooks run.
    auto visit = [&](auto&& self, SceneObject& object) -> void {
        Ref<SceneObject> guard(&object);
        if (!object.m_activeInHierarchy) return;
        Handles<Component> components;
        for (const auto& c : object.m_components) components.Add(c.get());
        for (size_t i = 0; i < components.Size() && guard; ++i)
            if (Component* c = components[i].get(); c && c->m_enabled && c->m_created) c->OnQuit();
        if (!guard) return;
        Handles<SceneObject> children;
        for (const OwnedNode& child : object.m_node.m_children) children.Add(&child->Owner());
        for (size_t i = 0; i < children.Size(); ++i)
            if (SceneObject* child = children[i].get()) self(self, *child);
    };
    Handles<SceneObject> roots;
    for (const OwnedNode& root : m_roots) roots.Add(&root->Owner());
    for (size_t i = 0; i < roots.Size(); ++i)
        if (SceneObject* root = roots[i].get()) visit(visit, *root);
}

SceneObject* Engine::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const OwnedNode& root : m_roots) {
        if (root->Owner().Name() != rootName) continue;
        if (slash == std::string_view::npos) return &root->Owner();
        if (Node* node = root->Find(path.substr(slash + 1))) return &node->Owner();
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
        for (const OwnedNode& child : object.m_node.m_children)
            if (self(self, child->Owner())) return true;
        return false;
    };
    for (const OwnedNode& root : m_roots)
        if (visit(visit, root->Owner())) break;
    return found;
}

}  // namespace engine
