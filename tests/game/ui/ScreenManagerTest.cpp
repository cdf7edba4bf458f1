// The screen manager keeps at most one phase screen on, and never touches the HUD while it switches.
#include "GameUiFixture.h"

#include "game/ui/LockPanel.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/NormalUiView.h"
#include "game/ui/ResultUIView.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class ScreenManager : public gameui::GameUiTest {
protected:
    ScreenManager() {
        engine::SceneObject& managers = engine.CreateObject("UIManager");
        ui = &managers.AddComponent<UIManager>();

        engine::SceneObject& money = Box("Money", {600, 1250}, {260, 90});
        engine::SceneObject& slider = Box("Slider", {150, 1250}, {300, 90});
        money.GetNode().SetLocalPosition({-160, 0, 0});
        slider.GetNode().SetLocalPosition({55, 0, 0});
        auto& hud = engine.CreateObject("HUD", &canvasObject.GetNode()).AddComponent<NormalUiView>();
        hud.MoneyTrans = &money.GetNode();
        hud.SliderTrans = &slider.GetNode();
        ui->normalUiView = &hud;

        ui->mainSceneUIView = &Screen<MainSceneUIView>("MainSceneUI");
        ui->resultUIView = &Screen<ResultUIView>("ResultUI");
        ui->lockPanel = &Screen<LockPanel>("LockPanel");
        Frame();
    }
    template <typename View>
    View& Screen(const std::string& name) {
        engine::SceneObject& object = Box(name, {375, 667}, {750, 1334});
        screens.push_back(&object);
        return object.AddComponent<View>();
    }
    [[nodiscard]] std::vector<std::string> ActiveScreens() const {
        std::vector<std::string> active;
        for (const engine::SceneObject* screen : screens)
            if (screen->ActiveSelf()) active.push_back(screen->Name());
        return active;
    }

    UIManager* ui = nullptr;
    std::vector<engine::SceneObject*> screens;
};

TEST_F(ScreenManager, EachScreenShowingOperationLeavesOnlyItsScreenOnAndExitLeavesNone) {
    struct Step {
        const char* name;
        std::function<void(UIManager&)> show;
        std::vector<std::string> active;
    };
    const std::vector<Step> steps = {
        {"ShowMainSceneUI", &UIManager::ShowMainSceneUI, {"MainSceneUI"}},
        {"ShowResultUI", &UIManager::ShowResultUI, {"ResultUI"}},
        {"ShowLockPanel", &UIManager::ShowLockPanel, {"LockPanel"}},
        {"ShowMainSceneUI", &UIManager::ShowMainSceneUI, {"MainSceneUI"}},
        {"ShowExitUI", &UIManager::ShowExitUI, {}},
        {"ShowLockPanel", &UIManager::ShowLockPanel, {"LockPanel"}},
        {"ShowExitUI", &UIManager::ShowExitUI, {}},
    };
    data.Day = 2;
    for (const Step& step : steps) {
        step.show(*ui);
        Frame(2);
        EXPECT_EQ(ActiveScreens(), step.active) << step.name;
        EXPECT_TRUE(ui->normalUiView->Owner().ActiveSelf()) << step.name;
        EXPECT_EQ(ui->normalUiView->MoneyTrans->LocalPosition().x, -160.0f) << step.name;
        EXPECT_EQ(ui->normalUiView->SliderTrans->LocalPosition().x, 55.0f) << step.name;
    }
}

}  // namespace
