/*
 * Copies object hierarchies and checks where the copies' references lead, which hooks run and
 * whether a copy is active. Components are registered with one remap function per reference field;
 * these receive a map from originals to copies, so references inside the hierarchy move to the
 * copy and others stay. Prototypes serve as sources whose own hooks do not run, and a counting
 * component shows when OnCreate reaches a copy.
 */
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Points at another part of its own hierarchy and at something outside it.
class Pointer : public Component {
public:
    Ref<SceneObject> target;
    Ref<Node> targetNode;
    Ref<Pointer> peer;
    Ref<SceneObject> outside;
    // Not among the registered fields, yet copies keep it: registration is needed here for
    // references, not for plain values.
    int value = 0;
};

void RegisterPointer() {
    ComponentType& type = ComponentRegistry::Register(
        "Pointer", typeid(Pointer), [](SceneObject& o) -> Component& { return o.AddComponent<Pointer>(); });
    // The registry outlives a single test, so a second call finds the fields in place and must not
    // add them again.
    if (!type.fields.empty()) return;
    // The cast holds because these functions are registered for Pointer alone. A reference field
    // without such a function would go on pointing into the original.
    type.fields.push_back(
        {"target", nullptr, [](Component& c, const CloneMap& m) { m.Remap(static_cast<Pointer&>(c).target); }});
    type.fields.push_back(
        {"targetNode", nullptr, [](Component& c, const CloneMap& m) { m.Remap(static_cast<Pointer&>(c).targetNode); }});
    type.fields.push_back(
        {"peer", nullptr, [](Component& c, const CloneMap& m) { m.Remap(static_cast<Pointer&>(c).peer); }});
    // Remapped like the rest, though its target is not copied: a reference that the map does not
    // know must come through unchanged.
    type.fields.push_back(
        {"outside", nullptr, [](Component& c, const CloneMap& m) { m.Remap(static_cast<Pointer&>(c).outside); }});
}

class Counter : public Component {
public:
    void OnCreate() override { ++created; }
    // Kept in the component, so the hooks of a source and of its copy are counted apart.
    int created = 0;
};

}  // namespace

TEST(Instantiate, CopiesPointIntoThemselvesAndKeepOutsideReferences) {
    RegisterPointer();
    // A copy of two objects looks its parts up one by one; one of a dozen or more sorts them first.
    for (const int fillers : {0, 12}) {
        SCOPED_TRACE(fillers);
        Engine engine;
        SceneObject& outside = engine.CreateObject("outside");
        SceneObject& original = engine.CreateObject("original");
        // The fillers come before the leaf, so twelve of them make a hierarchy of 14 objects with
        // the leaf at the end.
        for (int i = 0; i < fillers; ++i)
            engine.CreateObject("filler", &original.GetNode()).AddComponent<Pointer>().outside = &outside;
        SceneObject& leaf = engine.CreateObject("leaf", &original.GetNode());
        auto& rootPointer = original.AddComponent<Pointer>();
        auto& leafPointer = leaf.AddComponent<Pointer>();
        rootPointer.target = &leaf;
        rootPointer.targetNode = &leaf.GetNode();
        rootPointer.peer = &leafPointer;  // forward reference: the leaf is copied after the root
        rootPointer.outside = &outside;
        rootPointer.value = 7;
        // Together with the root's peer this forms a loop, so references have to be right both
        // forwards and backwards.
        leafPointer.peer = &rootPointer;

        // Two copies of one original show that the first copy neither changed the source nor left
        // its mapping behind for the second.
        SceneObject& first = engine.Instantiate(original);
        SceneObject& second = engine.Instantiate(original);
        for (SceneObject* copy : {&first, &second}) {
            auto* p = copy->GetComponent<Pointer>();
            SceneObject* copiedLeaf = &copy->GetNode().Find("leaf")->Owner();
            EXPECT_EQ(p->target.get(), copiedLeaf);
            EXPECT_EQ(p->targetNode.get(), &copiedLeaf->GetNode());
            EXPECT_EQ(p->peer.get(), copiedLeaf->GetComponent<Pointer>());
            EXPECT_EQ(copiedLeaf->GetComponent<Pointer>()->peer.get(), p);
            EXPECT_EQ(p->outside.get(), &outside);
            EXPECT_EQ(p->value, 7);
        }
        // Each copy has a leaf of its own.
        EXPECT_NE(first.GetComponent<Pointer>()->target.get(), second.GetComponent<Pointer>()->target.get());
    }
}

TEST(Instantiate, PrototypesRunNoHooksAndCopiesDo) {
    Engine engine;
    auto prototype = SceneObject::NewPrototype("proto");
    prototype->GetNode().SetLocalPosition({1, 2, 3});
    auto& counter = prototype->AddComponent<Counter>();
    // An object created below a prototype becomes part of it, even though it is made through the
    // engine.
    SceneObject& child = engine.CreateObject("child", &prototype->GetNode());
    EXPECT_TRUE(child.IsPrototype());
    EXPECT_FALSE(prototype->ActiveInHierarchy());
    EXPECT_EQ(counter.created, 0);

    SceneObject& parent = engine.CreateObject("parent");
    parent.GetNode().SetLocalPosition({10, 0, 0});
    // Without the third argument the local position is kept, so the copy stands at (11, 2, 3) in
    // the world.
    SceneObject& copy = engine.Instantiate(*prototype, &parent.GetNode());
    EXPECT_EQ(copy.GetComponent<Counter>()->created, 1);
    EXPECT_EQ(counter.created, 0);
    EXPECT_EQ(copy.GetNode().LocalPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(copy.GetNode().ChildCount(), 1);
    // The children of a copy are live objects too, not only its top one.
    EXPECT_FALSE(copy.GetNode().Child(0)->Owner().IsPrototype());

    // Keeping the world position below a parent at x = 10 means a local x of 1 - 10 = -9.
    SceneObject& worldCopy = engine.Instantiate(*prototype, &parent.GetNode(), true);
    EXPECT_EQ(worldCopy.GetNode().Position(), glm::vec3(1, 2, 3));
}

// A copy is as active as its own flag and its new parent say; the source's parent does not matter.
TEST(Instantiate, CopiesOfInactiveSourcesStartTheirHooksWhenActive) {
    Engine engine;
    auto prototype = SceneObject::NewPrototype("proto");
    prototype->SetActive(false);
    prototype->AddComponent<Counter>();
    SceneObject& hiddenParent = engine.CreateObject("hidden");
    hiddenParent.SetActive(false);
    // Its own flag stays on and only the parent hides it, which is why a copy without a parent
    // comes out active.
    SceneObject& underHidden = engine.CreateObject("underHidden", &hiddenParent.GetNode());
    underHidden.AddComponent<Counter>();
    SceneObject& live = engine.CreateObject("live");

    struct Case {
        const char* what;
        const SceneObject* source;
        Node* parent;
        bool active;
    };
    for (const Case& c : {Case{"inactive prototype", prototype.get(), nullptr, false},
                          Case{"child of an inactive parent", &underHidden, nullptr, true},
                          Case{"into an inactive parent", &underHidden, &hiddenParent.GetNode(), false},
                          Case{"inactive prototype into a live parent", prototype.get(), &live.GetNode(), false}}) {
        SCOPED_TRACE(c.what);
        SceneObject& copy = engine.Instantiate(*c.source, c.parent);
        EXPECT_EQ(copy.ActiveInHierarchy(), c.active);
        EXPECT_EQ(copy.GetComponent<Counter>()->created, c.active ? 1 : 0);
        // Sets the copy's own flag and then the parent's, because an object is active only when
        // both are on. For a copy that was active from the start nothing changes, and OnCreate
        // must not run a second time.
        copy.SetActive(true);
        if (c.parent) c.parent->Owner().SetActive(true);
        EXPECT_EQ(copy.GetComponent<Counter>()->created, 1);
        // Hides the shared parent again, so the next case does not find it switched on.
        if (c.parent == &hiddenParent.GetNode()) hiddenParent.SetActive(false);
    }
}
