#include "game/GameComponents.h"

#include "engine/resources/ComponentFields.h"
#include "game/flow/CameraManager.h"

void RegisterGameComponents() {
    engine::ComponentFields<CameraManager>("CameraManager")
        .Field("CameraTrans", &CameraManager::CameraTrans)
        .Field("Scene1StepList", &CameraManager::Scene1StepList);
}
