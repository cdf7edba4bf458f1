// The screen manager keeps at most one phase screen on, and never touches the HUD while it switches: the
// shipped canvas with all seven screens, switched through every screen-showing operation.
#include "GameUiFixture.h"

#include "engine/resources/Template.h"
#include "game/GameComponents.h"
#include "game/tables/GLDManager.h"
#include "game/ui/CreatePoleDanceUIView.h"
#include "game/ui/LockPanel.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/NormalUiView.h"
#include "game/ui/OnShowUIView.h"
#include "game/ui/ResultUIView.h"
#include "game/ui/SelectOutfitUIVIew.h"
#include "game/ui/SelectShoesUIView.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Each test gets a new fixture, so the canvas is built again for it and no screen state carries
// over.
class ScreenManager : public gameui::GameUiTest {
protected:
    // Order matters here: component types are registered, the asset root set and the tables and
    // data filled before the template is instantiated. UIManager::Instance is read last because
    // the canvas has to exist by then.
    ScreenManager() {
        RegisterGameComponents();
        engine::Resources::SetRoot(ENCORE_ASSETS_DIR);
        GLDManager::GetInstance().InitGLD();
        data.InitData();
        data.Day = 2;
        const auto root = engine::Resources::Load<engine::Template>("ui/UIRoot");
        if (root) engine.Instantiate(*root->Root());
        ui = UIManager::Instance;
    }
    // Reads each screen's own switch, not its state in the hierarchy, so a screen left on under a
    // parent that is off still counts. Unset references are skipped. Names come out in the order
    // of the list above, not in the order the screens were shown.
    [[nodiscard]] std::vector<std::string> ActiveScreens() const {
        const std::vector<const engine::Component*> screens = {
            ui->mainSceneUIView.get(),   ui->createPoleDanceUIView.get(), ui->selectOutfitUIVIew.get(),
            ui->selectShoesUIView.get(), ui->onShowUIView.get(),          ui->resultUIView.get(),
            ui->lockPanel.get()};
        std::vector<std::string> active;
        for (const engine::Component* screen : screens)
            if (screen && screen->Owner().ActiveSelf()) active.push_back(screen->Owner().Name());
        return active;
    }
    // Packs two separate x positions, the money's and the slider's, into one vector so that a
    // single comparison covers both; it is not a point on the canvas.
    [[nodiscard]] glm::vec2 HudX() const {
        return {ui->normalUiView->MoneyTrans->LocalPosition().x, ui->normalUiView->SliderTrans->LocalPosition().x};
    }

    UIManager* ui = nullptr;
};

TEST_F(ScreenManager, EachScreenShowingOperationLeavesOnlyItsScreenOnAndExitLeavesNone) {
    ASSERT_NE(ui, nullptr);
    struct Step {
        const char* name;
        std::function<void(UIManager&)> show;
        std::vector<std::string> active;
    };
    // The steps run on one canvas, so each also tests switching away from the step before it. The
    // second ShowResultUI starts with no screen on, as it follows ShowExitUI.
    const std::vector<Step> steps = {
        {"ShowMainSceneUI", &UIManager::ShowMainSceneUI, {"MainSceneUI"}},
        {"ShowCreatePoleDanceUI", &UIManager::ShowCreatePoleDanceUI, {"CreatePoleDanceUI"}},
        {"ShowSelectOutfitUI", &UIManager::ShowSelectOutfitUI, {"SelectOutfitUI"}},
        {"ShowSelectShoesUI", &UIManager::ShowSelectShoesUI, {"SelectShoesUI"}},
        {"ShowOnShowUI", &UIManager::ShowOnShowUI, {"OnShowUI"}},
        {"ShowResultUI", &UIManager::ShowResultUI, {"ResultUI"}},
        {"ShowLockPanel", &UIManager::ShowLockPanel, {"LockPanel"}},
        {"ShowExitUI", &UIManager::ShowExitUI, {}},
        {"ShowResultUI", &UIManager::ShowResultUI, {"ResultUI"}},
        {"ShowMainSceneUI", &UIManager::ShowMainSceneUI, {"MainSceneUI"}},
        {"ShowExitUI", &UIManager::ShowExitUI, {}},
    };
    // The money has to finish moving before the reference is taken: the comparison in the loop is
    // exact, so a tween still running would fail it.
    ui->ShowMoney();
    Seconds(0.5f);
    const glm::vec2 hud = HudX();  // money in, the slider where it started
    for (const Step& step : steps) {
        step.show(*ui);
        Frame(2);
        EXPECT_EQ(ActiveScreens(), step.active) << step.name;
        EXPECT_TRUE(ui->normalUiView->Owner().ActiveInHierarchy()) << step.name;
        EXPECT_EQ(HudX(), hud) << step.name;
    }
}

}  // namespace
