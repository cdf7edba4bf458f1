#pragma once
// The engine: owns the scene's objects, runs the frame and everything scheduled in it.
//
// One Engine exists at a time (Engine::Current()); tests make their own. Engine::Step(dt) is the whole frame:
//   1. time advances
//   2. input is polled, then the UI event system dispatches pointer events        (Input, UIEvents)
//   3. OnStart for components not yet started
//   4. OnUpdate of active, enabled components in creation order
//   5. timed sequences resume                                                      (Sequences)
//   6. tweens and delayed calls advance                                            (Tweens)
//   7. animation controllers sample, run IK and compute skin matrices             (Animation)
//   8. OnLateUpdate
//   9. the publisher SDK delivers the results and events that are due              (Sdk)
//  10. particles, then physics triggers                                             (Particles, Physics)
//  11. the renderer draws, when one is attached                                     (Render)
//  12. end-of-frame waits resume, then the destroy queue is flushed                 (EndOfFrame)
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class FramePhase {
    Input,
    UIEvents,
    Sequences,
    Tweens,
    Animation,
    Sdk,
    Particles,
    Physics,
    Render,
    EndOfFrame,
    Count
};

// A service that runs in one or more phases of the frame (tweens, sequences, physics, the renderer...).
// Created on first use by Engine::GetSubsystem<T>(); T's constructor takes Engine& and schedules itself.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void Tick(FramePhase phase) = 0;
};

// Each subsystem type's place in an engine's table, handed out on first use: subsystems are looked up many times
// a frame (every tween, every Input call), and a lookup by type name hashes the name.
inline size_t NextSubsystemSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}
template <typename T>
size_t SubsystemSlot() {
    static const size_t slot = NextSubsystemSlot();
    return slot;
}

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    [[nodiscard]] static Engine& Current();
    [[nodiscard]] static bool HasCurrent();

    // One frame of dt seconds (scaled by Time::timeScale for game time).
    void Step(float dt);

    // A new active object, a root unless a parent is given. It keeps its local pose under the parent.
    SceneObject& CreateObject(std::string name, Node* parent = nullptr);

    // Destroyed at the end of the frame, with its children. Until then it is still in the hierarchy.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // Gone at once, hooks included.
    void DestroyImmediate(SceneObject* object);
    void DestroyImmediate(Component* component);

    // A copy of the hierarchy below `source` (a live object or a prototype) with its components; references
    // inside the copy point into the copy. keepWorld: the copy takes the source's world pose under the parent.
    SceneObject& Instantiate(const SceneObject& source, Node* parent = nullptr, bool keepWorld = false);
    // A copy that is itself a prototype (assets built from other assets: a template rooted at a model, an
    // instance nested in a template): under `parent`, which must be a prototype node, or as a new detached
    // root when `parent` is null. No hooks run; references inside the copy point into the copy.
    std::unique_ptr<SceneObject> InstantiatePrototype(const SceneObject& source);
    SceneObject& InstantiatePrototype(const SceneObject& source, Node& prototypeParent);

    // Scene changes: every root that does not survive is destroyed at once.
    void MarkSurvivesSceneChange(SceneObject& root);
    void UnloadScene();

    // Lifecycle hooks of objects made while a batch is open wait until the outermost batch closes, and then
    // run in creation order: every OnCreate/OnEnable of an object before the next object's. Scene loads and
    // Instantiate open one themselves; open one in code to build several objects that must see each other's
    // fields in their first hooks. To set the fields of a single new component first, use the initialiser
    // form of AddComponent instead (SceneObject.h).
    void BeginBatch();
    void EndBatch();

    // Application quit: OnQuit on every active, enabled component.
    void Quit();

    [[nodiscard]] HierarchyList<SceneObject> Roots() const { return HierarchyList<SceneObject>(m_roots); }
    // A root by name, or a path below a root ("Canvas/Main").
    [[nodiscard]] SceneObject* Find(std::string_view path) const;
    [[nodiscard]] SceneObject* FindWithTag(std::string_view tag) const;
    template <typename T>
    [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const {
        for (const OwnedNode& root : m_roots)
            if (T* t = root->Owner().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    [[nodiscard]] std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> all;
        for (const OwnedNode& root : m_roots)
            for (T* t : root->Owner().GetComponentsInChildren<T>(includeInactive)) all.push_back(t);
        return all;
    }

    template <typename T>
    T& GetSubsystem() {
        const size_t slot = SubsystemSlot<T>();
        if (slot < m_subsystemSlots.size() && m_subsystemSlots[slot]) return static_cast<T&>(*m_subsystemSlots[slot]);
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        if (slot >= m_subsystemSlots.size()) m_subsystemSlots.resize(slot + 1, nullptr);
        m_subsystemSlots[slot] = owned.get();
        m_subsystems.push_back(std::move(owned));
        return ref;
    }
    template <typename T>
    [[nodiscard]] T* FindSubsystem() const {
        const size_t slot = SubsystemSlot<T>();
        return slot < m_subsystemSlots.size() ? static_cast<T*>(m_subsystemSlots[slot]) : nullptr;
    }
    // Runs the subsystem in a phase, after those scheduled earlier in the same phase.
    void Schedule(FramePhase phase, Subsystem* subsystem);
    void Unschedule(Subsystem* subsystem);

    // A component's object stopped being active in the hierarchy (its sequences end).
    Event<Component&> componentDeactivated;
    // A component is about to be deleted.
    Event<Component&> componentDestroyed;

    [[nodiscard]] size_t ObjectCount() const { return m_objectCount; }
    [[nodiscard]] bool InFrame() const { return m_inFrame; }

private:
    friend class SceneObject;
    friend class Component;

    // Where the root is in m_roots, and taking it out of there.
    [[nodiscard]] size_t RootSlot(const SceneObject& root) const;
    [[nodiscard]] OwnedNode TakeRoot(SceneObject& root);
    void Track(Component& component);
    void DeliverActivation(SceneObject& object, bool nowActive);
    void DeliverEnable(Component& component);
    void DeliverDisable(Component& component);
    void RunStartPass();
    void RunUpdatePass(bool late);
    void FlushDestroyQueue();
    void DestroyTree(SceneObject& object);
    void DestroyComponentNow(Component& component);
    SceneObject& CloneTree(const SceneObject& source, Node* parent, CloneMap& map, const Node* copyRoot,
                           SceneObject* into = nullptr);
    static void RemapTree(SceneObject& copy, const CloneMap& map);
    // CloneTree and RemapTree with the handle watch around them.
    SceneObject& CloneInto(const SceneObject& source, Node* parent);
    void RunPhase(FramePhase phase);

    std::vector<OwnedNode> m_roots;  // the roots of the scene, owned here with everything below them
    size_t m_objectCount = 0;
    // Components in creation order that may override a per-frame hook. Destroyed ones, and those whose type
    // turned out not to override the hook, leave a null slot; the holes are squeezed out at the end of a frame
    // once they make up an eighth of the list, so a frame that destroys one object does not move every slot, or
    // once a second has passed without a new one, so a scene that went quiet does not keep stepping over them.
    static constexpr int kQuietFrames = 60;
    struct UpdateList {
        std::vector<Component*> slots;
        size_t holes = 0;
        size_t holesSeen = 0;  // at the end of the last frame
        int quietFrames = 0;   // frames since the number of holes last changed
    };
    static void Vacate(UpdateList& list, size_t slot, const Component& component);
    static void Squeeze(UpdateList& list, size_t Component::*slotOf);

    UpdateList m_updates;
    UpdateList m_lateUpdates;
    // Components waiting for OnStart, in creation order. The first m_startWaiting of them were not ready at the
    // last pass; none of those can be ready before it is enabled or destroyed (m_waitingWoke), so until then
    // the pass begins behind them.
    std::vector<Ref<Component>> m_pendingStart;
    size_t m_startWaiting = 0;
    bool m_waitingWoke = false;
    // Something may have become ready to start since the last start pass (a component was added or enabled):
    // without it the pass has nothing to do.
    bool m_startDue = false;
    struct Doomed {
        Ref<Object> target;
        bool object;  // a scene object; otherwise a component
    };
    std::vector<Doomed> m_destroyQueue;
    int m_batchDepth = 0;
    std::vector<Ref<SceneObject>> m_batchObjects;
    CloneMap m_spareCloneMap;  // emptied, its storage ready for the next Instantiate
    bool m_inFrame = false;
    bool m_shuttingDown = false;

    std::vector<std::unique_ptr<Subsystem>> m_subsystems;
    std::vector<Subsystem*> m_subsystemSlots;  // by SubsystemSlot<T>(); null where none was made
    std::array<std::vector<Subsystem*>, static_cast<size_t>(FramePhase::Count)> m_phases;
};

// Script-side shorthands for the current engine.
inline SceneObject& Instantiate(const SceneObject& source, Node* parent = nullptr, bool keepWorld = false) {
    return Engine::Current().Instantiate(source, parent, keepWorld);
}
inline void Destroy(SceneObject* object) {
    Engine::Current().Destroy(object);
}
inline void Destroy(Component* component) {
    Engine::Current().Destroy(component);
}

}  // namespace engine
