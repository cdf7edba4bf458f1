#pragma once
// Poses a figure after its handles: in the IK pass the hands and feet reach for their handles (with the elbow
// and knee hints), the head looks at `look`, and a ring on the canvas over each handle shows whether it is
// within `faultTolerance` of its target. Once all five handles are in place and none is held, the rings go,
// the handles stop taking touches and the pose is finished.
#include "engine/anim/AnimationController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/media/Camera.h"
#include "engine/ui/Canvas.h"

#include <glm/glm.hpp>

class IKBehaviourScript : public engine::Component, public engine::IkListener {
public:
    engine::Ref<engine::AnimationController> animator;  // the figure's own
    // Handles.
    engine::Ref<engine::Node> neck, look, handL, handR, footL, footR;
    // Elbow and knee hints.
    engine::Ref<engine::Node> handHL, handHR, footHL, footHR;
    engine::Ref<engine::SceneObject> Main_Camera, UICamera, Canvas;
    engine::Ref<engine::Camera> mainCamera, uiCamera;
    engine::Ref<engine::Canvas> canvas;
    // The ring template, and the ring over the figure's parent.
    engine::Ref<engine::SceneObject> Control_body_ring;
    engine::Ref<engine::SceneObject> Control_body_ringDir;
    // One ring per handle, made from the template when first needed.
    engine::Ref<engine::SceneObject> Control_body_ring_neck, Control_body_ring_handL, Control_body_ring_handR,
        Control_body_ring_footL, Control_body_ring_footR;
    // Hints get no ring.
    engine::Ref<engine::SceneObject> Control_body_ring_handHL, Control_body_ring_handHR, Control_body_ring_footHL,
        Control_body_ring_footHR;
    // Where each handle should end up.
    engine::Ref<engine::Node> neckTarger, handLTarger, handRTarger, footLTarger, footRTarger;
    engine::Ref<engine::Node> handHLTarger, handHRTarger, footHLTarger, footHRTarger;
    float faultTolerance = 0.0f;
    glm::vec4 changeR{1.0f, 0.0f, 0.0f, 1.0f};  // ring of a handle off its target
    glm::vec4 changeG{0.0f, 1.0f, 0.0f, 1.0f};  // ring of a handle on its target
    bool finalizeTheDesign = false;

    void OnStart() override;
    void OnAnimatorIk(engine::AnimationController& controller, int layer) override;

    // Puts `uiObject` on the canvas over where `worldObject` is seen through `mainCamera`. Without a UI camera
    // the canvas is an overlay, whose world space is screen pixels.
    static void UpdatePosition(const engine::Node& worldObject, const engine::Camera& mainCamera,
                               const engine::Canvas& canvas, const engine::Camera* uiCamera, engine::Node& uiObject);

private:
    void TakeComponents();
    // Makes, shows, places and colours the ring of one handle; true when the handle is on its target.
    bool UpdateRing(const engine::Node& handle, const engine::Ref<engine::Node>& target,
                    engine::Ref<engine::SceneObject>& ring);
    void Place(const engine::Node& worldObject, engine::Node& uiObject) const;
    [[nodiscard]] bool AnyHandleHeld() const;
    void Finish();

    bool m_warnedNoTemplate = false;
};
