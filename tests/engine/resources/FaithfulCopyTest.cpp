// What Instantiate copies: every field of a copyable type, registered or not, pointing into the copy; a type
// without a copy constructor field by registered field; and one error line for what cannot be copied.
#include "engine/core/Engine.h"
#include "engine/resources/ComponentFields.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

namespace {

// Copyable, with handle members the type never registered.
class Rigging : public Component {
public:
    Ref<SceneObject> hand;
    Ref<Node> elbow;
    std::vector<Ref<Component>> parts;
    // Set to an object outside the copied tree, so this is the handle that must keep its old
    // value.
    Ref<SceneObject> outside;
    int count = 0;
};

// Not copyable (it owns something), so copies are made field by registered field.
class Owning : public Component {
public:
    // Not registered, so a copy makes its own int with 0, which tells it apart from the 99 the
    // test puts in the source.
    std::unique_ptr<int> cache = std::make_unique<int>(0);
    int score = 0;
    Ref<SceneObject> target;
    Event<> changed;
    void SetLevel(int level) { m_level = level; }
    [[nodiscard]] int Level() const { return m_level; }
    void SetMood(std::string mood) { m_mood = std::move(mood); }
    void Ping() {}

private:
    // The default 1 differs from the 3 set in the test, so a level that was not carried over
    // shows.
    int m_level = 1;
    std::string m_mood;
};

// The unique_ptr rules out a copy constructor and no ComponentFields call names the type, so
// neither way of copying is open to it.
class Unregistered : public Component {
public:
    std::unique_ptr<int> cache;
};

// Its property is registered with a setter and no getter, so the value cannot be read from the
// source.
class WriteOnly : public Component {
public:
    std::unique_ptr<int> cache;
    void SetMood(std::string mood) { m_mood = std::move(mood); }
    std::string m_mood;
};

void RegisterCopyTypes() {
    // Only count is registered: the handles can reach a copy through the copy constructor alone.
    ComponentFields<Rigging>("Rigging").Field("count", &Rigging::count);
    ComponentFields<Owning>("Owning")
        .Field("score", &Owning::score)
        .Field("target", &Owning::target)
        .Field("changed", &Owning::changed)
        .Property("level", &Owning::SetLevel, &Owning::Level)
        .Method("Ping", &Owning::Ping);
    ComponentFields<WriteOnly>("WriteOnly").Property("mood", &WriteOnly::SetMood);
}

}  // namespace

TEST(FaithfulCopy, UnregisteredHandlesOfACopyableTypePointIntoTheCopy) {
    RegisterCopyTypes();
    Engine engine;
    SceneObject& elsewhere = engine.CreateObject("Elsewhere");
    SceneObject& arm = engine.CreateObject("Arm");
    SceneObject& hand = engine.CreateObject("Hand", &arm.GetNode());
    auto& rig = arm.AddComponent<Rigging>();
    auto& grip = hand.AddComponent<Rigging>();
    rig.hand = &hand;
    rig.elbow = &arm.GetNode();
    // The child's component comes first and the source's own second, so the list covers both a
    // handle down the tree and one back to its holder.
    rig.parts = {Ref<Component>(&grip), Ref<Component>(&rig)};
    rig.outside = &elsewhere;
    rig.count = 4;

    SceneObject& copy = engine.Instantiate(arm);
    auto* copied = copy.GetComponent<Rigging>();
    // Found through the copy's node, so comparing with it shows that the handle moved to the
    // copied child and did not stay on the original hand.
    SceneObject* copiedHand = &copy.GetNode().Find("Hand")->Owner();
    EXPECT_EQ(copied->count, 4);
    EXPECT_EQ(copied->hand.get(), copiedHand);
    EXPECT_EQ(copied->elbow.get(), &copy.GetNode());
    ASSERT_EQ(copied->parts.size(), 2u);
    EXPECT_EQ(copied->parts[0].get(), copiedHand->GetComponent<Rigging>());
    EXPECT_EQ(copied->parts[1].get(), copied);
    EXPECT_EQ(copied->outside.get(), &elsewhere) << "what lies outside the copied tree stays";
    EXPECT_EQ(rig.hand.get(), &hand) << "the source is untouched";

    // Handles made later, outside any copy, are plain handles again.
    Ref<SceneObject> later = copied->hand;
    EXPECT_EQ(later.get(), copiedHand);
}

TEST(FaithfulCopy, ATypeWithoutACopyConstructorIsCopiedFieldByRegisteredField) {
    RegisterCopyTypes();
    Engine engine;
    LogCapture log;
    SceneObject& root = engine.CreateObject("Root");
    SceneObject& child = engine.CreateObject("Child", &root.GetNode());
    auto& owning = root.AddComponent<Owning>();
    owning.score = 7;
    owning.target = &child;
    owning.SetLevel(3);
    *owning.cache = 99;
    int handled = 0;
    owning.changed.Add([&] { ++handled; });

    SceneObject& copy = engine.Instantiate(root);
    auto* copied = copy.GetComponent<Owning>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->score, 7);
    // Goes through the registered pair: Level() reads 3 from the source and SetLevel puts it into
    // the copy.
    EXPECT_EQ(copied->Level(), 3);
    EXPECT_EQ(copied->target.get(), &copy.GetNode().Find("Child")->Owner());
    EXPECT_EQ(*copied->cache, 0) << "what is not registered starts fresh";
    // The handler sits on the source's event; invoking the copy's event leaves handled at 0 if
    // that handler was not carried over.
    copied->changed.Invoke();
    EXPECT_EQ(handled, 0) << "code's handlers stay with the original";
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST(FaithfulCopy, WhatCannotBeCopiedIsOneErrorLineNamingTypeAndField) {
    RegisterCopyTypes();
    Engine engine;
    LogCapture log;
    SceneObject& root = engine.CreateObject("Root");
    root.AddComponent<Unregistered>();
    root.AddComponent<WriteOnly>().SetMood("sunny");
    SceneObject& copy = engine.Instantiate(root);
    // A component that cannot be copied is still present in the copy, with its defaults; just the
    // values are lost.
    EXPECT_NE(copy.GetComponent<Unregistered>(), nullptr);
    EXPECT_NE(copy.GetComponent<WriteOnly>(), nullptr);
    // The lines come in the order the components were added: Unregistered, then WriteOnly.
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Unregistered"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("registers no fields"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1],
              "Instantiate: field 'mood' of WriteOnly cannot be copied (it has no copy constructor and the field no "
              "getter); the copy keeps its default");
}
