/*
 * Drives the figure's IK script through whole engine frames and checks the rings over the handles,
 * the hand bone that follows its handle, and the closing of the pose. The fixture builds the scene
 * and runs one frame, then the tests feed presses, moves and releases through the scripted input,
 * one frame per call. Handles stand before the main camera and rings before a second one, so the
 * two are compared in screen pixels. The left hand alone starts off its target, which makes it the
 * switch between an open and a finished pose.
 */
#include "engine/anim/AnimationController.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/props/GlobalManager.h"
#include "game/props/IKBehaviourScript.h"
#include "tests/game/props/PropsScene.h"

#include <array>

namespace {

// A figure on a stage whose left arm is two bones of one unit straight out along +X from (0, 1, 0), five
// handles (neck, both hands, both feet) plus a gaze handle, a target for each, and a camera-mode canvas with
// a ring template. Every handle starts on its target except the left hand, which starts a little off it.
class IkPose : public PropsScene {
protected:
    static constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};

    void SetUp() override {
        // Must come first: it registers the components and makes the main camera that RayAt and
        // the script's fields use below.
        PropsScene::SetUp();
        engine::SceneObject& managerObject = engine.CreateObject("GlobalManager");
        manager = &managerObject.AddComponent<GlobalManager>();
        shadow = &engine.CreateObject("girl_shadow");
        manager->girl_shadow = shadow;

        engine::SceneObject& uiEye = engine.CreateObject("UICamera");
        // Far from the main camera, so a ring's world position differs from its handle's and only
        // their pixels can agree.
        uiEye.GetNode().SetPosition({100.0f, 0.0f, 0.0f});
        uiEye.AddComponent<engine::Camera>().orthographic = true;
        engine::SceneObject& canvasObject = engine.CreateObject("Canvas");
        canvas = &canvasObject.AddComponent<engine::Canvas>([&](engine::Canvas& c) {
            c.renderMode = engine::RenderMode::ScreenSpaceCamera;
            c.worldCamera = uiEye.GetComponent<engine::Camera>();
            c.planeDistance = 10.0f;
        });
        ringTemplate = &engine.CreateObject("Control_body_ring", &canvasObject.GetNode());
        ringTemplate->AddComponent<engine::Image>();
        ringTemplate->GetNode().SetLocalScale({0.5f, 0.5f, 0.5f});
        ringDir = &engine.CreateObject("Control_body_ringDir", &canvasObject.GetNode());
        ringDir->AddComponent<engine::Image>();

        engine::SceneObject& stage = engine.CreateObject("stage");
        stage.GetNode().SetPosition({0.0f, -1.0f, 0.0f});
        figure = &engine.CreateObject("figure", &stage.GetNode());
        // SetPosition is in world space, so the figure stands one unit above its stage at (0, -1,
        // 0). That gap lets the first test tell a ring over the parent from one over the figure.
        figure->GetNode().SetPosition({0.0f, 0.0f, 0.0f});
        engine::SceneObject& shoulder = engine.CreateObject("Shoulder", &figure->GetNode());
        shoulder.GetNode().SetLocalPosition({0.0f, 1.0f, 0.0f});
        engine::SceneObject& elbow = engine.CreateObject("Elbow", &shoulder.GetNode());
        elbow.GetNode().SetLocalPosition({1.0f, 0.0f, 0.0f});
        engine::SceneObject& hand = engine.CreateObject("Hand", &elbow.GetNode());
        hand.GetNode().SetLocalPosition({1.0f, 0.0f, 0.0f});
        handBone = &hand.GetNode();

        auto asset = std::make_shared<engine::AnimationControllerAsset>();
        asset->states.push_back(engine::ControllerState{"pose", "", "", nullptr, 1.0f, true, "", 0.0f});
        asset->defaultState = "pose";
        // Only the left arm is mapped, so its hand is the one bone the tests can follow.
        asset->humanBones = {{engine::HumanBone::LeftUpperArm, "Shoulder"},
                             {engine::HumanBone::LeftLowerArm, "Elbow"},
                             {engine::HumanBone::LeftHand, "Hand"}};
        figure->AddComponent<engine::AnimationController>().controller = asset;

        // The left hand's target is where the pointer at kHandGoal puts its handle.
        handGoal = RayAt(kHandGoal).GetPoint(10.0f);
        // Index order is shared by names, handles, targets and Rings(): 1 is the left hand, 5 the
        // gaze. The distance of 10 matches the handles' farFromCamera, so a press at kHandStart
        // finds the handle where the pointer will hold it.
        const std::array<glm::vec3, 6> at{glm::vec3{0.0f, 1.6f, 0.0f},   RayAt(kHandStart).GetPoint(10.0f),
                                          glm::vec3{-1.5f, 1.0f, 0.0f},  glm::vec3{0.3f, -1.0f, 0.0f},
                                          glm::vec3{-0.3f, -1.0f, 0.0f}, glm::vec3{0.0f, 1.5f, 2.0f}};
        const std::array<const char*, 6> names{"neck", "handL", "handR", "footL", "footR", "look"};
        for (size_t i = 0; i < at.size(); ++i) handles[i] = &Handle(names[i], at[i]);
        // Stops at 5 because the gaze handle has no target.
        for (size_t i = 0; i < 5; ++i) {
            targets[i] = &engine.CreateObject(std::string(names[i]) + " target");
            targets[i]->GetNode().SetPosition(i == 1 ? handGoal : at[i]);
        }

        pose = &figure->AddComponent<IKBehaviourScript>([&](IKBehaviourScript& ik) {
            ik.neck = &handles[0]->GetNode();
            ik.handL = &handles[1]->GetNode();
            ik.handR = &handles[2]->GetNode();
            ik.footL = &handles[3]->GetNode();
            ik.footR = &handles[4]->GetNode();
            ik.look = &handles[5]->GetNode();
            ik.neckTarger = &targets[0]->GetNode();
            ik.handLTarger = &targets[1]->GetNode();
            ik.handRTarger = &targets[2]->GetNode();
            ik.footLTarger = &targets[3]->GetNode();
            ik.footRTarger = &targets[4]->GetNode();
            ik.Main_Camera = &camera->Owner();
            ik.UICamera = &uiEye;
            ik.Canvas = &canvasObject;
            ik.Control_body_ring = ringTemplate;
            ik.Control_body_ringDir = ringDir;
            ik.faultTolerance = 0.05f;
            ik.changeR = kRed;
            ik.changeG = kGreen;
        });
        // The script makes and places its rings in this frame; the first test reads them with no
        // frame of its own.
        Frame();
    }

    // The ring must be alive and carry an Image, as neither is checked here.
    [[nodiscard]] glm::vec4 RingColour(const engine::Ref<engine::SceneObject>& ring) const {
        return ring->GetComponent<engine::Image>()->color;
    }
    // Read afresh from the script on each call, in the order of handles, so one index serves both.
    // A ring that is gone comes back as null.
    [[nodiscard]] std::array<engine::SceneObject*, 5> Rings() const {
        return {pose->Control_body_ring_neck.get(), pose->Control_body_ring_handL.get(),
                pose->Control_body_ring_handR.get(), pose->Control_body_ring_footL.get(),
                pose->Control_body_ring_footR.get()};
    }
    // Where the UI camera shows a ring, in screen pixels.
    [[nodiscard]] glm::vec2 SeenAt(const engine::SceneObject& ring) const {
        return glm::vec2(canvas->worldCamera->WorldToScreenPoint(ring.GetNode().Position()));
    }

    // The goal is 40 pixels away in x and 50 in y. Moving either point also moves the handle or
    // target built from it in SetUp.
    static constexpr glm::vec2 kHandStart{300.0f, 420.0f};
    static constexpr glm::vec2 kHandGoal{260.0f, 470.0f};
    GlobalManager* manager = nullptr;
    engine::SceneObject* shadow = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::SceneObject* ringTemplate = nullptr;
    engine::SceneObject* ringDir = nullptr;
    engine::SceneObject* figure = nullptr;
    engine::Node* handBone = nullptr;
    glm::vec3 handGoal{0.0f};
    std::array<CanGet*, 6> handles{};
    std::array<engine::SceneObject*, 5> targets{};
    IKBehaviourScript* pose = nullptr;
};

}  // namespace

// Checks the state SetUp left behind first, then the same links while the handle is dragged.
TEST_F(IkPose, EachHandleGetsARingOverItColouredByWhetherItIsOnItsTargetAndTheHandReachesIt) {
    for (engine::SceneObject* ring : Rings()) {
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->GetNode().Parent(), &canvas->GetNode());
        EXPECT_EQ(ring->GetNode().LocalScale(), glm::vec3(0.5f));
        EXPECT_TRUE(ring->ActiveSelf());
    }
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const glm::vec2 seen = SeenAt(*Rings()[i]);
        const glm::vec2 handle = ScreenOf(handles[i]->GetNode().Position());
        EXPECT_LT(glm::length(seen - handle), 0.05f);
        EXPECT_EQ(Rings()[i]->GetComponent<engine::Image>()->color, i == 1 ? kRed : kGreen);
    }
    EXPECT_LT(glm::length(SeenAt(*ringDir) - ScreenOf({0.0f, -1.0f, 0.0f})), 0.05f) << "over the figure's parent";
    // Measured against the handle, not the target: the two are still apart here, so a bone that
    // went to the target would fail.
    EXPECT_LT(glm::length(handBone->Position() - handles[1]->GetNode().Position()), 1e-3f);

    // Dragging the hand handle: the bone follows, and the ring follows and turns green on the target.
    Press(kHandStart);
    // A point on the way, 20 pixels short of the goal on each axis, so the ring must still be red.
    // MoveTo runs a single frame, in which handle, bone and ring all have to catch up.
    MoveTo({280.0f, 450.0f});
    EXPECT_LT(glm::length(handBone->Position() - handles[1]->GetNode().Position()), 1e-3f);
    EXPECT_LT(glm::length(SeenAt(*Rings()[1]) - glm::vec2(280.0f, 450.0f)), 0.05f);
    EXPECT_EQ(RingColour(pose->Control_body_ring_handL), kRed);
    MoveTo(kHandGoal);
    EXPECT_EQ(RingColour(pose->Control_body_ring_handL), kGreen);
    Release();
}

TEST_F(IkPose, ThePoseFinishesOnlyOnceTheFingerLetsGoEvenWithEveryRingGreen) {
    Press(kHandStart);
    MoveTo(kHandGoal);
    // Extra frames with all five rings green and the finger still down, to show that waiting alone
    // does not finish the pose.
    Frame(3);
    for (engine::SceneObject* ring : Rings()) {
        EXPECT_EQ(ring->GetComponent<engine::Image>()->color, kGreen);
        EXPECT_TRUE(ring->ActiveSelf());
    }
    EXPECT_FALSE(pose->finalizeTheDesign);
    EXPECT_TRUE(shadow->ActiveSelf());
    EXPECT_EQ(manager->step, 0);

    Release();
    // Release has already run one frame, so the script has two in which to notice the empty hand
    // and close.
    Frame();
    EXPECT_TRUE(pose->finalizeTheDesign);
    for (engine::SceneObject* ring : Rings()) EXPECT_FALSE(ring->ActiveSelf());
    EXPECT_FALSE(ringTemplate->ActiveSelf());
    EXPECT_FALSE(ringDir->ActiveSelf());
    // Covers all six handles, the gaze one included, though it has neither ring nor target.
    for (CanGet* handle : handles) EXPECT_FALSE(handle->GetComponent<engine::SphereCollider>()->Enabled());
    EXPECT_FALSE(shadow->ActiveSelf());
    EXPECT_EQ(manager->step, 1) << "counted once, however many frames follow";

    // The handles take no more touches.
    Press(kHandGoal);
    // The left hand's handle was left under this very pixel, so only its disabled collider keeps
    // the press from catching it.
    EXPECT_EQ(Held(), nullptr);
    Release();
}

// No finger is down and four handles are on target, so the left hand alone holds the pose back.
TEST_F(IkPose, AHandleOffItsTargetKeepsThePoseOpen) {
    Frame(5);
    EXPECT_FALSE(pose->finalizeTheDesign);
    EXPECT_TRUE(handles[0]->GetComponent<engine::SphereCollider>()->Enabled());
    EXPECT_EQ(manager->step, 0);
}

TEST_F(IkPose, WithoutARingTemplateTheHandleGetsNoRingOneErrorLineAndThePoseStillFinishes) {
    engine::LogCapture log;
    // SetUp's frame already made the neck ring, so both it and the template have to go: the ring
    // to create the need for a new one, the template to make that impossible.
    engine.DestroyImmediate(pose->Control_body_ring_neck.get());
    engine.DestroyImmediate(ringTemplate);
    Press(kHandStart);
    MoveTo(kHandGoal);
    Release();
    Frame(2);
    EXPECT_FALSE(pose->Control_body_ring_neck.alive());
    // Compares the whole list. The drag, release and wait take five frames, so a message repeated
    // each frame would fail, as would any other error.
    EXPECT_EQ(
        log.Texts(engine::LogLevel::Error),
        std::vector<std::string>{"IKBehaviourScript 'figure': no ring template or canvas, the handles get no rings"});
    // The neck handle still sits on its target; losing its ring must not count as being off it.
    EXPECT_TRUE(pose->finalizeTheDesign);
    EXPECT_EQ(manager->step, 1);
}
