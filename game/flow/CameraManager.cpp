/*
 * Moves the camera between numbered stations by making it a child of the station and tweening its
 * local position and rotation to zero, so it ends in the station's own pose. MoveCameraToRoot can
 * also be called alone, to bring the camera back to its current parent.
 */
#include "game/flow/CameraManager.h"

#include "engine/core/Log.h"
#include "engine/media/Camera.h"
#include "engine/tween/Tweens.h"

CameraManager* CameraManager::Instance = nullptr;

void CameraManager::OnCreate() {
    Instance = this;
}

void CameraManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void CameraManager::SetCamera(int BaseNum, float pMoveTime) {
    engine::Node* camera = CameraTrans.get();
    if (!camera) {
        engine::Log::Error("CameraManager: no camera node is set");
        return;
    }
    if (BaseNum < 0 || BaseNum >= static_cast<int>(Scene1StepList.size()) || !Scene1StepList[BaseNum]) {
        engine::Log::Error("CameraManager: there is no station {}", BaseNum);
        return;
    }
    camera->SetParent(&Scene1StepList[BaseNum]->GetNode(), true);
    // The field of view changes at once, not over pMoveTime.
    if (auto* lens = camera->Owner().GetComponent<engine::Camera>()) lens->fieldOfView = 60.0f;
    MoveCameraToRoot(pMoveTime);
}

void CameraManager::MoveCameraToRoot(float pMoveTime) {
    engine::Node* camera = CameraTrans.get();
    if (!camera) return;
    engine::Tweens::MoveLocal(*camera, {0, 0, 0}, pMoveTime);
    engine::Tweens::RotateLocal(*camera, {0, 0, 0}, pMoveTime);
}
