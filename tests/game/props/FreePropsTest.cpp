/*
 * Moves scene nodes directly and steps a frame, with no pointer involved, to check two components
 * that correct their own object's place or direction. In the CollisionReturn test the steps build
 * on each other, since a refused place is replaced by the last accepted one, so their order
 * matters. The AimAwayFromParent test builds a new parent and child for each offset and checks the
 * child at two places.
 */
#include "game/props/AimAwayFromParent.h"
#include "game/props/CollisionReturn.h"
#include "tests/game/props/PropsScene.h"

namespace {

using FreeProps = PropsScene;

}  // namespace

TEST_F(FreeProps, CollisionReturnPutsTheObjectBackAtItsLastFreePlaceWhenItsRayMeetsSomething) {
    engine::SceneObject& wall = engine.CreateObject("wall");
    wall.GetNode().SetPosition({3.0f, 0.0f, 0.0f});
    wall.AddComponent<engine::BoxCollider>();  // its near face at x = 2.5
    engine::SceneObject& hand = engine.CreateObject("hand");
    auto& keeper = hand.AddComponent<CollisionReturn>([](CollisionReturn& c) {
        c.rayVector = {2.0f, 0.0f, 0.0f};  // only the direction counts
        c.dCollision = 1.0f;
    });
    Frame();
    // The first frame has already recorded the starting place as free, so there is one to go back
    // to.
    ExpectNear(keeper.lastpos_w, {0.0f, 0.0f, 0.0f});

    struct Step {
        glm::vec3 moveTo;
        glm::vec3 expected;
    };
    // The face at 2.5 and a reach of 1 refuse x above 1.5 at the wall's height. 2.2 goes back to
    // 1.0; 1.4 is 1.1 away and becomes the new free place, to which 2.0 returns. At y = 3 the ray
    // passes above the wall.
    for (const Step& s : {Step{{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, Step{{2.2f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
                          Step{{1.4f, 0.5f, 0.0f}, {1.4f, 0.5f, 0.0f}}, Step{{2.0f, 0.4f, 0.0f}, {1.4f, 0.5f, 0.0f}},
                          Step{{2.0f, 3.0f, 0.0f}, {2.0f, 3.0f, 0.0f}}}) {
        SCOPED_TRACE(s.moveTo.x);
        hand.GetNode().SetPosition(s.moveTo);
        Frame();
        ExpectNear(hand.GetNode().Position(), s.expected);
    }
}

TEST_F(FreeProps, AimAwayFromParentTurnsOnlyAboutItsRightAxisToPointAwayFromItsParent) {
    // Offsets of the parent along the object's right axis change nothing.
    for (const float parentX : {0.0f, 5.0f, -2.0f}) {
        SCOPED_TRACE(parentX);
        engine::SceneObject& shoulder = engine.CreateObject("shoulder");
        shoulder.GetNode().SetPosition({parentX, 0.0f, 0.0f});
        engine::SceneObject& elbowRing = engine.CreateObject("elbow ring", &shoulder.GetNode());
        // This is a world position, so the parent's x changes only the sideways offset between the
        // two.
        elbowRing.GetNode().SetPosition({0.0f, 1.0f, 1.0f});
        auto& aim = elbowRing.AddComponent<AimAwayFromParent>();
        Frame();
        // Nothing here assigns A; the component has taken its parent's object by itself.
        EXPECT_EQ(aim.A.get(), &shoulder);
        ExpectNear(elbowRing.GetNode().Forward(), glm::normalize(glm::vec3(0.0f, 1.0f, 1.0f)));
        ExpectNear(elbowRing.GetNode().Right(), {1.0f, 0.0f, 0.0f});
        // It keeps pointing away as it moves round the parent.
        elbowRing.GetNode().SetPosition({0.0f, -2.0f, 0.5f});
        Frame();
        ExpectNear(elbowRing.GetNode().Forward(), glm::normalize(glm::vec3(0.0f, -2.0f, 0.5f)));
        ExpectNear(elbowRing.GetNode().Right(), {1.0f, 0.0f, 0.0f});
        engine.DestroyImmediate(&shoulder);
    }
}
