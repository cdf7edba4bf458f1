/*
 * Loads a posing rig from JSON, instantiates it and plays one drag on the copy, to show that
 * components and references set up by data work like those set in code. The rig's camera stands
 * where the fixture's does, so pixels computed with the fixture's camera also suit the rig's.
 */
#include "engine/core/Log.h"
#include "engine/resources/Template.h"
#include "game/props/ElasticBack.h"
#include "game/props/IKBehaviourScript.h"
#include "tests/game/props/PropsScene.h"

#include <nlohmann/json.hpp>

namespace {

// The props set up the way a scene file does it: a rig with its own camera, a leashed handle on a body and a
// figure whose script names them, all by reference.
nlohmann::json Rig() {
    using nlohmann::json;
    // The id doubles as the name, so a reference in the data and a FindDeep in the test use the
    // same word. A null parent leaves the key out, which makes the object a root.
    auto object = [](const char* id, const char* parent, json position, json components) {
        json o = {{"id", id}, {"name", id}, {"position", std::move(position)}, {"components", std::move(components)}};
        if (parent) o["parent"] = parent;
        return o;
    };
    // The parents sit at the origin, so the positions given here are also world positions. The
    // hand starts exactly on "rest", which serves both as its point of return and as the left
    // hand's target.
    return {{"objects",
             {object("rig", nullptr, {0, 0, 0}, json::array()),
              object("eye", "rig", {0, 0, -10},
                     {{{"type", "Camera"}},
                      {{"type", "MainCameraCatch"}, {"fields", {{"referencePlaneSceneObject", nullptr}}}}}),
              object("body", "rig", {0, 0, 0}, json::array()), object("rest", "body", {1, 0, 0}, json::array()),
              object("hand", "body", {1, 0, 0},
                     {{{"type", "SphereCollider"}, {"fields", {{"radius", 0.5}}}},
                      {{"type", "CanGet"},
                       {"fields", {{"farFromCamera", 10}, {"speedPos", -1}, {"speedRot", -1}, {"farFromOther", 0}}}},
                      {{"type", "ElasticBack"},
                       {"fields", {{"BackSceneObject", {{"ref", "rest"}}}, {"stay", json::array()}, {"i", 100}}}}}),
              object("figure", "rig", {0, 0, 0},
                     {{{"type", "IKBehaviourScript"},
                       {"fields",
                        {{"handL", {{"ref", "hand"}}},
                         {"handLTarger", {{"ref", "rest"}}},
                         {"Main_Camera", {{"ref", "eye"}}},
                         {"faultTolerance", 0.1},
                         {"changeG", {0, 1, 0, 1}}}}}})}}};
}

using PropsTemplate = PropsScene;

}  // namespace

TEST_F(PropsTemplate, AFileSetsThePropsUpWithTheirReferencesAndTheyWorkInTheCopy) {
    engine::LogCapture log;
    const auto rig = engine::Template::FromJson(Rig(), "posing rig");
    ASSERT_NE(rig, nullptr);
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
    engine::SceneObject& copy = engine.Instantiate(*rig->Root());
    camera->Owner().SetActive(false);  // the rig's own camera does the catching
    engine::Node& hand = *copy.GetNode().FindDeep("hand");
    engine::Node& rest = *copy.GetNode().FindDeep("rest");
    const auto* pose = copy.GetNode().FindDeep("figure")->Owner().GetComponent<IKBehaviourScript>();
    ASSERT_NE(pose, nullptr);
    // Compared with nodes found inside the copy: a reference still pointing into the template
    // would fail.
    EXPECT_EQ(pose->handL.get(), &hand);
    EXPECT_EQ(pose->handLTarger.get(), &rest);
    EXPECT_EQ(pose->changeG, glm::vec4(0, 1, 0, 1));
    Frame();

    Press(ScreenOf({1.0f, 0.0f, 0.0f}));
    const auto* catcher = copy.GetNode().FindDeep("eye")->Owner().GetComponent<MainCameraCatch>();
    EXPECT_EQ(catcher->getSceneObject.get(), &hand.Owner());
    MoveTo(ScreenOf({2.0f, 1.0f, 0.0f}));
    // The pointer aims at a point √2, about 1.41, from rest. The limit of 1 leaves room for the
    // hand being held 10 units along the ray, not on the plane z = 0.
    EXPECT_GT(glm::length(hand.Position() - rest.Position()), 1.0f);
    Release();
    // Release runs one frame, so the hand must be back at rest within it.
    ExpectNear(hand.Position(), rest.Position());
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
}
