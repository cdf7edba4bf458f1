/*
 * Loads templates that hold instances of other templates, and a scene that holds instances in
 * turn, then checks names, poses, fields and references once each layer of overrides has been
 * applied. The expected log lines carry array positions from the fixture files under nested/, so
 * reordering objects there breaks the comparisons here. Each test sets up the fixture root, then
 * the engine, then the log capture: templates load only while an Engine exists, and the capture
 * has to be open before the load that logs.
 */
#include "engine/resources/SceneManager.h"
#include "engine/resources/Template.h"

#include "TestComponents.h"

#include <gtest/gtest.h>

using namespace engine;
using restest::Linker;
using restest::Probe;

namespace {

// Gives back a marker text instead of failing, so a wrong path shows up in the caller's EXPECT_EQ
// as "<no node>" rather than as a crash. The path starts below root and leaves out root's own
// name; an empty path reads root itself.
std::string LabelAt(const SceneObject& root, std::string_view path) {
    const Node* node = path.empty() ? &root.GetNode() : root.GetNode().Find(path);
    if (!node) return "<no node>";
    const auto* probe = node->Owner().GetComponent<Probe>();
    return probe ? probe->label : "<no probe>";
}

}  // namespace

TEST(NestedInstance, TemplateInsideTemplateWithOverridesAndReferencesInside) {
    restest::FixtureRoot root;
    Engine engine;
    LogCapture log;
    const auto outer = Resources::Load<Template>("nested/Outer");
    ASSERT_NE(outer, nullptr);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    EXPECT_TRUE(outer->Root()->GetNode().Find("Renamed")->Owner().IsPrototype());

    // With two copies, a reference that was left pointing at the prototype or at the other copy
    // fails one of the pointer comparisons below.
    SceneObject& first = outer->Instantiate();
    SceneObject& second = outer->Instantiate();
    for (SceneObject* copy : {&first, &second}) {
        SCOPED_TRACE(copy == &first ? "first" : "second");
        Node* inner = copy->GetNode().Find("Renamed");
        ASSERT_NE(inner, nullptr) << "the instance takes the name the file gives it";
        EXPECT_EQ(inner->LocalPosition(), glm::vec3(5, 0, 0));
        EXPECT_EQ(LabelAt(*copy, "Renamed"), "outer") << "the outer file's field wins over the inner template's";
        EXPECT_EQ(LabelAt(*copy, "Renamed/Leaf"), "leaf");
        Node* leaf = inner->Find("Leaf");
        EXPECT_EQ(leaf->LocalPosition(), glm::vec3(0, 2, 0)) << "what is not overridden keeps the inner value";
        EXPECT_EQ(leaf->LocalScale(), glm::vec3(2, 2, 2));
        // The inner template's own reference points into this copy.
        EXPECT_EQ(leaf->Owner().GetComponent<Probe>()->peer.get(), inner->Owner().GetComponent<Probe>());

        auto* linker = copy->GetComponent<Linker>();
        ASSERT_NE(linker, nullptr);
        // An object, a node and a component reference, all set from outside the nested instance to
        // something within it. Each has to land in this copy.
        EXPECT_EQ(linker->target.get(), &inner->Owner());
        EXPECT_EQ(linker->node.get(), leaf);
        EXPECT_EQ(linker->probe.get(), leaf->Owner().GetComponent<Probe>());
        auto* added = leaf->Owner().GetComponent<Linker>();
        ASSERT_NE(added, nullptr) << "a component added to a node inside the instance";
        // The opposite direction: a component added deep inside the instance refers out to the
        // root of the same copy.
        EXPECT_EQ(added->target.get(), copy);
        EXPECT_NE(leaf->Find("Held"), nullptr) << "an object parented inside the instance";
    }
    EXPECT_NE(first.GetNode().Find("Renamed/Leaf"), second.GetNode().Find("Renamed/Leaf"));
}

// Three layers meet here: the inner template, the outer template and the scene. Leaf reads "leaf"
// in the test above and "scene" here, while Renamed keeps "outer". The load succeeds in spite of
// the bad override and the missing template, since both cost only their own piece.
TEST(NestedInstance, SceneOverridesWinAndMissingPiecesAreOneLineEach) {
    restest::FixtureRoot root;
    Engine engine;
    LogCapture log;
    auto& scenes = engine.GetSubsystem<SceneManager>();
    ASSERT_TRUE(scenes.LoadScene("nested/Stage")) << scenes.LastError();

    SceneObject* show = engine.Find("Stage/Outer");
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(LabelAt(*show, "Renamed/Leaf"), "scene") << "the outermost file wins";
    EXPECT_EQ(LabelAt(*show, "Renamed"), "outer");
    EXPECT_FALSE(show->GetNode().Find("Renamed")->Owner().ActiveSelf());

    // An instance of art that is not built yet is an empty object; references into it read as none.
    SceneObject* ghost = engine.Find("Ghost");
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->GetNode().ChildCount(), 0);
    // The component that the scene file puts on the instance is still added; only its reference
    // into the missing content stays null.
    ASSERT_NE(ghost->GetComponent<Linker>(), nullptr);
    EXPECT_EQ(ghost->GetComponent<Linker>()->target, nullptr);

    // A mistyped override path is skipped; the next override still applies.
    SceneObject* typo = engine.Find("Inner");
    ASSERT_NE(typo, nullptr);
    EXPECT_EQ(typo->GetNode().Find("Leaf")->LocalPosition(), glm::vec3(0, 3, 0));

    // The whole list is compared, so an extra line fails too. A mistyped path is an error, while
    // an asset that is not there is a warning. The path counts from zero: /objects/3/overrides/0
    // is the first override of the fourth object.
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"nested/Stage.scene.json: /objects/3/overrides/0/path: the instance has no "
                                       "'Leef'; the override is skipped"});
    EXPECT_EQ(log.Texts(LogLevel::Warning),
              (std::vector<std::string>{
                  "nested/Stage.scene.json: /objects/2/instance: no template or model 'nested/NotBuiltYet'",
                  "nested/Stage.scene.json: /objects/2/components/0/fields/target: 'ghost' is empty (its asset is "
                  "missing), so it has no 'Hand'"}));
}

// Loading A needs B, which needs A again. The printed chain ends with the file that closes the
// circle, and the load still returns A rather than null.
TEST(NestedInstance, TemplatesThatIncludeEachOtherAreOneErrorLine) {
    restest::FixtureRoot root;
    Engine engine;
    LogCapture log;
    const auto a = Resources::Load<Template>("nested/CycleA");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"nested/CycleA.template.json: templates include each other: "
                                       "nested/CycleA.template.json -> nested/CycleB.template.json -> "
                                       "nested/CycleA.template.json"});
    // B loaded around an empty stand-in for A.
    const Node* b = a->Root()->GetNode().Find("B");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->ChildCount(), 1);
    // The inner A keeps its place as a child of B but has no children, which is where the
    // recursion stops.
    EXPECT_EQ(b->Child(0)->ChildCount(), 0);
}
