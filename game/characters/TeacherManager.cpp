#include "game/characters/TeacherManager.h"

#include "engine/core/Log.h"

TeacherManager* TeacherManager::Instance = nullptr;

void TeacherManager::OnCreate() {
    Instance = this;
    Ani = GetComponent<engine::AnimationController>();
}

void TeacherManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void TeacherManager::PlayAni(const std::string& pAniName) {
    // The controller may have been added after this component; look once more before giving up.
    if (!Ani) Ani = GetComponent<engine::AnimationController>();
    if (!Ani) {
        engine::Log::Error("TeacherManager: '{}' has no AnimationController for '{}'", Owner().Name(), pAniName);
        return;
    }
    Ani->SetTrigger(pAniName);
}
