// The lifecycle at its edges: hooks that edit the scene while the engine walks it, batches, engine teardown.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Shared by the hooks of all Noters, in the order they ran. The fixture empties it before each
// test; the teardown test at the end has no fixture and clears it itself.
std::vector<std::string> g_edgeJournal;

// Journals each hook as "label:Hook" and can run an action from create, enable or update. An
// action set after AddComponent misses the create and enable hooks that have already run, unless a
// batch or an inactive object held them back.
class Noter : public Component {
public:
    Noter() = default;
    explicit Noter(std::string label) : label(std::move(label)) {}
    void OnCreate() override { Note("Create", onCreate); }
    void OnEnable() override { Note("Enable", onEnable); }
    void OnUpdate() override { Note("Update", onUpdate); }
    void OnDisable() override { Note("Disable", nullptr); }
    void OnDestroy() override { Note("Destroy", nullptr); }

    std::string label;
    std::function<void(Noter&)> onCreate, onEnable, onUpdate;

private:
    // The entry goes in before the action runs, so whatever the action sets off is listed after
    // the hook that caused it.
    void Note(const char* hook, const std::function<void(Noter&)>& action) {
        g_edgeJournal.push_back(label + ":" + hook);
        if (action) action(*this);
    }
};

class LifecycleEdgeTest : public ::testing::Test {
protected:
    void SetUp() override { g_edgeJournal.clear(); }
    long Count(const std::string& entry) const { return std::count(g_edgeJournal.begin(), g_edgeJournal.end(), entry); }
    Engine engine;
};

}  // namespace

TEST_F(LifecycleEdgeTest, ComponentAddedFromOnEnableGetsItsHooksOnce) {
    SceneObject& o = engine.CreateObject("o");
    Noter& first = o.AddComponent<Noter>("first");
    // The first OnEnable ran inside AddComponent, before this action existed; switching the object
    // off and on below brings it about. The size check keeps a later enable from adding another
    // component.
    first.onEnable = [](Noter& self) {
        if (self.GetComponents<Noter>().size() == 1) self.Owner().AddComponent<Noter>("added");
    };
    o.SetActive(false);
    g_edgeJournal.clear();
    o.SetActive(true);
    // The new component gets its hooks from AddComponent, inside the first one's OnEnable. The
    // engine's own walk over the components must not enable it a second time.
    EXPECT_EQ(g_edgeJournal, (std::vector<std::string>{"first:Enable", "added:Create", "added:Enable"}));
    engine.Step(1.0f / 60);
    EXPECT_EQ(Count("added:Update"), 1);
}

TEST_F(LifecycleEdgeTest, OnCreateDestroyingItsOwnObjectEndsItCleanly) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
        g_edgeJournal.clear();
        // The batch holds the hooks back, so onCreate can still be assigned before OnCreate runs.
        engine.BeginBatch();
        SceneObject& doomed = engine.CreateObject("doomed");
        Ref<SceneObject> doomedRef(&doomed);
        doomed.AddComponent<Noter>("d").onCreate = [immediate](Noter& self) {
            if (immediate)
                Engine::Current().DestroyImmediate(&self.Owner());
            else
                Engine::Current().Destroy(&self.Owner());
        };
        doomed.AddComponent<Noter>("d2");
        // Comes behind the doomed object in the batch, to show that delivery carries on past it.
        engine.CreateObject("after").AddComponent<Noter>("after");
        engine.EndBatch();
        engine.Step(1.0f / 60);
        EXPECT_FALSE(doomedRef.alive());
        EXPECT_EQ(Count("after:Update"), 1);
        EXPECT_EQ(Count("d:Destroy"), 1);
        // A deferred destroy leaves the object alive to the end of the frame, so it still gets one
        // update; an immediate one leaves nothing to update.
        EXPECT_EQ(Count("d:Update"), immediate ? 0 : 1);
        // Left in place, this object would update in the next round too and raise its
        // "after:Update" count to 2.
        engine.DestroyImmediate(engine.Find("after"));
    }
}

// Destroying a component and then its object in one frame, or an object made in a batch that never closed.
TEST_F(LifecycleEdgeTest, EachHookRunsOnceWhenDestroysOverlap) {
    SceneObject& o = engine.CreateObject("o");
    Noter& part = o.AddComponent<Noter>("part");
    o.AddComponent<Noter>("rest");
    // The part is now due twice, once alone and once with its object, and the object itself is
    // queued twice.
    engine.Destroy(&part);
    engine.Destroy(&o);
    engine.Destroy(&o);
    engine.Step(1.0f / 60);
    for (const char* entry : {"part:Disable", "part:Destroy", "rest:Disable", "rest:Destroy"})
        EXPECT_EQ(Count(entry), 1) << entry;
    EXPECT_TRUE(engine.Roots().empty());

    g_edgeJournal.clear();
    engine.BeginBatch();
    // Batches nest: only closing the outermost one delivers the waiting hooks.
    engine.BeginBatch();
    SceneObject& early = engine.CreateObject("early");
    early.AddComponent<Noter>("early");
    engine.EndBatch();
    EXPECT_TRUE(g_edgeJournal.empty()) << "the inner batch closing delivers nothing";
    // The object goes while its hooks still wait. Closing the batch must not reach for it, and it
    // gets no OnDisable or OnDestroy since it never had an OnCreate.
    engine.DestroyImmediate(&early);
    engine.EndBatch();
    EXPECT_TRUE(g_edgeJournal.empty()) << "never created, so never destroyed: "
                                       << testing::PrintToString(g_edgeJournal);
    engine.EndBatch();  // unbalanced: ignored
}

// Moving between active and inactive parents delivers exactly one OnEnable or OnDisable per change.
TEST_F(LifecycleEdgeTest, SetParentBetweenActiveAndInactiveParents) {
    SceneObject& on = engine.CreateObject("on");
    SceneObject& off = engine.CreateObject("off");
    off.SetActive(false);
    SceneObject& o = engine.CreateObject("o", &on.GetNode());
    o.AddComponent<Noter>("o");
    g_edgeJournal.clear();
    struct Move {
        SceneObject* parent;
        std::vector<std::string> expected;
    };
    // Only a change of the effective state counts. Moving to the same inactive parent again, or
    // from the root to an active parent, leaves that state alone and so expects no hook.
    for (const Move& m : {Move{&off, {"o:Disable"}}, Move{&off, {}}, Move{nullptr, {"o:Enable"}}, Move{&on, {}},
                          Move{&off, {"o:Disable"}}, Move{&on, {"o:Enable"}}}) {
        g_edgeJournal.clear();
        o.GetNode().SetParent(m.parent ? &m.parent->GetNode() : nullptr);
        EXPECT_EQ(g_edgeJournal, m.expected) << (m.parent ? m.parent->Name() : "root");
        EXPECT_EQ(o.ActiveInHierarchy(), !m.parent || m.parent->ActiveSelf());
    }
}

TEST_F(LifecycleEdgeTest, DestroyImmediateFromOnUpdateOfTheSameOrAnotherComponent) {
    struct Case {
        const char* what;
        int victim;  // index of the component the updater destroys (the updater is 1)
    };
    // The three victims cover each side of the update loop's position: already visited, being
    // visited and still to come.
    for (const Case& c : {Case{"earlier", 0}, Case{"itself", 1}, Case{"later", 2}}) {
        SCOPED_TRACE(c.what);
        g_edgeJournal.clear();
        SceneObject& o = engine.CreateObject("o");
        // A braced list is evaluated left to right, so the components are added as n0, n1, n2 and
        // an index matches its name.
        std::vector<Noter*> noters{&o.AddComponent<Noter>("n0"), &o.AddComponent<Noter>("n1"),
                                   &o.AddComponent<Noter>("n2")};
        Ref<Noter> victim(noters[static_cast<size_t>(c.victim)]);
        // The handle, unlike a raw pointer, notices that the victim is gone. When n0 or n2 was the
        // victim, n1 runs this again on the second step and get() then gives null.
        noters[1]->onUpdate = [victim](Noter&) { Engine::Current().DestroyImmediate(victim.get()); };
        engine.Step(1.0f / 60);
        engine.Step(1.0f / 60);
        EXPECT_FALSE(victim.alive());
        EXPECT_EQ(o.Components().size(), 2u);
        const std::string v = "n" + std::to_string(c.victim);
        EXPECT_EQ(Count(v + ":Destroy"), 1);
        // n0 and n1 had their update before or during the destroy; n2 was removed before its turn
        // came.
        EXPECT_EQ(Count(v + ":Update"), c.victim == 2 ? 0 : 1);
        for (int i = 0; i < 3; ++i) {
            if (i == c.victim) continue;
            // The survivors must be updated on both steps: removing an entry mid-walk may neither
            // skip a neighbour nor visit it twice.
            EXPECT_EQ(Count("n" + std::to_string(i) + ":Update"), 2) << i;
        }
        engine.DestroyImmediate(&o);
    }
}

namespace {

class Late;
// Made first; on the way out it tells a subsystem made after it that it is leaving.
class Early : public Subsystem {
public:
    explicit Early(Engine& engine) : m_engine(engine) {}
    ~Early() override;
    void Tick(FramePhase) override {}

private:
    Engine& m_engine;
};
class Late : public Subsystem {
public:
    // Puts itself on the engine's schedule, so the engine holds a pointer to it for as long as it
    // takes part in frames.
    explicit Late(Engine& engine) { engine.Schedule(FramePhase::Tweens, this); }
    void Tick(FramePhase) override { ++ticks; }
    int ticks = 0;
    // Static, because it is read after the engine and both subsystems are gone.
    static inline int s_seenByEarly = 0;
};
Early::~Early() {
    // The later subsystem is already gone by now, so the engine must not hand it out.
    if (m_engine.FindSubsystem<Late>()) ++Late::s_seenByEarly;
}

// Keeps a handle to an object across the engine's end.
class Watcher : public Subsystem {
public:
    explicit Watcher(Engine&) {}
    void Tick(FramePhase) override {}
    ~Watcher() override { targetAliveAtEnd = target.alive(); }
    Ref<SceneObject> target;
    // Starts as true, so the test also fails if the destructor never ran.
    static inline bool targetAliveAtEnd = true;
};

}  // namespace

TEST(EngineTeardown, PendingDestroysAndSubsystemsEndCleanly) {
    Late::s_seenByEarly = 0;
    {
        Engine engine;
        engine.GetSubsystem<Early>();
        engine.GetSubsystem<Late>();
        SceneObject& o = engine.CreateObject("o");
        engine.CreateObject("child", &o.GetNode()).AddComponent<Noter>("child");
        engine.GetSubsystem<Watcher>().target = &o;
        engine.Step(1.0f / 60);
        EXPECT_EQ(engine.GetSubsystem<Late>().ticks, 1);
        // Queued, but no further frame comes: the engine's end has to deal with the object while
        // it is still waiting.
        engine.Destroy(&o);
        g_edgeJournal.clear();
    }
    EXPECT_EQ(Late::s_seenByEarly, 0);
    EXPECT_FALSE(Watcher::targetAliveAtEnd) << "objects go before the subsystems";
    // Each hook once, though the object was both queued for destruction and still in the scene.
    EXPECT_EQ(g_edgeJournal, (std::vector<std::string>{"child:Disable", "child:Destroy"}));
}
