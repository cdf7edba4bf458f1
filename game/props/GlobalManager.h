#pragma once
// The posing scene's sequencer: `step` counts through the scene's stages, and at some of them the manager brings
// in the next selection panel once the one before it has gone. The steps in between are moved on by others (a
// finished pose adds one).
#include "engine/anim/AnimationController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

class MainCameraCatch;

class GlobalManager : public engine::Component {
public:
    // The state a panel rests in once it has slid away.
    static constexpr const char* kHiddenState = "Character_selection_panelAnimationIdelHidden";

    static inline GlobalManager* globalManager = nullptr;
    [[nodiscard]] static GlobalManager* GetGlobalManager() { return globalManager; }

    engine::Ref<engine::SceneObject> Main_Camera;
    engine::Ref<engine::SceneObject> girl_shadow;
    engine::Ref<engine::SceneObject> player;
    engine::Ref<engine::SceneObject> UICamera;
    engine::Ref<engine::SceneObject> Canvas;
    engine::Ref<MainCameraCatch> Main_Camera__MainCameraCatch;
    engine::Ref<engine::SceneObject> Character_selection_panel;
    engine::Ref<engine::AnimationController> Character_selection_panel__Animator;
    engine::Ref<engine::SceneObject> Clothes_selection_panel;
    engine::Ref<engine::AnimationController> Clothes_selection_panel__Animator;
    engine::Ref<engine::SceneObject> Wall_selection_panel;
    engine::Ref<engine::AnimationController> Wall_selection_panel__Animator;
    engine::Ref<engine::SceneObject> Props_selection_panel;
    engine::Ref<engine::AnimationController> Props_selection_panel__Animator;
    engine::Ref<engine::SceneObject> Control_body_ring;
    engine::Ref<engine::SceneObject> Control_body_ringDir;
    engine::Ref<engine::SceneObject> Next_button;
    int step = 0;

    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    [[nodiscard]] static bool IsHidden(const engine::Ref<engine::AnimationController>& panel);
    static void Appear(const engine::Ref<engine::AnimationController>& panel);
};
