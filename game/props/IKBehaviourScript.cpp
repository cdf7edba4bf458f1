/*
 * Each IK pass feeds the handle positions to the animation controller and, in the same loop,
 * updates the canvas rings and counts the handles that are on target. The rings are projected from
 * the main camera's view onto the canvas, using the references looked up at start. When the count
 * reaches five and MainCameraCatch holds nothing, the pose is closed and GlobalManager's `step`
 * goes up by one. The `finalizeTheDesign` flag then keeps the rings hidden and prevents a second
 * increment, while the IK goals are still set on later passes.
 */
#include "game/props/IKBehaviourScript.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Graphic.h"
#include "game/props/GlobalManager.h"
#include "game/props/MainCameraCatch.h"

#include <array>
#include <optional>

using engine::IkGoal;
using engine::IkHint;

void IKBehaviourScript::OnStart() {
    TakeComponents();
}

void IKBehaviourScript::TakeComponents() {
    // An animator that is already set is kept, while the cameras and the canvas are taken from
    // their scene objects.
    if (!animator.alive()) animator = GetComponent<engine::AnimationController>();
    if (const engine::SceneObject* object = Main_Camera.get()) mainCamera = object->GetComponent<engine::Camera>();
    if (const engine::SceneObject* object = UICamera.get()) uiCamera = object->GetComponent<engine::Camera>();
    if (const engine::SceneObject* object = Canvas.get()) canvas = object->GetComponent<engine::Canvas>();
}

void IKBehaviourScript::OnAnimatorIk(engine::AnimationController& controller, int /*layer*/) {
    const bool figureActive = Owner().ActiveSelf();

    // The direction ring sits over the figure's parent.
    if (!finalizeTheDesign) {
        if (engine::SceneObject* ring = Control_body_ringDir.get()) {
            ring->SetActive(figureActive);
            if (const engine::Node* parent = GetNode().Parent()) Place(*parent, ring->GetNode());
        }
    }

    struct Limb {
        const engine::Ref<engine::Node>& handle;
        const engine::Ref<engine::Node>& target;
        // A reference to the member itself, so a ring that UpdateRing creates is stored in this
        // component and found again on the next pass.
        engine::Ref<engine::SceneObject>& ring;
        // Empty for the neck: it has a ring and counts towards the finished pose, but drives no IK
        // goal.
        std::optional<IkGoal> goal;
    };
    const std::array<Limb, 5> limbs{{
        {neck, neckTarger, Control_body_ring_neck, std::nullopt},
        {handL, handLTarger, Control_body_ring_handL, IkGoal::LeftHand},
        {handR, handRTarger, Control_body_ring_handR, IkGoal::RightHand},
        {footL, footLTarger, Control_body_ring_footL, IkGoal::LeftFoot},
        {footR, footRTarger, Control_body_ring_footR, IkGoal::RightFoot},
    }};
    int inPlace = 0;
    for (const Limb& limb : limbs) {
        const engine::Node* handle = limb.handle.get();
        // A missing handle is not counted, so the pose cannot finish until all five handles exist.
        if (!handle) continue;
        if (UpdateRing(*handle, limb.target, limb.ring)) ++inPlace;
        if (limb.goal) {
            controller.SetIkPosition(*limb.goal, handle->Position());
            controller.SetIkPositionWeight(*limb.goal, 1.0f);
        }
    }
    // The gaze handle has no target and no ring, and plays no part in the count.
    if (const engine::Node* gaze = look.get()) {
        controller.SetLookAtPosition(gaze->Position());
        controller.SetLookAtWeight(1.0f);
    }

    for (const Limb& limb : limbs) {
        const engine::Node* handle = limb.handle.get();
        if (!handle || !limb.goal) continue;
        controller.SetIkRotation(*limb.goal, handle->Rotation());
        controller.SetIkRotationWeight(*limb.goal, 1.0f);
    }
    const std::array<std::pair<IkHint, const engine::Ref<engine::Node>*>, 4> hints{{
        {IkHint::LeftElbow, &handHL},
        {IkHint::RightElbow, &handHR},
        {IkHint::LeftKnee, &footHL},
        {IkHint::RightKnee, &footHR},
    }};
    // Hints are optional one by one: a missing node just leaves its elbow or knee without a hint
    // from here.
    for (const auto& [hint, node] : hints) {
        if (const engine::Node* h = node->get()) {
            controller.SetIkHintPosition(hint, h->Position());
            controller.SetIkHintPositionWeight(hint, 1.0f);
        }
    }

    // The pose is done only once the finger is off: a handle still held may yet be moved away again.
    if (inPlace == static_cast<int>(limbs.size()) && !AnyHandleHeld()) Finish();
}

bool IKBehaviourScript::UpdateRing(const engine::Node& handle, const engine::Ref<engine::Node>& target,
                                   engine::Ref<engine::SceneObject>& ring) {
    // The limit itself counts as on target: with a tolerance of 0.1, a distance of 0.1 passes and
    // 0.12 does not. A handle without a live target is never on target, which also keeps the pose
    // from finishing.
    const bool onTarget = target.alive() && glm::length(handle.Position() - target->Position()) <= faultTolerance;
    // Made once and then reused; if the ring is destroyed later, the next pass makes a new one.
    if (!ring.alive()) {
        const engine::SceneObject* prototype = Control_body_ring.get();
        const engine::Canvas* onCanvas = canvas.get();
        if (prototype && onCanvas) {
            engine::SceneObject& copy = engine::Instantiate(*prototype, &onCanvas->GetNode());
            // The template's local scale is set again after the copy has been placed under the
            // canvas, so that the ring has the same local size as the template.
            copy.GetNode().SetLocalScale(prototype->GetNode().LocalScale());
            ring = &copy;
        } else if (!m_warnedNoTemplate) {
            engine::Log::Error("IKBehaviourScript '{}': no ring template or canvas, the handles get no rings",
                               Owner().Name());
            m_warnedNoTemplate = true;
        }
    }
    if (engine::SceneObject* shown = ring.get()) {
        // Once the pose is finished the active state is left alone; setting it here would bring
        // back the rings that Finish has hidden. Placing and colouring still go on.
        if (!finalizeTheDesign) shown->SetActive(Owner().ActiveSelf());
        Place(handle, shown->GetNode());
        if (auto* graphic = shown->GetComponent<engine::Graphic>()) graphic->color = onTarget ? changeG : changeR;
    }
    return onTarget;
}

void IKBehaviourScript::Place(const engine::Node& worldObject, engine::Node& uiObject) const {
    const engine::Camera* camera = mainCamera.get();
    const engine::Canvas* onCanvas = canvas.get();
    if (camera && onCanvas) UpdatePosition(worldObject, *camera, *onCanvas, uiCamera.get(), uiObject);
}

// Goes from world to main camera pixels, then to canvas world space, then to canvas local space.
// The depth seen by the main camera is replaced with the canvas plane distance, so the UI camera
// turns the pixel back into a point at the canvas and not at the figure's depth. Without a UI
// camera, pixel (400, 300) becomes the world point (400, 300, 0).
void IKBehaviourScript::UpdatePosition(const engine::Node& worldObject, const engine::Camera& mainCamera,
                                       const engine::Canvas& canvas, const engine::Camera* uiCamera,
                                       engine::Node& uiObject) {
    glm::vec3 screen = mainCamera.WorldToScreenPoint(worldObject.Position());
    screen.z = canvas.planeDistance;
    const glm::vec3 world = uiCamera ? uiCamera->ScreenToWorldPoint(screen) : glm::vec3(screen.x, screen.y, 0.0f);
    uiObject.SetLocalPosition(canvas.GetNode().InverseTransformPoint(world));
}

// Without a camera object or a MainCameraCatch on it nothing counts as held, so the pose can still
// finish.
bool IKBehaviourScript::AnyHandleHeld() const {
    const engine::SceneObject* camera = Main_Camera.get();
    const MainCameraCatch* catcher = camera ? camera->GetComponent<MainCameraCatch>() : nullptr;
    return catcher && catcher->getSceneObject.alive();
}

// Runs again on each pass in which the handles are still in place, so its steps must be
// repeatable; hiding rings and disabling colliders are.
void IKBehaviourScript::Finish() {
    for (const engine::Ref<engine::SceneObject>* ring :
         {&Control_body_ring, &Control_body_ringDir, &Control_body_ring_neck, &Control_body_ring_handL,
          &Control_body_ring_handR, &Control_body_ring_footL, &Control_body_ring_footR})
        if (engine::SceneObject* object = ring->get()) object->SetActive(false);
    for (const engine::Ref<engine::Node>* handle : {&neck, &look, &handL, &handR, &footL, &footR})
        if (const engine::Node* node = handle->get())
            if (auto* collider = node->Owner().GetComponent<engine::SphereCollider>()) collider->SetEnabled(false);
    // Counts the pose once: `step` goes from 1 to 2, say, on the first call and is not touched by
    // later ones. At 2 the GlobalManager brings in the character panel.
    if (!finalizeTheDesign) {
        if (GlobalManager* manager = GlobalManager::GetGlobalManager()) {
            if (engine::SceneObject* shadow = manager->girl_shadow.get()) shadow->SetActive(false);
            manager->step += 1;
        }
    }
    finalizeTheDesign = true;
}
