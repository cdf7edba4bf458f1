/*
 * Loads templates from the fixture folder and checks that a copy's references lead into that copy,
 * while faulty files end in a logged error. Each test builds a FixtureRoot before its Engine, so
 * the component fields are registered, the shared journal is empty and the resource root is set
 * before anything loads. Copies made through the engine and through the template pass the same
 * checks.
 */
#include "engine/resources/Template.h"

#include "TestComponents.h"

#include <gtest/gtest.h>

using namespace engine;
using restest::Journal;
using restest::Linker;
using restest::Probe;

TEST(Template, CopiesPointIntoThemselves) {
    restest::FixtureRoot root;
    Engine engine;
    const auto linked = Resources::Load<Template>("templates/Linked");
    ASSERT_NE(linked, nullptr);
    EXPECT_TRUE(linked->Root()->IsPrototype());
    EXPECT_TRUE(Journal().empty()) << "a prototype runs no hooks";

    SceneObject& parent = engine.CreateObject("Parent");
    SceneObject& first = engine.Instantiate(*linked->Root(), &parent.GetNode());
    SceneObject& second = linked->Instantiate();
    // Two lines per copy. The peer part is printed only if the reference was already bound when
    // OnCreate ran; the leaf's peer is the leaf itself, so it names its own label.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"leaf:Create(peer leaf)", "leaf:Enable", "leaf:Create(peer leaf)",
                                                   "leaf:Enable"}));
    EXPECT_EQ(first.GetNode().Parent(), &parent.GetNode());

    for (SceneObject* copy : {&first, &second}) {
        SCOPED_TRACE(copy == &first ? "first" : "second");
        auto* linker = copy->GetComponent<Linker>();
        ASSERT_NE(linker, nullptr);
        Node* leaf = copy->GetNode().Find("Leaf");
        ASSERT_NE(leaf, nullptr);
        EXPECT_FALSE(leaf->Owner().IsPrototype());
        EXPECT_EQ(leaf->LocalPosition(), glm::vec3(0, 2, 0));
        // These compare addresses, so a reference still bound to the prototype's leaf, equal in
        // content, would fail.
        EXPECT_EQ(linker->target.get(), &leaf->Owner());
        EXPECT_EQ(linker->node.get(), leaf);
        EXPECT_EQ(linker->probe.get(), leaf->Owner().GetComponent<Probe>());
        EXPECT_EQ(linker->probe->peer.get(), linker->probe.get());
        ASSERT_EQ(linker->list.size(), 2u);
        EXPECT_EQ(linker->list[0].get(), copy);
        EXPECT_EQ(linker->list[1].get(), &leaf->Owner());
        ASSERT_NE(linker->text, nullptr);
        EXPECT_EQ(linker->text->text, "coin text\n");
    }
    EXPECT_NE(first.GetComponent<Linker>()->target.get(), second.GetComponent<Linker>()->target.get());

    // The prototype still points into itself.
    const auto* prototypeLinker = linked->Root()->GetComponent<Linker>();
    EXPECT_EQ(prototypeLinker->target.get(), &linked->Root()->GetNode().Find("Leaf")->Owner());
}

TEST(Template, FaultsGiveNoTemplate) {
    restest::FixtureRoot root;
    Engine engine;
    LogCapture log;
    EXPECT_EQ(Resources::Load<Template>("templates/TwoRoots"), nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{
                  "templates/TwoRoots.template.json: /objects/1: a template has one root; this object needs a parent"});
    // The fault lies in the second object, so zero also shows that the first was not left behind.
    EXPECT_EQ(engine.ObjectCount(), 0u);
}

TEST(Template, ThatLoadsItselfStopsWithAnError) {
    restest::FixtureRoot root;
    Engine engine;
    LogCapture log;
    const auto self = Resources::Load<Template>("templates/Self");
    ASSERT_NE(self, nullptr);
    // Only the reference to itself is dropped: the load succeeds and spawn stays null.
    EXPECT_EQ(self->Root()->GetComponent<Linker>()->spawn, nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"templates/Self.template.json: the template refers to itself"});
}
