/*
 * Drags a handle with the pointer and checks how a component on it moves other objects: the parent
 * body, a list of sons, or the head the handle hangs from. Each test fills in the component's
 * references while adding it, runs a frame, then presses, moves and releases. Objects that must
 * keep their world place are checked beside those that must move. The tests that loop over cases
 * destroy their objects at the end of each pass, so that none is left under the next press.
 */
#include "game/props/ElasticBack.h"
#include "game/props/TouchBody.h"
#include "game/props/TouchNeck.h"
#include "tests/game/props/PropsScene.h"

#include "game/props/PropMath.h"

namespace {

using HandleCompanions = PropsScene;

}  // namespace

TEST_F(HandleCompanions, ElasticBackPullsTheParentOnlyPastItsStretchAndSpringsBackOnRelease) {
    struct Case {
        glm::vec3 dragTo;
        bool bodyFollows;
    };
    // The first drag ends about 0.28 from the rest point and leaves the body alone; the second
    // ends about 2.8 away and pulls it.
    for (const Case& c : {Case{{1.2f, 0.2f, 0.0f}, false}, Case{{3.0f, 2.0f, 0.0f}, true}}) {
        SCOPED_TRACE(c.dragTo.x);
        engine::SceneObject& body = engine.CreateObject("body");
        engine::SceneObject& rest = engine.CreateObject("rest", &body.GetNode());
        // The rest point starts exactly where the hand does, so there is no stretch before the
        // drag.
        rest.GetNode().SetLocalPosition({1.0f, 0.0f, 0.0f});
        engine::SceneObject& foot = engine.CreateObject("foot", &body.GetNode());
        foot.GetNode().SetLocalPosition({0.0f, -1.0f, 0.0f});
        CanGet& hand = Handle("hand", {1.0f, 0.0f, 0.0f}, &body.GetNode());
        hand.Owner().AddComponent<ElasticBack>([&](ElasticBack& elastic) {
            elastic.BackSceneObject = &rest;
            elastic.stay = {&foot};
            elastic.i = 0.5f;
        });
        Frame();

        Press(ScreenOf({1.0f, 0.0f, 0.0f}));
        const glm::vec2 to = ScreenOf(c.dragTo);
        MoveTo(to);  // the handle gets there
        const glm::vec3 there = hand.GetNode().Position();
        // Measured before the body moves, because the rest point is its child and moves along with
        // it.
        const glm::vec3 stretch = there - rest.GetNode().Position();
        Frame();  // and the next drag pulls the body by the stretch (or not)
        ExpectNear(body.GetNode().Position(), c.bodyFollows ? stretch : glm::vec3(0.0f));
        // The foot is a child of the body as well, but being listed in stay it keeps its world
        // place while the body is pulled.
        ExpectNear(foot.GetNode().Position(), {0.0f, -1.0f, 0.0f});
        // The hand must not be carried along by its own parent: it stays under the pointer.
        ExpectNear(hand.GetNode().Position(), there);
        Release();
        // The rest point is read again here, since in the second case it has moved with the body.
        ExpectNear(hand.GetNode().Position(), rest.GetNode().Position());
        engine.DestroyImmediate(&body);
    }
}

TEST_F(HandleCompanions, TouchBodyCarriesItsSonsWhileHeldAndLeavesThemAtTheRootWhereTheyAre) {
    for (const bool justBody : {false, true}) {
        SCOPED_TRACE(justBody);
        CanGet& handle = Handle("handle", {0.0f, 0.0f, 0.0f});
        engine::SceneObject& torso = engine.CreateObject("torso");
        torso.GetNode().SetPosition({2.0f, 0.0f, 0.0f});
        engine::SceneObject& arm = engine.CreateObject("arm");
        arm.GetNode().SetPosition({3.0f, 0.0f, 0.0f});
        handle.Owner().AddComponent<TouchBody>([&](TouchBody& carrier) {
            carrier.justBody = justBody;
            carrier.sons = {&torso, &arm};
        });
        Frame();

        Press(ScreenOf({0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(torso.GetNode().Parent(), &handle.GetNode());
        // With justBody on, only the first of the sons is taken; the arm stays at the root and
        // does not move.
        EXPECT_EQ(arm.GetNode().Parent(), justBody ? nullptr : &handle.GetNode());
        const glm::vec3 start{0.0f};  // where the handle was when it was touched
        MoveTo(ScreenOf({0.0f, 2.0f, 0.0f}));
        // Taken from the handle and not from the pointer's target, since the handle floats at a
        // set distance along the ray and need not land exactly on (0, 2, 0).
        const glm::vec3 moved = handle.GetNode().Position() - start;
        ExpectNear(torso.GetNode().Position(), glm::vec3(2.0f, 0.0f, 0.0f) + moved);
        ExpectNear(arm.GetNode().Position(), glm::vec3(3.0f, 0.0f, 0.0f) + (justBody ? glm::vec3(0.0f) : moved));
        Release();
        EXPECT_EQ(torso.GetNode().Parent(), nullptr);
        EXPECT_EQ(arm.GetNode().Parent(), nullptr);
        ExpectNear(torso.GetNode().Position(), glm::vec3(2.0f, 0.0f, 0.0f) + moved);
        // The sons are back at the root, so destroying the handle would not take them along.
        for (engine::SceneObject* object : {&handle.Owner(), &torso, &arm}) engine.DestroyImmediate(object);
    }
}

TEST_F(HandleCompanions, TouchNeckTurnsTheHeadAlongTheHandleWithItsUpTowardItAndPinsTheRest) {
    engine::SceneObject& head = engine.CreateObject("head");
    head.GetNode().SetPosition({0.0f, 1.0f, 0.0f});
    engine::SceneObject& hair = engine.CreateObject("hair", &head.GetNode());
    hair.GetNode().SetLocalPosition({0.0f, 0.3f, -0.2f});
    CanGet& neck = Handle("neck", {0.0f, 1.5f, 0.0f}, &head.GetNode());
    neck.GetNode().SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
    neck.Owner().AddComponent<TouchNeck>([&](TouchNeck& turner) { turner.dontMoves = {&hair}; });
    Frame();
    // The hair is a child of the head and would swing round with it, so its world place and turn
    // are noted before the press.
    const glm::vec3 hairAt = hair.GetNode().Position();
    const glm::quat hairTurn = hair.GetNode().Rotation();

    Press(ScreenOf({0.0f, 1.5f, 0.0f}));
    MoveTo(ScreenOf({1.0f, 2.0f, 0.0f}));
    // The neck handle is itself a child of the head, so turning the head can affect it. The
    // expected values are therefore worked out anew from the handle's pose just before each frame.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const glm::vec3 forward = neck.GetNode().Forward();
        const glm::vec3 handleAt = neck.GetNode().Position();
        // The head's position shifted along forward into the plane through the handle. The line
        // from there to the handle is at right angles to forward, so it can serve as the up
        // direction.
        const glm::vec3 foot = props::ProjectOnPlane(head.GetNode().Position(), handleAt, forward);
        Frame();
        ExpectNear(head.GetNode().Forward(), forward);
        ExpectNear(head.GetNode().Up(), glm::normalize(handleAt - foot));
        ExpectNear(hair.GetNode().Position(), hairAt);
        EXPECT_GT(glm::abs(glm::dot(hair.GetNode().Rotation(), hairTurn)), 1.0f - 1e-5f);
    }
    Release();
}
