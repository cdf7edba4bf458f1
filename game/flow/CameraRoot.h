#pragma once
// The camera's stations, one per phase of a level; the values index CameraManager::Scene1StepList.
enum class CameraRoot {
    None = 0,
    MainSceneRoot = 1,
    CreatePoleDanceRoot = 2,
    SelectOutfitRoot = 3,
    SelectShoesRoot = 4,
    OnShowRoot = 5,
    ResultRoot = 6,
    ExitRoot = 7,
};
