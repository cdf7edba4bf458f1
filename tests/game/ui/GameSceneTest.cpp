// The real game scene, headless: the first level's main screen comes up with the HUD, and one tap on the
// shipped tap-to-start button opens the routine builder once and starts one mission.
#include "GameUiFixture.h"

#include "engine/resources/SceneManager.h"
#include "engine/sdk/RecordingSdk.h"
#include "game/GameComponents.h"
#include "game/ui/CreatePoleDanceUIView.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/NormalUiView.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The base fixture first sets up fresh progress and the fixture tables; the constructor then
// points resources at the shipped assets, swaps the test canvas for the scene's own and runs one
// frame. Tests start on that first frame, before the intro animations are done.
class GameScene : public gameui::GameUiTest {
protected:
    GameScene() {
        RegisterGameComponents();
        engine::Resources::SetRoot(ENCORE_ASSETS_DIR);
        engine.DestroyImmediate(&canvasObject);  // the scene brings its own canvas
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(engine.GetSubsystem<engine::SceneManager>().LoadScene("scenes/Game"));
        Frame();
    }
    [[nodiscard]] int MissionStarts() const {
        return static_cast<int>(std::count_if(sdk.Calls().begin(), sdk.Calls().end(),
                                              [](const auto& call) { return call.event == "progression_started"; }));
    }
    engine::sdk::RecordingSdk sdk;
    // Members are built before the constructor body, so the recorder is already current while the
    // scene loads. It must stay declared after sdk, which it refers to and has to be destroyed
    // before.
    engine::sdk::ScopedCurrent current{sdk};
};

TEST_F(GameScene, TheFirstLevelOpensOnTheMainScreenWithTheHudSlidIn) {
    UIManager* ui = UIManager::Instance;
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->normalUiView && ui->mainSceneUIView && ui->createPoleDanceUIView && ui->selectOutfitUIVIew &&
                ui->selectShoesUIView && ui->onShowUIView && ui->resultUIView && ui->lockPanel);
    MainSceneUIView& main = *ui->mainSceneUIView;
    EXPECT_TRUE(main.Owner().ActiveInHierarchy());
    EXPECT_FALSE(ui->createPoleDanceUIView->Owner().ActiveSelf());
    EXPECT_FALSE(main.tapToStartBtn->Owner().ActiveSelf());
    EXPECT_EQ(main.Day->text, "Day 1");

    Seconds(2.5f);
    EXPECT_FLOAT_EQ(ui->normalUiView->MoneyTrans->LocalPosition().x, -160.0f);
    EXPECT_EQ(main.NeedDanceRoot->LocalScale(), glm::vec3(1.0f));
    EXPECT_TRUE(main.tapToStartBtn->Owner().ActiveInHierarchy());
}

TEST_F(GameScene, OneTapOnTapToStartOpensTheRoutineBuilderOnceAndStartsOneMission) {
    Seconds(2.5f);
    ASSERT_NE(UIManager::Instance, nullptr);
    UIManager& ui = *UIManager::Instance;
    MainSceneUIView& main = *ui.mainSceneUIView;
    // Drops whatever loading the scene recorded, so the count covers the taps alone.
    sdk.ClearCalls();
    int opened = 0;
    bool wasOpen = false;
    const glm::vec2 button = ScreenCentre(main.tapToStartBtn->GetNode());
    // The second tap comes a few frames after the first, while the screen is still changing, and
    // must not start anything again.
    script.Tap(button, 0).WaitFrames(4, 0).Tap(button, 0);
    for (int frame = 0; frame < 90; ++frame) {
        Frame();
        const bool open = ui.createPoleDanceUIView->Owner().ActiveSelf();
        // Counts changes from closed to open, so a builder that closed and reopened within the 90
        // frames would give 2.
        if (open && !wasOpen) ++opened;
        wasOpen = open;
    }
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(main.Owner().ActiveSelf());
    EXPECT_EQ(MissionStarts(), 1);
    EXPECT_FLOAT_EQ(ui.normalUiView->MoneyTrans->LocalPosition().x, 200.0f) << "the HUD slid out";
}

}  // namespace
