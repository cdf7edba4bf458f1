/*
 * Drives GlobalManager through a sequence of four panels and checks which step it reaches and
 * which panels were told to appear. The tests write the step directly, run one frame and read back
 * the step and the Appear bools. The controllers have no transitions, so a panel becomes hidden
 * only when a test plays the hidden state, and the test thus decides when a waiting step may go
 * on.
 */
#include "engine/anim/AnimationController.h"
#include "game/props/GlobalManager.h"
#include "tests/game/props/PropsScene.h"

#include <array>

namespace {

// Four selection panels, each with a controller that has an "Appear" bool and a hidden resting state.
class PanelSequence : public PropsScene {
protected:
    void SetUp() override {
        PropsScene::SetUp();
        // One asset serves all four panels; the bools are still set and read per controller.
        auto asset = std::make_shared<engine::AnimationControllerAsset>();
        asset->parameters.push_back({"Appear", engine::ParameterType::Bool, 0.0f});
        asset->states.push_back(engine::ControllerState{"Shown", "", "", nullptr, 1.0f, true, "", 0.0f});
        asset->states.push_back(
            engine::ControllerState{GlobalManager::kHiddenState, "", "", nullptr, 1.0f, true, "", 0.0f});
        // The panels rest in the shown state, so clearing Appear does not hide them. That is what
        // makes steps 6 and 8 wait.
        asset->defaultState = "Shown";

        engine::SceneObject& object = engine.CreateObject("GlobalManager");
        manager = &object.AddComponent<GlobalManager>();
        // This order gives the indices used throughout: 0 character, 1 clothes, 2 wall, 3 props.
        const std::array<engine::Ref<engine::SceneObject>*, 4> slots{
            &manager->Character_selection_panel, &manager->Clothes_selection_panel, &manager->Wall_selection_panel,
            &manager->Props_selection_panel};
        for (size_t i = 0; i < slots.size(); ++i) {
            engine::SceneObject& panel = engine.CreateObject("panel" + std::to_string(i));
            panels[i] = &panel.AddComponent<engine::AnimationController>();
            panels[i]->controller = asset;
            *slots[i] = &panel;
        }
        manager->Main_Camera = &camera->Owner();
        manager->step = 5;  // the start sets it to 0
        // The panels and the camera are assigned before this frame, in which the manager starts
        // and looks up their components.
        Frame();
    }
    [[nodiscard]] std::array<bool, 4> Appeared() const {
        return {panels[0]->GetBool("Appear"), panels[1]->GetBool("Appear"), panels[2]->GetBool("Appear"),
                panels[3]->GetBool("Appear")};
    }

    GlobalManager* manager = nullptr;
    std::array<engine::AnimationController*, 4> panels{};
};

}  // namespace

TEST_F(PanelSequence, StartsAtStepZeroAsTheInstanceWithThePanelsControllers) {
    EXPECT_EQ(GlobalManager::GetGlobalManager(), manager);
    EXPECT_EQ(manager->step, 0);
    EXPECT_EQ(manager->Main_Camera__MainCameraCatch.get(), catcher);
    EXPECT_EQ(manager->Wall_selection_panel__Animator.get(), panels[2]);
    Frame(3);
    EXPECT_EQ(manager->step, 0) << "steps 0, 1, 3, 7 and 9 wait for someone else";
}

TEST_F(PanelSequence, EachStepBringsInItsPanelOrMovesOnOnceThePanelBeforeIsHidden) {
    struct Case {
        int from;
        int after;  // step after one frame
        std::array<bool, 4> appeared;
    };
    // Step 6 and 8 wait while the panel before is still shown.
    for (const Case& c : {Case{2, 3, {true, false, false, false}}, Case{4, 5, {}}, Case{5, 6, {}}, Case{6, 6, {}},
                          Case{8, 8, {}}, Case{3, 3, {}}, Case{7, 7, {}}, Case{9, 9, {}}, Case{1, 1, {}}}) {
        SCOPED_TRACE(c.from);
        // Cleared before each case, so that a true bool can only come from the one frame that
        // follows. An empty {} in the table stands for four times false.
        for (engine::AnimationController* panel : panels) panel->SetBool("Appear", false);
        manager->step = c.from;
        Frame();
        EXPECT_EQ(manager->step, c.after);
        EXPECT_EQ(Appeared(), c.appeared);
    }

    manager->step = 6;
    // The clothes panel's Appear was false in the waiting case too; only its state is different
    // now, so the state decides and not the bool.
    panels[1]->Play(GlobalManager::kHiddenState);  // the clothes panel has slid away
    Frame();
    EXPECT_EQ(manager->step, 7);
    EXPECT_EQ(Appeared(), (std::array<bool, 4>{false, false, true, false}));

    manager->step = 8;
    // The wall panel's Appear is still true from the step before, yet being in the hidden state is
    // enough to move on.
    panels[2]->Play(GlobalManager::kHiddenState);
    Frame();
    EXPECT_EQ(manager->step, 9);
    // The bools are not cleared in between, so the wall's stays true and only the props panel's is
    // new.
    EXPECT_EQ(Appeared(), (std::array<bool, 4>{false, false, true, true}));
}
