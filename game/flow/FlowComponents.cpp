/*
 * Ties members of three components to the names under which scene and template data give their
 * values. Each name is a string apart from the member pointer, so changing the string, unlike
 * renaming the member, cuts existing data off from its member.
 */
#include "game/flow/FlowComponents.h"

#include "engine/resources/ComponentFields.h"
#include "game/flow/CameraManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/MiniGameStarter.h"

void RegisterFlowGameComponents() {
    engine::ComponentFields<CameraManager>("CameraManager")
        .Field("CameraTrans", &CameraManager::CameraTrans)
        .Field("Scene1StepList", &CameraManager::Scene1StepList);

    // Run-time state such as DanceList and miniGameState is not registered.
    engine::ComponentFields<GameManager>("GameManager")
        .Field("NeedDanceNum", &GameManager::NeedDanceNum)
        .Field("UpMoney", &GameManager::UpMoney)
        .Field("DownMoney", &GameManager::DownMoney)
        .Field("LeftMoney", &GameManager::LeftMoney)
        .Field("RightMoney", &GameManager::RightMoney)
        .Field("moneyParticle", &GameManager::moneyParticle)
        .Field("light", &GameManager::light)
        .Field("Scene01", &GameManager::Scene01)
        .Field("Scene02", &GameManager::Scene02);

    engine::ComponentFields<MiniGameStarter>("MiniGameStarter").Field("everyLevel", &MiniGameStarter::everyLevel);
}
