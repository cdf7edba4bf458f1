// Hooks that destroy or re-activate their own object while the engine is delivering hooks to it.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string> g_reentryJournal;

// Runs an action from one chosen hook, once; notes every hook as "name:Hook".
class Actor : public Component {
public:
    enum class Hook { Create, Enable, Disable, Destroy };
    Actor() = default;
    Actor(std::string label, Hook hook, std::function<void(Actor&)> action)
        : label(std::move(label)), hook(hook), action(std::move(action)) {}

    void OnCreate() override { Run("Create", Hook::Create); }
    void OnEnable() override { Run("Enable", Hook::Enable); }
    void OnDisable() override { Run("Disable", Hook::Disable); }
    void OnDestroy() override { Run("Destroy", Hook::Destroy); }
    void OnUpdate() override { ++updates; }

    std::string label;
    Hook hook = Hook::Create;
    std::function<void(Actor&)> action;
    int updates = 0;

private:
    void Run(const char* name, Hook which) {
        g_reentryJournal.push_back(label + ":" + name);
        if (which == hook && action) {
            auto once = std::move(action);
            action = nullptr;
            once(*this);
        }
    }
};

class HookReentryTest : public ::testing::Test {
protected:
    void SetUp() override { g_reentryJournal.clear(); }
    Engine engine;
};

}  // namespace

// A hook that takes its own object (or its own component) away at once must not tear it down twice.
TEST_F(HookReentryTest, DestroyImmediateOfTheObjectBeingDestroyedIsIgnored) {
    struct Case {
        const char* what;
        Actor::Hook hook;
        bool component;
    };
    for (const Case& c : {Case{"object from OnDisable", Actor::Hook::Disable, false},
                          Case{"object from OnDestroy", Actor::Hook::Destroy, false},
                          Case{"component from OnDestroy", Actor::Hook::Destroy, true}}) {
        SCOPED_TRACE(c.what);
        g_reentryJournal.clear();
        SceneObject& parent = engine.CreateObject("parent");
        SceneObject& child = engine.CreateObject("child", &parent.GetNode());
        const bool component = c.component;
        child.AddComponent<Actor>("a", c.hook, [component](Actor& self) {
            if (component)
                Engine::Current().DestroyImmediate(&self);
            else
                Engine::Current().DestroyImmediate(&self.Owner());
        });
        const size_t before = engine.ObjectCount();
        Ref<SceneObject> childRef(&child);
        engine.DestroyImmediate(&parent);
        EXPECT_FALSE(childRef.alive());
        EXPECT_EQ(engine.ObjectCount(), before - 2);
        EXPECT_EQ(g_reentryJournal, (std::vector<std::string>{"a:Create", "a:Enable", "a:Disable", "a:Destroy"}));
    }
}

// OnDisable turning its object back on: the object ends active and every component with it.
TEST_F(HookReentryTest, OnDisableReactivatingItsObjectLeavesEveryComponentEnabled) {
    SceneObject& object = engine.CreateObject("o");
    auto& first =
        object.AddComponent<Actor>("first", Actor::Hook::Disable, [](Actor& self) { self.Owner().SetActive(true); });
    auto& second = object.AddComponent<Actor>();
    second.label = "second";
    engine.Step(1.0f / 60);
    g_reentryJournal.clear();

    object.SetActive(false);
    EXPECT_TRUE(object.ActiveInHierarchy());
    EXPECT_TRUE(first.IsActiveAndEnabled());
    EXPECT_TRUE(second.IsActiveAndEnabled());
    EXPECT_EQ(g_reentryJournal, (std::vector<std::string>{"first:Disable", "first:Enable"}));
    engine.Step(1.0f / 60);
    EXPECT_EQ(first.updates, 2);
    EXPECT_EQ(second.updates, 2) << "the second component was left disabled on an active object";
}

// A component that removes itself (or an earlier one) while the engine walks the object's components must not
// make the engine skip the next component's hooks.
TEST_F(HookReentryTest, ComponentRemovedFromOnCreateDoesNotSkipTheNextOne) {
    for (Actor::Hook hook : {Actor::Hook::Create, Actor::Hook::Enable}) {
        SCOPED_TRACE(hook == Actor::Hook::Create ? "OnCreate" : "OnEnable");
        g_reentryJournal.clear();
        engine.BeginBatch();
        SceneObject& object = engine.CreateObject("o");
        object.AddComponent<Actor>("gone", hook, [](Actor& self) { Engine::Current().DestroyImmediate(&self); });
        auto& next = object.AddComponent<Actor>();
        next.label = "next";
        engine.EndBatch();
        EXPECT_EQ(object.Components().size(), 1u);
        EXPECT_EQ(std::count(g_reentryJournal.begin(), g_reentryJournal.end(), "next:Create"), 1)
            << testing::PrintToString(g_reentryJournal);
        EXPECT_EQ(std::count(g_reentryJournal.begin(), g_reentryJournal.end(), "next:Enable"), 1)
            << testing::PrintToString(g_reentryJournal);
        engine.DestroyImmediate(&object);
    }
}

// While a tree is torn down its hooks cannot move objects out of it (they would stay behind, dead) or into it
// (they would be deleted without their hooks).
TEST_F(HookReentryTest, ObjectsCannotBeMovedOutOfOrIntoATreeBeingDestroyed) {
    for (bool outOfTree : {true, false}) {
        SCOPED_TRACE(outOfTree ? "out of the tree" : "into the tree");
        g_reentryJournal.clear();
        SceneObject& bystander = engine.CreateObject("bystander");
        bystander.AddComponent<Actor>().label = "b";
        SceneObject& parent = engine.CreateObject("parent");
        SceneObject& child = engine.CreateObject("child", &parent.GetNode());
        Ref<SceneObject> bystanderRef(&bystander);
        child.AddComponent<Actor>("c", Actor::Hook::Disable, [outOfTree, bystanderRef](Actor& self) {
            if (outOfTree)
                self.GetNode().SetParent(nullptr);
            else
                bystanderRef->GetNode().SetParent(&self.GetNode());
        });
        const size_t before = engine.ObjectCount();
        Ref<SceneObject> childRef(&child);
        engine.DestroyImmediate(&parent);
        EXPECT_FALSE(childRef.alive());
        ASSERT_TRUE(bystanderRef.alive());
        EXPECT_EQ(engine.ObjectCount(), before - 2);
        EXPECT_EQ(engine.Roots(), (std::vector<SceneObject*>{&bystander}));
        EXPECT_EQ(std::count(g_reentryJournal.begin(), g_reentryJournal.end(), "c:Destroy"), 1);
        engine.DestroyImmediate(&bystander);
        EXPECT_EQ(std::count(g_reentryJournal.begin(), g_reentryJournal.end(), "b:Destroy"), 1);
    }
}
