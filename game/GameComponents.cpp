#include "game/GameComponents.h"

#include "engine/anim/AnimComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/media/MediaComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/resources/ComponentFields.h"
#include "engine/ui/UiComponents.h"
#include "game/flow/CameraManager.h"
#include "game/ui/BuilderUiComponents.h"
#include "game/ui/UiComponents.h"

void RegisterGameComponents() {
    engine::RegisterMediaComponents();
    engine::RegisterAnimComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterAudioComponents();
    engine::RegisterUiComponents();

    engine::ComponentFields<CameraManager>("CameraManager")
        .Field("CameraTrans", &CameraManager::CameraTrans)
        .Field("Scene1StepList", &CameraManager::Scene1StepList);

    RegisterUiGameComponents();
    RegisterBuilderUiComponents();
}
