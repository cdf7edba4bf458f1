// Who deletes scene objects, and when: each exactly once, children before their parents, moved children with
// their new owner; handles that outlive their objects; hooks that destroy while the engine walks the scene.
// The address sanitizer build turns any double delete or read of a freed object here into a failure.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string> g_deleted;  // object names, as their parts are deleted
std::vector<std::string> g_hooks;

// Notes its object's name when it is deleted; runs an action from OnQuit or OnDestroy.
class Part : public Component {
public:
    Part() = default;
    explicit Part(std::string label) : label(std::move(label)) {}
    Part(const Part&) = default;
    ~Part() override { g_deleted.push_back(label); }
    void OnQuit() override { Run("Quit", onQuit); }
    void OnDestroy() override { Run("Destroy", onDestroy); }

    std::string label;
    std::function<void()> onQuit, onDestroy;

private:
    void Run(const char* hook, const std::function<void()>& action) {
        g_hooks.push_back(label + ":" + hook);
        if (action) action();
    }
};

// root { a { a1, a2 }, b }, and a second root r2; each object with a Part of its name.
struct Scene {
    std::map<std::string, SceneObject*> objects;
    std::map<std::string, Ref<SceneObject>> handles;

    explicit Scene(Engine& engine) {
        Add(engine, "root", nullptr);
        Add(engine, "a", "root");
        Add(engine, "a1", "a");
        Add(engine, "a2", "a");
        Add(engine, "b", "root");
        Add(engine, "r2", nullptr);
    }
    void Add(Engine& engine, const std::string& name, const char* parent) {
        SceneObject& o = engine.CreateObject(name, parent ? &objects.at(parent)->GetNode() : nullptr);
        o.AddComponent<Part>(name);
        objects[name] = &o;
        handles[name] = Ref<SceneObject>(&o);
    }
    SceneObject& operator[](const std::string& name) const { return *objects.at(name); }
    [[nodiscard]] std::vector<std::string> Alive() const {
        std::vector<std::string> alive;
        for (const auto& [name, handle] : handles)
            if (handle) alive.push_back(name);
        return alive;
    }
};

}  // namespace

TEST(Ownership, EveryObjectIsDeletedOnceAfterItsChildrenAndMovedChildrenGoWithTheirNewOwner) {
    struct Case {
        const char* what;
        std::function<void(Engine&, Scene&)> act;
        std::vector<std::string> deleted;  // by the act, in order
        std::vector<std::string> alive;
    };
    const Case cases[] = {
        {"Destroy, at the end of the frame",
         [](Engine& e, Scene& s) {
             e.Destroy(&s["root"]);
             e.Step(1.0f / 60);
         },
         {"b", "a2", "a1", "a", "root"},
         {"r2"}},
        {"DestroyImmediate of an inner object",
         [](Engine& e, Scene& s) { e.DestroyImmediate(&s["a"]); },
         {"a2", "a1", "a"},
         {"b", "r2", "root"}},
        {"a child moved under another root outlives its old parent",
         [](Engine& e, Scene& s) {
             s["a1"].GetNode().SetParent(&s["r2"].GetNode());
             e.DestroyImmediate(&s["root"]);
         },
         {"b", "a2", "a", "root"},
         {"a1", "r2"}},
        {"a subtree moved to the roots outlives its old parent",
         [](Engine& e, Scene& s) {
             s["a"].GetNode().SetParent(nullptr);
             s["a"].GetNode().SetAsFirstSibling();
             e.Destroy(&s["root"]);
             e.Step(1.0f / 60);
         },
         {"b", "root"},
         {"a", "a1", "a2", "r2"}},
        {"a moved child goes with its new parent, from its new place",
         [](Engine& e, Scene& s) {
             s["b"].GetNode().SetParent(&s["a"].GetNode());
             s["b"].GetNode().SetSiblingIndex(0);
             e.DestroyImmediate(&s["a"]);
         },
         {"a2", "a1", "b", "a"},
         {"r2", "root"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_deleted.clear();
        std::vector<std::string> rest;
        {
            Engine engine;
            Scene scene(engine);
            c.act(engine, scene);
            EXPECT_EQ(g_deleted, c.deleted);
            EXPECT_EQ(scene.Alive(), c.alive);
            EXPECT_EQ(engine.ObjectCount(), c.alive.size());
            size_t inTheTree = 0;
            for (SceneObject* root : engine.Roots()) inTheTree += root->GetComponentsInChildren<Part>(true).size();
            EXPECT_EQ(inTheTree, c.alive.size()) << "every object left is reachable from the roots";
            g_deleted.clear();
        }
        // The engine's end deletes what is left, each once.
        std::vector<std::string> left = g_deleted;
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.alive);
    }
}

TEST(Ownership, AStaleHandleNeverReadsTheObjectThatTookItsSlot) {
    const size_t livesBefore = detail::LivesInUse();
    Ref<SceneObject> fromAnEngineThatEnded;
    {
        Engine old;
        fromAnEngineThatEnded = Ref<SceneObject>(&old.CreateObject("old"));
    }
    {
        Engine engine;
        SceneObject& first = engine.CreateObject("first");
        const Ref<SceneObject> stale(&first);
        const LifeId firstLife = first.Life();
        engine.DestroyImmediate(&first);

        SceneObject& next = engine.CreateObject("next");
        ASSERT_EQ(next.Life().slot, firstLife.slot) << "the freed slot is handed on";
        EXPECT_EQ(stale.get(), nullptr);
        const Ref<SceneObject> copyOfStale = stale;
        EXPECT_EQ(copyOfStale, nullptr);
        EXPECT_FALSE(stale == Ref<SceneObject>(&next));
        EXPECT_EQ(fromAnEngineThatEnded.get(), nullptr);

        // Objects the engine ended and then deleted gave their slots back once: live objects never share one.
        std::vector<Ref<SceneObject>> doomed;
        for (int i = 0; i < 8; ++i) doomed.emplace_back(&engine.CreateObject("doomed"));
        for (auto& d : doomed) engine.Destroy(d.get());
        engine.Step(1.0f / 60);
        std::vector<std::uint32_t> slots;
        for (int i = 0; i < 16; ++i) slots.push_back(engine.CreateObject("new").Life().slot);
        std::sort(slots.begin(), slots.end());
        EXPECT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end());
        for (auto& d : doomed) EXPECT_EQ(d, nullptr);
    }
    EXPECT_EQ(detail::LivesInUse(), livesBefore);
}

// OnQuit and OnDestroy taking objects away at once, ahead of the walk that calls them.
TEST(Ownership, HooksThatDestroyAtOnceWhileTheEngineWalksTheScene) {
    g_hooks.clear();
    {
        Engine engine;
        Scene scene(engine);
        scene["a"].GetComponent<Part>()->onQuit = [&] {
            engine.DestroyImmediate(&scene["r2"]);
            engine.DestroyImmediate(&scene["a1"]);
        };
        engine.Quit();
        EXPECT_EQ(g_hooks,
                  (std::vector<std::string>{"root:Quit", "a:Quit", "r2:Destroy", "a1:Destroy", "a2:Quit", "b:Quit"}));
        EXPECT_EQ(scene.Alive(), (std::vector<std::string>{"a", "a2", "b", "root"}));
    }
    g_hooks.clear();
    g_deleted.clear();
    {
        Engine engine;
        Scene scene(engine);
        // Inside the tree being torn down a second destroy is ignored; outside it, the object goes at once.
        scene["a"].GetComponent<Part>()->onDestroy = [&] {
            engine.DestroyImmediate(&scene["b"]);
            engine.DestroyImmediate(&scene["r2"]);
            engine.DestroyImmediate(&scene["root"]);
        };
        engine.DestroyImmediate(&scene["root"]);
        EXPECT_EQ(g_deleted, (std::vector<std::string>{"r2", "b", "a2", "a1", "a", "root"}));
        EXPECT_EQ(g_hooks, (std::vector<std::string>{"root:Destroy", "a:Destroy", "r2:Destroy", "a1:Destroy",
                                                     "a2:Destroy", "b:Destroy"}));
        EXPECT_TRUE(engine.Roots().empty());
    }
}

// A prototype's tree is owned from its root, which its asset owns: its parts cannot leave it for the roots, a
// prototype root cannot join another tree, and a part moved into another prototype goes with that one.
TEST(Ownership, PrototypePartsStayOwnedByAPrototypeTree) {
    Engine engine;
    g_deleted.clear();
    auto proto = SceneObject::NewPrototype("proto");
    SceneObject& part = engine.CreateObject("part", &proto->GetNode());
    part.AddComponent<Part>("part");
    engine.CreateObject("leaf", &part.GetNode()).AddComponent<Part>("leaf");
    auto other = SceneObject::NewPrototype("other");
    {
        LogCapture capture;
        part.GetNode().SetParent(nullptr);
        other->GetNode().SetParent(&part.GetNode());
        EXPECT_EQ(capture.Texts(LogLevel::Error).size(), 2u);
    }
    EXPECT_EQ(part.GetNode().Parent(), &proto->GetNode());
    EXPECT_EQ(other->GetNode().Parent(), nullptr);

    part.GetNode().SetParent(&other->GetNode());
    const Ref<SceneObject> leaf(&other->GetNode().Find("part/leaf")->Owner());
    SceneObject& copy = engine.Instantiate(*other);
    proto.reset();
    EXPECT_TRUE(g_deleted.empty()) << "the moved part went with its new tree";
    ASSERT_TRUE(leaf);
    other.reset();
    EXPECT_EQ(g_deleted, (std::vector<std::string>{"leaf", "part"}));
    EXPECT_EQ(leaf, nullptr);
    ASSERT_NE(copy.GetNode().Find("part/leaf"), nullptr) << "the instance has objects of its own";
    EXPECT_TRUE(copy.GetNode().Find("part/leaf")->Owner().IsAlive());
}
