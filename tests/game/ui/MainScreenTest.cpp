// The main screen: the day label, the level markers, the wanted move's pop-in and the tap-to-start button,
// pressed with a scripted finger.
#include "GameUiFixture.h"

#include "engine/media/Sprite.h"
#include "engine/sdk/RecordingSdk.h"
#include "game/flow/GameManager.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds a main screen by hand, with a day label, five level markers, the wanted move's picture
// and a start button, and checks what the UI manager and the view make of it. The fixture wires
// the view's fields, adds the two managers and runs a frame, so a test begins with a level already
// started. The tests then change the shared game data or the wanted move, call the UI manager and
// read the scene back. The last one presses the button through scripted input and counts the
// events the recording SDK took down.
constexpr glm::vec2 kStartButton{375, 300};

class MainScreen : public gameui::GameUiTest {
protected:
    MainScreen() {
        engine::SceneObject& screen = Box("MainSceneUI", {375, 667}, {750, 1334});
        view = &screen.AddComponent<MainSceneUIView>();
        view->Day = &Box("Day", {0, 500}, {300, 80}, &screen.GetNode()).AddComponent<engine::Text>();
        engine::SceneObject& wanted = Box("NeedDanceRoot", {0, 200}, {300, 300}, &screen.GetNode());
        view->NeedDanceRoot = &wanted.GetNode();
        view->NeedRootImg = &ImageBox("NeedRootImg", {0, 0}, {200, 200}, &wanted.GetNode());
        for (int i = 0; i < 5; ++i) {
            engine::Image& picture =
                ImageBox("Level" + std::to_string(i + 1), {-200.0f + 100.0f * i, 400}, {80, 80}, &screen.GetNode());
            auto& marker = picture.Owner().AddComponent<LevelRootView>();
            marker.img = &picture;
            view->LevelRoot.emplace_back(&marker);
        }
        // The box is placed relative to the screen, which itself sits at (375, 667). The start
        // point (375, 300) therefore becomes (0, -367) here, and a scripted tap at kStartButton
        // lands on the button.
        engine::SceneObject& button =
            Box("TapToStart", kStartButton - glm::vec2(375, 667), {400, 120}, &screen.GetNode());
        button.AddComponent<engine::Image>();
        auto& tap = button.AddComponent<NormalButton>();
        tap.onClick.Add(view, &MainSceneUIView::TapToStartBtnClick);
        view->tapToStartBtn = &tap;

        engine::SceneObject& managers = engine.CreateObject("Managers");
        ui = &managers.AddComponent<UIManager>();
        // Set before the first Frame(), so the manager already has its view when the game starts.
        ui->mainSceneUIView = view;
        game = &managers.AddComponent<GameManager>();
        Frame();  // the game starts its first level
    }
    // The marker pictures in order, "-" for a hidden marker.
    [[nodiscard]] std::vector<std::string> Markers() const {
        // A marker that is shown without a sprite gives "none", so a missing picture fails the
        // comparison instead of passing for a hidden marker.
        std::vector<std::string> shown;
        for (const auto& marker : view->LevelRoot) {
            if (!marker->Owner().ActiveSelf())
                shown.push_back("-");
            else
                shown.push_back(marker->img->sprite ? marker->img->sprite->name : "none");
        }
        return shown;
    }

    // Declared before current, which takes a reference to it: it is built first and destroyed
    // last. Both exist before the constructor's body creates the scene.
    engine::sdk::RecordingSdk sdk;
    engine::sdk::ScopedCurrent current{sdk};
    MainSceneUIView* view = nullptr;
    UIManager* ui = nullptr;
    GameManager* game = nullptr;
};

TEST_F(MainScreen, MarkersShowDoneCurrentAndComingLevelsOfTheDay) {
    struct Case {
        int day, level;
        std::vector<std::string> markers;
    };
    // Day 3 has five levels, days 1 and 2 three: markers 4 and 5 come and go with the day.
    const std::vector<Case> cases = {
        {2, 2, {"Level1", "Level2", "Level3", "-", "-"}},
        {3, 4, {"Level1", "Level1", "Level1", "Level2", "Level3"}},
        {1, 1, {"Level2", "Level3", "Level3", "-", "-"}},
    };
    // The order matters: going from day 3 to day 1 proves that markers 4 and 5 are hidden again
    // after they were shown.
    for (const Case& c : cases) {
        data.Day = c.day;
        data.Level = c.level;
        ui->ShowMainSceneUI();
        EXPECT_EQ(Markers(), c.markers) << "day " << c.day << " level " << c.level;
        EXPECT_EQ(view->Day->text, "Day " + std::to_string(c.day));
    }
}

TEST_F(MainScreen, TheWantedMovePopsInWithAnOvershootOnlyWhenAsked) {
    ui->ShowMainSceneUI();
    EXPECT_TRUE(view->Owner().ActiveSelf());
    EXPECT_EQ(view->NeedDanceRoot->LocalScale(), glm::vec3(0.0f));
    EXPECT_FALSE(view->tapToStartBtn->Owner().ActiveSelf());

    game->NeedDanceNum = 7;
    ui->ShowNeedDance();
    EXPECT_EQ(view->NeedRootImg->sprite, engine::Resources::Load<engine::Sprite>("7"));
    float largest = 0.0f;
    // The scale is read after every frame because the overshoot is gone by the end. 19 frames are
    // about 0.32 s at 60 frames a second, and by then the scale must be exactly 1.
    for (int i = 0; i < 19; ++i) {
        Frame();
        largest = std::max(largest, view->NeedDanceRoot->LocalScale().x);
    }
    EXPECT_GT(largest, 1.05f) << "the back-out curve overshoots";
    EXPECT_EQ(view->NeedDanceRoot->LocalScale(), glm::vec3(1.0f));

    ui->ShowMainSceneUI();  // the next visit starts from nothing again
    EXPECT_EQ(view->NeedDanceRoot->LocalScale(), glm::vec3(0.0f));
}

TEST_F(MainScreen, OneTapHidesTheButtonAndStartsTheMissionOnce) {
    ui->ShowMainSceneUI();
    ui->ShowTapToStartBtn();
    // Drops what was recorded while the fixture and the screen were set up, so the count below
    // covers the taps alone.
    sdk.ClearCalls();
    // The second tap lands on the same point three frames later, when the button should already be
    // hidden.
    script.Tap(kStartButton, 0).WaitFrames(3, 0).Tap(kStartButton, 0);
    Frame(8);
    EXPECT_FALSE(view->tapToStartBtn->Owner().ActiveSelf());
    const auto started = std::count_if(sdk.Calls().begin(), sdk.Calls().end(),
                                       [](const auto& call) { return call.event == "progression_started"; });
    EXPECT_EQ(started, 1);
    EXPECT_EQ(sdk.Calls().back().mission, data.missionID);
}

}  // namespace
