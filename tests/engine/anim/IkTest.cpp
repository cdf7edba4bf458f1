/*
 * Checks that the controller's IK pass bends a two-bone arm to a goal and turns a head to a
 * target, and that the solver alone honours a partial weight. The fixture builds a small figure,
 * maps its nodes to human bones and puts the controller and a listener on the same object. A test
 * writes its wishes into the listener, steps the engine, and reads the resulting node positions.
 * During the step the controller calls the listener back, which passes those wishes on as goals
 * and weights. Wishes must therefore be set before the step that is meant to use them.
 */
#include "engine/anim/AnimationController.h"
#include "engine/anim/TwoBoneIk.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Sets the goals it is given during the IK pass, as a posing component would.
class HandPuller : public Component, public IkListener {
public:
    // Applied on every callback at full weight, so a test that leaves it alone has its hand pulled
    // to the world origin.
    glm::vec3 goal{0.0f};
    // While empty, neither the hint nor its weight is set, which leaves the choice of bend
    // direction to the solver.
    std::optional<glm::vec3> elbowHint;
    std::optional<glm::vec3> lookAt;
    int calls = 0;
    // Goals and weights are set again on each call because they do not carry over to a frame in
    // which no listener sets them.
    void OnAnimatorIk(AnimationController& controller, int layer) override {
        ++calls;
        EXPECT_EQ(layer, 0);
        controller.SetIkPosition(IkGoal::LeftHand, goal);
        controller.SetIkPositionWeight(IkGoal::LeftHand, 1.0f);
        if (elbowHint) {
            controller.SetIkHintPosition(IkHint::LeftElbow, *elbowHint);
            controller.SetIkHintPositionWeight(IkHint::LeftElbow, 1.0f);
        }
        if (lookAt) {
            controller.SetLookAtPosition(*lookAt);
            controller.SetLookAtWeight(1.0f);
        }
    }
};

// A figure whose left arm is two bones of one unit each, straight out along +X from (0, 1, 0).
class IkTest : public testing::Test {
protected:
    void SetUp() override {
        SceneObject& figure = engine.CreateObject("Figure");
        SceneObject& shoulder = engine.CreateObject("Shoulder", &figure.GetNode());
        shoulder.GetNode().SetLocalPosition({0, 1, 0});
        SceneObject& elbow = engine.CreateObject("Elbow", &shoulder.GetNode());
        elbow.GetNode().SetLocalPosition({1, 0, 0});
        SceneObject& hand = engine.CreateObject("Hand", &elbow.GetNode());
        hand.GetNode().SetLocalPosition({1, 0, 0});
        SceneObject& head = engine.CreateObject("Head", &figure.GetNode());
        head.GetNode().SetLocalPosition({0, 1.5f, 0});
        // The engine owns the objects; the fixture only borrows their nodes, so these pointers
        // hold as long as the engine and the objects do.
        shoulderNode = &shoulder.GetNode();
        elbowNode = &elbow.GetNode();
        handNode = &hand.GetNode();
        headNode = &head.GetNode();

        auto asset = std::make_shared<AnimationControllerAsset>();
        asset->states.push_back(ControllerState{"pose", "", "", nullptr, 1.0f, true, ""});
        // Must match the name of the state pushed above.
        asset->defaultState = "pose";
        // Bones are tied to the figure by object name, so these strings must match the names
        // passed to CreateObject.
        asset->humanBones = {{HumanBone::LeftUpperArm, "Shoulder"},
                             {HumanBone::LeftLowerArm, "Elbow"},
                             {HumanBone::LeftHand, "Hand"},
                             {HumanBone::Head, "Head"}};
        animator = &figure.AddComponent<AnimationController>();
        animator->controller = asset;
        puller = &figure.AddComponent<HandPuller>();
    }

    Engine engine;
    Node* shoulderNode = nullptr;
    Node* elbowNode = nullptr;
    Node* handNode = nullptr;
    Node* headNode = nullptr;
    AnimationController* animator = nullptr;
    HandPuller* puller = nullptr;
};

}  // namespace

TEST_F(IkTest, AGoalWithinReachIsMetToTheMillimetre) {
    // Distances from the shoulder are about 1.33, 1.73, 0.94 and 1.9, all below the arm's reach of
    // 2. The last one needs an almost straight arm.
    const glm::vec3 goals[] = {{0.5f, 2.2f, 0.3f}, {1.0f, 0.0f, 1.0f}, {-0.4f, 1.3f, -0.8f}, {1.9f, 1.0f, 0.0f}};
    for (const glm::vec3& goal : goals) {
        SCOPED_TRACE(testing::Message() << goal.x << "," << goal.y << "," << goal.z);
        puller->goal = goal;
        // The figure is not rebuilt between goals, so each solve after the first starts from the
        // bent arm the previous goal left.
        engine.Step(1.0f / 60.0f);
        EXPECT_LT(glm::length(handNode->Position() - goal), 1e-3f);
        // The bones keep their lengths.
        EXPECT_NEAR(glm::length(elbowNode->Position() - shoulderNode->Position()), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::length(handNode->Position() - elbowNode->Position()), 1.0f, 1e-4f);
    }
    EXPECT_GT(puller->calls, 0);
}

TEST_F(IkTest, AGoalOutOfReachLeavesTheArmFullyStretchedTowardIt) {
    const glm::vec3 goals[] = {{5.0f, 1.0f, 0.0f}, {3.0f, 4.0f, 1.0f}, {-2.0f, -3.0f, 2.0f}};
    for (const glm::vec3& goal : goals) {
        SCOPED_TRACE(testing::Message() << goal.x << "," << goal.y << "," << goal.z);
        puller->goal = goal;
        engine.Step(1.0f / 60.0f);
        const glm::vec3 shoulder = shoulderNode->Position();
        // Two bones of length 1 reach 2 units along the line to the goal. For the goal (5, 1, 0)
        // the hand belongs at (2, 1, 0).
        const glm::vec3 expected = shoulder + 2.0f * glm::normalize(goal - shoulder);
        EXPECT_LT(glm::length(handNode->Position() - expected), 1e-3f);
    }
}

TEST_F(IkTest, TheElbowBendsTowardItsHint) {
    // Both sides run on one figure, so the second pass has to swing an elbow already bent to +Z
    // over to -Z.
    for (float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side);
        puller->goal = {1.0f, 1.0f, 0.0f};  // halfway along the arm: the elbow must leave the line
        puller->elbowHint = glm::vec3(0.5f, 1.0f, side * 5.0f);
        engine.Step(1.0f / 60.0f);
        EXPECT_LT(glm::length(handNode->Position() - puller->goal), 1e-3f);
        // Shoulder, elbow and hand form a triangle with sides of 1, so the elbow sits sqrt(1 -
        // 0.25), about 0.87, off the shoulder-to-hand line. The hint lies at the same height as
        // that line, so the whole offset should go into z and y should stay 1.
        EXPECT_GT(elbowNode->Position().z * side, 0.8f);
        EXPECT_NEAR(elbowNode->Position().y, 1.0f, 1e-3f);
    }
}

TEST_F(IkTest, TheLookAtTurnsTheHeadTowardItsTarget) {
    // The listener sets a hand goal in any case; using the resting position keeps the arm still
    // while the head is tested.
    puller->goal = handNode->Position();
    // The target is level with the head, so the turn is purely sideways and facing should become
    // (1, 0, 0).
    puller->lookAt = headNode->Position() + glm::vec3(5.0f, 0.0f, 0.0f);
    engine.Step(1.0f / 60.0f);
    // The head looked along the figure's forward (+Z) at rest; now it looks right.
    const glm::vec3 facing = headNode->Rotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(facing.x, 1.0f, 1e-4f);
}

TEST_F(IkTest, WithoutAListenerTheGoalsLapse) {
    puller->goal = {0.5f, 2.2f, 0.3f};
    engine.Step(1.0f / 60.0f);
    const glm::vec3 posed = handNode->Position();
    puller->SetEnabled(false);
    // A different goal from the first, so that a listener still being called would visibly move
    // the hand.
    puller->goal = {1.0f, 0.0f, 1.0f};
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(animator->GetIkPositionWeight(IkGoal::LeftHand), 0.0f);
    // With the weight back at 0 the hand stays where the first step put it; it returns neither to
    // rest nor toward the new goal.
    EXPECT_LT(glm::length(handNode->Position() - posed), 1e-5f);
}

// The controller remembers which components listen; one added or removed between frames is followed.
TEST_F(IkTest, AListenerAddedOrRemovedLaterIsFollowed) {
    // Lets the controller run once with the first listener present, so the removal below happens
    // after it has something to remember.
    engine.Step(1.0f / 60.0f);
    // Fetched first, because puller dangles once the component is destroyed.
    SceneObject& figure = puller->Owner();
    engine.DestroyImmediate(puller);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(animator->GetIkPositionWeight(IkGoal::LeftHand), 0.0f);
    auto& late = figure.AddComponent<HandPuller>();
    late.goal = {0.5f, 2.2f, 0.3f};
    engine.Step(1.0f / 60.0f);
    // Exactly one call for one step: the new listener is neither missed nor called twice.
    EXPECT_EQ(late.calls, 1);
    EXPECT_LT(glm::length(handNode->Position() - late.goal), 1e-3f);
}

TEST(TwoBoneIk, AWeightBlendsFromTheCurrentPose) {
    Engine engine;
    SceneObject& a = engine.CreateObject("A");
    SceneObject& b = engine.CreateObject("B", &a.GetNode());
    SceneObject& c = engine.CreateObject("C", &b.GetNode());
    // The chain starts straight up with the tip at (0, 2, 0), so the elbow has no bend to follow
    // and no hint is given either.
    b.GetNode().SetLocalPosition({0, 1, 0});
    c.GetNode().SetLocalPosition({0, 1, 0});
    // From the tip at (0, 2, 0) halfway to (2, 0, 0): (1, 1, 0), which is within reach.
    SolveTwoBoneIk(a.GetNode(), b.GetNode(), c.GetNode(), {2, 0, 0}, std::nullopt, 0.5f);
    EXPECT_LT(glm::length(c.GetNode().Position() - glm::vec3(1, 1, 0)), 1e-3f);
}
