/*
 * Runs a state machine on `step`, where an update handles at most one step: it either moves on at
 * once or waits until a panel's controller reports the hidden state. Steps without a case, such as
 * 1, 3 and 7, stay put until other code changes `step`. The running instance is published through
 * a static pointer, by which other components reach it.
 */
#include "game/props/GlobalManager.h"

#include "engine/core/Log.h"
#include "game/props/MainCameraCatch.h"

namespace {

// An empty panel reference gives null silently; a panel that exists but lacks a controller is
// logged. IsHidden and Appear both accept the null.
engine::AnimationController* ControllerOf(const engine::Ref<engine::SceneObject>& panel, const char* name) {
    const engine::SceneObject* object = panel.get();
    if (!object) return nullptr;
    auto* controller = object->GetComponent<engine::AnimationController>();
    if (!controller) engine::Log::Error("GlobalManager: panel '{}' has no animation controller", name);
    return controller;
}

}  // namespace

void GlobalManager::OnStart() {
    globalManager = this;
    if (const engine::SceneObject* camera = Main_Camera.get())
        Main_Camera__MainCameraCatch = camera->GetComponent<MainCameraCatch>();
    Character_selection_panel__Animator = ControllerOf(Character_selection_panel, "Character_selection_panel");
    Clothes_selection_panel__Animator = ControllerOf(Clothes_selection_panel, "Clothes_selection_panel");
    Wall_selection_panel__Animator = ControllerOf(Wall_selection_panel, "Wall_selection_panel");
    Props_selection_panel__Animator = ControllerOf(Props_selection_panel, "Props_selection_panel");
    step = 0;
}

void GlobalManager::OnUpdate() {
    switch (step) {
        case 2:
            Appear(Character_selection_panel__Animator);
            step = 3;
            break;
        // Steps 4 and 5 each use up one update, so step 6 first checks the panel two updates after
        // 4 was seen.
        case 4:
            step = 5;
            break;
        case 5:
            step = 6;
            break;
        case 6:
            if (IsHidden(Clothes_selection_panel__Animator)) {
                Appear(Wall_selection_panel__Animator);
                step = 7;
            }
            break;
        case 8:
            if (IsHidden(Wall_selection_panel__Animator)) {
                Appear(Props_selection_panel__Animator);
                step = 9;
            }
            break;
        default:
            break;
    }
}

void GlobalManager::OnDestroy() {
    // If another instance has since taken the pointer over, it must stay registered.
    if (globalManager == this) globalManager = nullptr;
}

bool GlobalManager::IsHidden(const engine::Ref<engine::AnimationController>& panel) {
    const engine::AnimationController* controller = panel.get();
    // A missing controller never counts as hidden, so the sequence waits at step 6 or 8 without
    // one.
    return controller && controller->CurrentStateName() == kHiddenState;
}

void GlobalManager::Appear(const engine::Ref<engine::AnimationController>& panel) {
    if (engine::AnimationController* controller = panel.get()) controller->SetBool("Appear", true);
}
