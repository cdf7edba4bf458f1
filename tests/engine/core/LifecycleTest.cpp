/*
 * Pins down the order in which the engine calls a component's hooks, and how its clock advances.
 * Recorder components write each hook to one shared journal, and the tests compare the whole
 * journal, so an extra, missing or misplaced call fails. Create and enable run as soon as an
 * object is active and no batch is open; start and update need an engine step. The journal is
 * cleared before each test, and also inside a test where only the later hooks matter.
 */
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Records every hook into a shared journal as "name:Hook".
std::vector<std::string> g_lifecycleJournal;

// Entries carry the object's name, so give each object one recorder and a name of its own. OnStart
// and the first OnUpdate are noted separately to show which came first.
class Recorder : public Component {
public:
    void OnCreate() override { Note("Create"); }
    void OnEnable() override { Note("Enable"); }
    void OnStart() override { Note("Start"); }
    void OnUpdate() override {
        ++updates;
        // Only the first update is noted, so stepping more frames does not lengthen the expected
        // journals; the counter tells how many there were.
        if (updates == 1) Note("Update");
    }
    void OnDisable() override { Note("Disable"); }
    void OnDestroy() override { Note("Destroy"); }
    int updates = 0;

private:
    void Note(const char* hook) { g_lifecycleJournal.push_back(Name() + ":" + hook); }
};

// Makes a new object with a recorder from its first update.
class Spawner : public Component {
public:
    void OnUpdate() override {
        if (spawned) return;
        // Set before the object is made, so the component spawns once however many frames follow.
        spawned = true;
        Engine::Current().CreateObject("spawned").AddComponent<Recorder>();
    }
    bool spawned = false;
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_lifecycleJournal.clear(); }
    Engine engine;
};

}  // namespace

TEST_F(LifecycleTest, BatchDeliversCreateAndEnableInOrderBeforeAnyStart) {
    engine.BeginBatch();
    SceneObject& a = engine.CreateObject("a");
    a.AddComponent<Recorder>();
    SceneObject& hidden = engine.CreateObject("hidden");
    // Switched off before the recorder is added, so closing the batch has no hook to deliver for
    // it.
    hidden.SetActive(false);
    hidden.AddComponent<Recorder>();
    SceneObject& b = engine.CreateObject("b", &a.GetNode());
    b.AddComponent<Recorder>();
    EXPECT_TRUE(g_lifecycleJournal.empty()) << "hooks must wait for the batch to close";
    engine.EndBatch();
    engine.Step(1.0f / 60);

    // Create and enable come in pairs, object by object in creation order. Every start then runs
    // before the first update, so an update can rely on what the others set up in OnStart.
    const std::vector<std::string> expected{"a:Create", "a:Enable", "b:Create", "b:Enable",
                                            "a:Start",  "b:Start",  "a:Update", "b:Update"};
    EXPECT_EQ(g_lifecycleJournal, expected);

    // The inactive object is created only when first activated.
    g_lifecycleJournal.clear();
    hidden.SetActive(true);
    EXPECT_EQ(g_lifecycleJournal, (std::vector<std::string>{"hidden:Create", "hidden:Enable"}));
    hidden.SetActive(false);
    hidden.SetActive(true);
    // Create belongs to the first activation only; later ones bring just enable. No start shows up
    // because no frame was stepped.
    EXPECT_EQ(g_lifecycleJournal,
              (std::vector<std::string>{"hidden:Create", "hidden:Enable", "hidden:Disable", "hidden:Enable"}));
}

TEST_F(LifecycleTest, StartRunsOnceBeforeFirstUpdateAlsoForObjectsMadeDuringAFrame) {
    engine.CreateObject("spawner").AddComponent<Spawner>();
    engine.Step(1.0f / 60);
    // Made during the updates of this frame, the object is created and enabled at once but waits
    // for the next frame to start.
    EXPECT_EQ(g_lifecycleJournal, (std::vector<std::string>{"spawned:Create", "spawned:Enable"}));
    engine.Step(1.0f / 60);
    engine.Step(1.0f / 60);
    EXPECT_EQ(g_lifecycleJournal,
              (std::vector<std::string>{"spawned:Create", "spawned:Enable", "spawned:Start", "spawned:Update"}));
    // Three steps less the one it was made in.
    EXPECT_EQ(engine.FindObjectOfType<Recorder>()->updates, 2);
}

TEST_F(LifecycleTest, DisabledComponentIsNotUpdatedAndStartsWhenEnabled) {
    SceneObject& a = engine.CreateObject("a");
    auto& recorder = a.AddComponent<Recorder>();
    // Create and enable have already run inside AddComponent, so this adds a disable. Start is
    // still outstanding and must not run while the component is off.
    recorder.SetEnabled(false);
    engine.Step(1.0f / 60);
    EXPECT_EQ(recorder.updates, 0);
    EXPECT_EQ(g_lifecycleJournal, (std::vector<std::string>{"a:Create", "a:Enable", "a:Disable"}));
    recorder.SetEnabled(true);
    engine.Step(1.0f / 60);
    EXPECT_EQ(recorder.updates, 1);
    EXPECT_EQ(g_lifecycleJournal.back(), "a:Update");
}

// Shows an object from its third update, in the middle of a frame.
class Shower : public Component {
public:
    void OnUpdate() override {
        // Counts first, then compares, so the target appears in exactly the third update, after
        // that frame's starts are over.
        if (++updates == 3 && target) target->SetActive(true);
    }
    SceneObject* target = nullptr;
    int updates = 0;
};

TEST_F(LifecycleTest, WaitingComponentsStartInCreationOrderWhenShownAfterIdleFrames) {
    SceneObject& first = engine.CreateObject("first");
    first.SetActive(false);
    first.AddComponent<Recorder>();
    SceneObject& second = engine.CreateObject("second");
    second.SetActive(false);
    second.AddComponent<Recorder>();
    SceneObject& late = engine.CreateObject("late");
    late.SetActive(false);
    late.AddComponent<Recorder>();
    // The first two objects stay hidden through the idle frames, which tests that waiting
    // components keep their place in the start order.
    engine.CreateObject("shower").AddComponent<Shower>().target = &late;
    for (int i = 0; i < 4; ++i) engine.Step(1.0f / 60);
    // "late" was shown during the third frame's updates: it starts on the fourth.
    EXPECT_EQ(g_lifecycleJournal,
              (std::vector<std::string>{"late:Create", "late:Enable", "late:Start", "late:Update"}));

    // Shown in the other order between frames, the two start in the order they were made.
    g_lifecycleJournal.clear();
    // Create and enable follow the order of activation: second, then first. Start and update
    // follow the order of creation: first, then second. "late" is updated in this step as well,
    // but its first update was noted before the clear.
    second.SetActive(true);
    first.SetActive(true);
    engine.Step(1.0f / 60);
    EXPECT_EQ(g_lifecycleJournal,
              (std::vector<std::string>{"second:Create", "second:Enable", "first:Create", "first:Enable", "first:Start",
                                        "second:Start", "first:Update", "second:Update"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameWithDisableBeforeDestroy) {
    SceneObject& parent = engine.CreateObject("parent");
    SceneObject& child = engine.CreateObject("child", &parent.GetNode());
    child.AddComponent<Recorder>();
    Ref<SceneObject> childRef(&child);
    // Lets the child start and update first, so that the entries left after the clear come from
    // the destroy alone.
    engine.Step(1.0f / 60);
    g_lifecycleJournal.clear();

    // Called between frames, this only queues the child. It stays findable and its handle valid
    // until the next step ends.
    engine.Destroy(&child);
    EXPECT_EQ(parent.GetNode().ChildCount(), 1) << "still a child until the frame ends";
    EXPECT_TRUE(childRef.alive());
    EXPECT_EQ(parent.GetNode().Find("child"), &child.GetNode());
    engine.Step(1.0f / 60);
    EXPECT_EQ(parent.GetNode().ChildCount(), 0);
    EXPECT_FALSE(childRef.alive());
    EXPECT_EQ(childRef.get(), nullptr);
    EXPECT_EQ(g_lifecycleJournal, (std::vector<std::string>{"child:Disable", "child:Destroy"}));
}

TEST_F(LifecycleTest, DestroyingAParentTakesItsChildrenAndDestroyImmediateIsAtOnce) {
    SceneObject& parent = engine.CreateObject("parent");
    parent.AddComponent<Recorder>();
    SceneObject& child = engine.CreateObject("child", &parent.GetNode());
    child.AddComponent<Recorder>();
    Ref<SceneObject> childRef(&child);
    const size_t before = engine.ObjectCount();
    engine.DestroyImmediate(&parent);
    EXPECT_FALSE(childRef.alive());
    EXPECT_EQ(engine.ObjectCount(), before - 2);
    // The whole tree is disabled, parent first, before anything in it is destroyed. So an
    // OnDisable can still reach the other objects of the tree.
    EXPECT_EQ(g_lifecycleJournal,
              (std::vector<std::string>{"parent:Create", "parent:Enable", "child:Create", "child:Enable",
                                        "parent:Disable", "child:Disable", "parent:Destroy", "child:Destroy"}));
    // One more frame after the removal: both recorders were still waiting to start when they were
    // destroyed, and the engine must not visit them now.
    engine.Step(1.0f / 60);
}

TEST_F(LifecycleTest, SceneUnloadKeepsSurvivingRoots) {
    SceneObject& kept = engine.CreateObject("kept");
    engine.MarkSurvivesSceneChange(kept);
    // Held through a handle, since a plain reference could not be asked after the unload whether
    // the object still exists.
    Ref<SceneObject> gone(&engine.CreateObject("gone"));
    engine.UnloadScene();
    EXPECT_FALSE(gone.alive());
    EXPECT_EQ(engine.Find("kept"), &kept);
}

TEST_F(LifecycleTest, TimeFollowsStepsAndTimeScale) {
    engine.Step(0.5f);
    Time::timeScale = 0.5f;
    engine.Step(1.0f);
    // The first step counts in full, the second at half speed: 0.5 + 1.0 * 0.5 = 1.0. The real
    // clock ignores the scale and reads 0.5 + 1.0 = 1.5.
    EXPECT_FLOAT_EQ(Time::time, 1.0f);
    EXPECT_FLOAT_EQ(Time::realtime, 1.5f);
    EXPECT_FLOAT_EQ(Time::deltaTime, 0.5f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 1.0f);
    EXPECT_EQ(Time::frameCount, 2);
}

// A week of 1/60 s frames: a float clock stops moving at 524,288 s and runs fast long before.
TEST_F(LifecycleTest, TimeKeepsItsPaceAfterDaysOfFrames) {
    // From 262,144 a float moves in steps of 1/32 s, so adding 1/60 rounds up to 0.03125 and 60
    // frames would pass as 1.875 s. From 524,288 the steps are 1/16 s and 1/60 rounds away to
    // nothing. The tolerance below needs a double.
    for (const double start : {262'144.0, 524'288.0, 604'800.0}) {
        SCOPED_TRACE(start);
        // Moves both clocks forward directly instead of stepping through days of frames.
        Time::time = Time::realtime = start;
        for (int i = 0; i < 60; ++i) engine.Step(1.0f / 60.0f);
        EXPECT_NEAR(Time::time - start, 1.0, 1e-6);
        EXPECT_NEAR(Time::realtime - start, 1.0, 1e-6);
    }
}

// A component whose first hook must see a field set by the code that adds it (an emitter told not to play).
class Configured : public Component {
public:
    bool playOnAwake = true;
    bool playedAtCreate = false;
    std::string siblingAtCreate;
    // Copies what it sees at this moment into fields, because the test can look only after
    // AddComponent has returned.
    void OnCreate() override {
        playedAtCreate = playOnAwake;
        if (auto* recorder = GetComponent<Recorder>()) siblingAtCreate = recorder->Name();
    }
};

TEST_F(LifecycleTest, AddComponentWithAnInitialiserSetsFieldsBeforeTheFirstHook) {
    SceneObject& object = engine.CreateObject("emitter");
    object.AddComponent<Recorder>();
    bool ownerKnown = false;
    // The initialiser runs between attaching the component and its first hook: Owner() already
    // works, and what is set here is what OnCreate reads.
    auto& configured = object.AddComponent<Configured>([&](Configured& c) {
        ownerKnown = &c.Owner() == &object;
        c.playOnAwake = false;
    });
    EXPECT_TRUE(ownerKnown) << "the initialiser runs on a component already on its object";
    EXPECT_FALSE(configured.playedAtCreate);
    // The recorder was added earlier, so OnCreate can already find it on the same object.
    EXPECT_EQ(configured.siblingAtCreate, "emitter");

    // On an inactive object the hook waits for activation, and the field is still the one set.
    SceneObject& hidden = engine.CreateObject("hidden");
    hidden.SetActive(false);
    // The initialiser runs right away even here; only OnCreate is put off until the object is
    // activated.
    auto& later = hidden.AddComponent<Configured>([](Configured& c) { c.playOnAwake = false; });
    hidden.SetActive(true);
    EXPECT_FALSE(later.playedAtCreate);
    // Without an initialiser the constructor's value is what OnCreate sees.
    EXPECT_TRUE(engine.CreateObject("plain").AddComponent<Configured>().playedAtCreate);
}
