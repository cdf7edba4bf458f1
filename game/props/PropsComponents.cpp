/*
 * Describes the posing components to the scene loader by tying each type and its configurable
 * members to text names. What is listed is the setup a scene supplies; values that the components
 * work out or look up while running are left out. The names are string literals separate from the
 * C++ identifiers, so renaming a member does not change the name it is registered under. The
 * members are taken by pointer, so they must be accessible from here, as public ones are.
 */
#include "game/props/PropsComponents.h"

#include "engine/resources/ComponentFields.h"
#include "game/props/AimAwayFromParent.h"
#include "game/props/Bones.h"
#include "game/props/CanGet.h"
#include "game/props/CollisionReturn.h"
#include "game/props/ElasticBack.h"
#include "game/props/GlobalManager.h"
#include "game/props/IKBehaviourScript.h"
#include "game/props/MainCameraCatch.h"
#include "game/props/TouchBody.h"
#include "game/props/TouchNeck.h"

void RegisterPropsGameComponents() {
    using engine::ComponentFields;
    // The three delegates are registered as well as the tuning values. `bePickedUp` and `master`
    // are left out because MainCameraCatch sets them on pick up and clears them on release.
    ComponentFields<CanGet>("CanGet")
        .Field("bePickedUpRotation", &CanGet::bePickedUpRotation)
        .Field("farFromCamera", &CanGet::farFromCamera)
        .Field("farFromOther", &CanGet::farFromOther)
        .Field("speedPos", &CanGet::speedPos)
        .Field("speedRot", &CanGet::speedRot)
        .Field("touchDelegate", &CanGet::touchDelegate)
        .Field("catchDelegate", &CanGet::catchDelegate)
        .Field("letItGoDelegate", &CanGet::letItGoDelegate);
    // The camera is not listed: OnStart takes it from the same object. The held handle exists only
    // while dragging.
    ComponentFields<MainCameraCatch>("MainCameraCatch")
        .Field("referencePlaneSceneObject", &MainCameraCatch::referencePlaneSceneObject);
    // `stay1` is refilled by each touch and `myCanGet` is looked up at start, so neither belongs
    // to the setup.
    ComponentFields<ElasticBack>("ElasticBack")
        .Field("BackSceneObject", &ElasticBack::BackSceneObject)
        .Field("stay", &ElasticBack::stay)
        .Field("i", &ElasticBack::i);
    ComponentFields<TouchBody>("TouchBody").Field("justBody", &TouchBody::justBody).Field("sons", &TouchBody::sons);
    ComponentFields<TouchNeck>("TouchNeck").Field("dontMoves", &TouchNeck::dontMoves);
    // `lastpos_w` is not listed since OnStart overwrites it with the object's starting position.
    ComponentFields<CollisionReturn>("CollisionReturn")
        .Field("rayVector", &CollisionReturn::rayVector)
        .Field("dCollision", &CollisionReturn::dCollision);
    ComponentFields<AimAwayFromParent>("AimAwayFromParent")
        .Field("A", &AimAwayFromParent::A)
        .Field("eulerOffset", &AimAwayFromParent::eulerOffset);
    // Registered by name alone, with no fields.
    ComponentFields<Bones>("Bones");
    // The panels are listed but not their controllers, which OnStart finds on them. `step` is left
    // out too, as OnStart sets it to 0.
    ComponentFields<GlobalManager>("GlobalManager")
        .Field("Main_Camera", &GlobalManager::Main_Camera)
        .Field("girl_shadow", &GlobalManager::girl_shadow)
        .Field("player", &GlobalManager::player)
        .Field("UICamera", &GlobalManager::UICamera)
        .Field("Canvas", &GlobalManager::Canvas)
        .Field("Character_selection_panel", &GlobalManager::Character_selection_panel)
        .Field("Clothes_selection_panel", &GlobalManager::Clothes_selection_panel)
        .Field("Wall_selection_panel", &GlobalManager::Wall_selection_panel)
        .Field("Props_selection_panel", &GlobalManager::Props_selection_panel)
        .Field("Control_body_ring", &GlobalManager::Control_body_ring)
        .Field("Control_body_ringDir", &GlobalManager::Control_body_ringDir)
        .Field("Next_button", &GlobalManager::Next_button);
    using IK = IKBehaviourScript;
    // The ring template is listed, while the ring of each handle is made from it during the IK
    // pass. The cameras and the canvas are given as scene objects, from which OnStart takes the
    // components.
    ComponentFields<IK>("IKBehaviourScript")
        .Field("neck", &IK::neck)
        .Field("look", &IK::look)
        .Field("handL", &IK::handL)
        .Field("handR", &IK::handR)
        .Field("footL", &IK::footL)
        .Field("footR", &IK::footR)
        .Field("handHL", &IK::handHL)
        .Field("handHR", &IK::handHR)
        .Field("footHL", &IK::footHL)
        .Field("footHR", &IK::footHR)
        .Field("Main_Camera", &IK::Main_Camera)
        .Field("UICamera", &IK::UICamera)
        .Field("Canvas", &IK::Canvas)
        .Field("Control_body_ring", &IK::Control_body_ring)
        .Field("Control_body_ringDir", &IK::Control_body_ringDir)
        .Field("neckTarger", &IK::neckTarger)
        .Field("handLTarger", &IK::handLTarger)
        .Field("handRTarger", &IK::handRTarger)
        .Field("footLTarger", &IK::footLTarger)
        .Field("footRTarger", &IK::footRTarger)
        .Field("handHLTarger", &IK::handHLTarger)
        .Field("handHRTarger", &IK::handHRTarger)
        .Field("footHLTarger", &IK::footHLTarger)
        .Field("footHRTarger", &IK::footHRTarger)
        .Field("faultTolerance", &IK::faultTolerance)
        .Field("changeR", &IK::changeR)
        .Field("changeG", &IK::changeG);
}
