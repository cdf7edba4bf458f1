/*
 * Presses, moves and releases a pointer over handles in a 3D scene and checks which one is held,
 * where it goes and which of its callbacks fire. PropsScene supplies the camera, the catcher and
 * the pointer helpers: ScreenOf turns a world point into a pointer position, and RayAt turns a
 * pointer position into the ray from which the expected places are computed. The tests create
 * their objects first and run a frame before the press, then end the hold with Release.
 */
#include "engine/core/Time.h"
#include "tests/game/props/PropsScene.h"

#include <glm/gtc/quaternion.hpp>

namespace {

using CameraCatch = PropsScene;

}  // namespace

TEST_F(CameraCatch, APressOnEmptySpaceOrOnAnythingButAHandleHoldsNothing) {
    CanGet& handle = Handle("handle", {2.0f, 0.0f, 0.0f});
    CallCount calls;
    calls.Listen(handle);
    engine::SceneObject& wall = engine.CreateObject("wall");
    wall.GetNode().SetPosition({-2.0f, 0.0f, 0.0f});
    // Gives the ray something to hit that has no CanGet, so being hit is not enough to be held.
    wall.AddComponent<engine::SphereCollider>();
    Frame();

    for (const glm::vec3 at : {glm::vec3(0.0f, 3.0f, 0.0f), glm::vec3(-2.0f, 0.0f, 0.0f)}) {
        SCOPED_TRACE(at.x);
        Press(ScreenOf(at));
        EXPECT_EQ(Held(), nullptr);
        // Dragging on with the pointer down shows that nothing is caught late either.
        MoveTo(ScreenOf(at) + glm::vec2(40.0f, 0.0f));
        Release();
        EXPECT_EQ(Held(), nullptr);
    }
    // The counts cannot be negative, so a sum of 0 means that none of the three callbacks fired.
    EXPECT_EQ(calls.touch + calls.catches + calls.letGo, 0);
    EXPECT_FALSE(handle.bePickedUp);
    ExpectNear(handle.GetNode().Position(), {2.0f, 0.0f, 0.0f});
}

TEST_F(CameraCatch, OfSeveralHandlesUnderThePointerTheOneWhoseCentreIsNearestIsHeld) {
    // The big one's surface is in front of the small one's, but its centre is farther off.
    CanGet& small = Handle("small", {0.0f, 0.0f, 0.0f});
    CanGet& big = Handle("big", {0.0f, 0.0f, 3.0f}, nullptr, 4.0f);
    CallCount smallCalls, bigCalls;
    smallCalls.Listen(small);
    bigCalls.Listen(big);
    Frame();

    Press(ScreenOf({0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Held(), &small.Owner());
    EXPECT_TRUE(small.bePickedUp);
    EXPECT_EQ(small.master.get(), &camera->Owner());
    EXPECT_FALSE(big.bePickedUp);
    EXPECT_EQ(smallCalls.touch, 1);
    EXPECT_EQ(bigCalls.touch, 0);

    // Every held frame drags: the press frame and each later one.
    MoveTo(ScreenOf({0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(smallCalls.catches, 2);
    // Letting go undoes the whole hold: one callback, then neither the flag nor the master on the
    // handle still tells of the camera.
    Release();
    EXPECT_EQ(smallCalls.letGo, 1);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_FALSE(small.bePickedUp);
    EXPECT_EQ(small.master.get(), nullptr);
    EXPECT_EQ(bigCalls.touch + bigCalls.catches + bigCalls.letGo, 0);
}

TEST_F(CameraCatch, WithNegativeSpeedsAHeldHandleFollowsThePointerExactly) {
    CanGet& handle = Handle("handle", {0.0f, 0.0f, 0.0f});
    handle.farFromOther = 1.0f;
    handle.bePickedUpRotation = {0.0f, 90.0f, 0.0f};
    engine::SceneObject& wall = engine.CreateObject("wall");
    wall.GetNode().SetPosition({0.0f, 0.0f, 10.0f});
    wall.AddComponent<engine::BoxCollider>().size = {40.0f, 40.0f, 1.0f};
    // Off during the first moves, so that the ray finds nothing behind the handle.
    wall.SetActive(false);
    Frame();
    const glm::quat rest = handle.GetNode().Rotation();

    Press(ScreenOf({0.0f, 0.0f, 0.0f}));
    // Nothing behind the handle: it floats farFromCamera along the ray, turned as it was.
    for (const glm::vec2 to : {glm::vec2(100.0f, 300.0f), glm::vec2(330.0f, 650.0f), glm::vec2(210.0f, 380.0f)}) {
        SCOPED_TRACE(to.x);
        MoveTo(to);
        // The distance is measured along the ray, not in depth, so the handle moves on a sphere
        // round the ray's origin.
        ExpectNear(handle.GetNode().Position(), RayAt(to).GetPoint(10.0f));
        // A quaternion and its negative are the same turn, so the absolute dot product is
        // compared; it is 1 for equal turns.
        EXPECT_GT(glm::abs(glm::dot(handle.GetNode().Rotation(), rest)), 1.0f - 1e-6f);
    }
    // A wall behind: the handle stands farFromOther off it, facing into it, turned by bePickedUpRotation.
    wall.SetActive(true);
    for (const glm::vec2 to : {glm::vec2(150.0f, 420.0f), glm::vec2(260.0f, 300.0f)}) {
        SCOPED_TRACE(to.x);
        MoveTo(to);
        const engine::Ray ray = RayAt(to);
        // The wall is centred at z = 10 and 1 thick, so its near face lies at 9.5. The bracket is
        // the ray parameter at which z reaches that value.
        const glm::vec3 onWall = ray.GetPoint((9.5f - ray.origin.z) / ray.direction.z);
        // One unit off the face toward the camera puts the handle at z = 8.5.
        ExpectNear(handle.GetNode().Position(), onWall + glm::vec3(0.0f, 0.0f, -1.0f));
        // Facing into the wall would be +Z; the quarter turn about Y takes that to +X and leaves
        // up as it was.
        ExpectNear(handle.GetNode().Forward(), {1.0f, 0.0f, 0.0f});
        ExpectNear(handle.GetNode().Up(), {0.0f, 1.0f, 0.0f});
    }
    Release();
}

TEST_F(CameraCatch, WithAPositiveSpeedTheHandleCoversThatShareOfTheWayPerSecond) {
    CanGet& handle = Handle("handle", {0.0f, 0.0f, 0.0f});
    handle.speedPos = 6.0f;  // a tenth of the way in a 1/60 s frame
    Frame();
    Press(ScreenOf({0.0f, 0.0f, 0.0f}));
    // Read after the press, because the press frame already drags the handle.
    const glm::vec3 before = handle.GetNode().Position();
    const glm::vec2 to{300.0f, 600.0f};
    MoveTo(to);
    // The expected share is 6 / 60 = 0.1 only if the frame really lasted 1/60 s.
    ASSERT_FLOAT_EQ(engine::Time::deltaTime, kFrame);
    ExpectNear(handle.GetNode().Position(), glm::mix(before, RayAt(to).GetPoint(10.0f), 0.1f));
    Release();
}

TEST_F(CameraCatch, WithAReferencePlaneTheHandleSlidesAcrossItsRightDirection) {
    CanGet& handle = Handle("handle", {1.0f, 0.0f, 0.0f});
    engine::SceneObject& reference = engine.CreateObject("reference");
    reference.GetNode().SetEulerAngles({0.0f, 0.0f, 0.0f});  // right = +X: the handle keeps x = 1
    catcher->referencePlaneSceneObject = &reference;
    Frame();
    Press(ScreenOf({1.0f, 0.0f, 0.0f}));
    const glm::vec2 to{300.0f, 650.0f};
    MoveTo(to);
    const engine::Ray ray = RayAt(to);
    // The handle goes to where the ray crosses the plane x = 1. The division needs a pointer
    // position whose ray does not run along that plane.
    ExpectNear(handle.GetNode().Position(), ray.GetPoint((1.0f - ray.origin.x) / ray.direction.x));
    Release();
    ExpectNear(handle.GetNode().Position(), ray.GetPoint((1.0f - ray.origin.x) / ray.direction.x));
}
