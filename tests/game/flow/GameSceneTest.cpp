/*
 * Drives the loaded game scene by its own on-screen buttons and checks the result: which panel is
 * up, the stored day and level, the dancer, and the events recorded by the SDK. Each test calls
 * Load first, inside ASSERT_NO_FATAL_FAILURE, so a failed load ends the test before a manager is
 * dereferenced. After that the managers' static Instance pointers lead to the panels, the stage
 * sets and the dancer. Tests that need a certain saved state must write it before Load, and the
 * waits between taps give each panel time to open before its button is used.
 */
#include "engine/audio/AudioClip.h"
#include "engine/media/Sprite.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Template.h"
#include "game/characters/PlayerManager.h"
#include "game/characters/TeacherManager.h"
#include "game/flow/CameraManager.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManager.h"
#include "game/flow/MiniGameStarter.h"
#include "game/flow/Preload.h"
#include "game/ui/CreatePoleDanceUIButtonView.h"
#include "game/ui/CreatePoleDanceUIView.h"
#include "game/ui/LockPanel.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/NormalButton.h"
#include "game/ui/OnShowUIView.h"
#include "game/ui/ResultUIView.h"
#include "game/ui/SelectOutfitUIVIew.h"
#include "game/ui/SelectShoesUIView.h"
#include "game/ui/UIManager.h"
#include "tests/game/flow/ShippedScene.h"

#include <cmath>
#include <vector>

namespace {

class GameScene : public ShippedScene {
protected:
    // Plays one level through its buttons, skipping the show, and returns the moves tapped.
    std::vector<int> PlayLevel() {
        // Both managers are dereferenced at once, so the scene must be loaded and the main screen
        // about to show. The checks here are EXPECTs because gtest's ASSERT macros cannot be used
        // in a function that returns a value: a panel that fails to open is reported and the taps
        // still go on.
        UIManager& ui = *UIManager::Instance;
        GameManager& game = *GameManager::Instance;
        // The waits from here to the last tap add up to 20 seconds, besides any time the taps
        // themselves take. Shortening one can send the next tap to a panel that is not up yet.
        Seconds(2.5f);
        Tap(ui.mainSceneUIView->tapToStartBtn->GetNode());
        Seconds(1.0f);
        EXPECT_TRUE(ui.createPoleDanceUIView->Owner().ActiveSelf());

        CreatePoleDanceUIView& builder = *ui.createPoleDanceUIView;
        const std::vector<int> tapped = TapFourMoves(builder);
        // Vector equality covers the order and any repeats, not just which moves were picked.
        EXPECT_EQ(game.DanceList, tapped);
        Seconds(0.5f);
        Tap(builder.NextBtn->GetNode());
        Seconds(3.5f);
        EXPECT_TRUE(ui.selectOutfitUIVIew->Owner().ActiveSelf());
        Seconds(0.5f);
        Tap(ui.selectOutfitUIVIew->NextBtn->GetNode());
        Seconds(1.5f);
        EXPECT_TRUE(ui.selectShoesUIView->Owner().ActiveSelf());
        Seconds(0.5f);
        Tap(ui.selectShoesUIView->NextBtn->GetNode());
        Seconds(1.5f);
        EXPECT_TRUE(ui.onShowUIView->Owner().ActiveSelf());
        EXPECT_TRUE(game.Scene02->Owner().ActiveSelf());
        Seconds(3.5f);
        Tap(ui.onShowUIView->SkipButton->GetNode());
        Seconds(0.5f);
        EXPECT_TRUE(ui.resultUIView->Owner().ActiveSelf());
        Seconds(4.5f);
        // Returns right after this tap, so the caller has to wait for whatever the button sets off
        // before checking the day, the level or the next panel.
        Tap(ui.resultUIView->GetButton->GetNode());
        return tapped;
    }
};

}  // namespace

TEST_F(GameScene, BindsEveryFieldOfTheManagersAndStations) {
    ASSERT_NO_FATAL_FAILURE(Load());
    GameManager* game = GameManager::Instance;
    ASSERT_NE(game, nullptr);
    // The list holds pointers to the manager's own fields, so alive() is asked of the binding
    // itself, and it is asserted before the emitter is dereferenced.
    for (const auto* emitter :
         {&game->UpMoney, &game->DownMoney, &game->LeftMoney, &game->RightMoney, &game->moneyParticle}) {
        ASSERT_TRUE(emitter->alive());
        EXPECT_EQ((*emitter)->GetNode().ChildCount(), 1) << (*emitter)->Owner().Name() << " has a child emitter";
    }
    EXPECT_TRUE(game->light.alive());
    ASSERT_TRUE(game->Scene01.alive());
    ASSERT_TRUE(game->Scene02.alive());
    EXPECT_NE(game->Scene02->Owner().GetComponent<MiniGameStarter>(), nullptr);

    ASSERT_NE(CameraManager::Instance, nullptr);
    ASSERT_EQ(CameraManager::Instance->Scene1StepList.size(), 8u);
    for (const auto& station : CameraManager::Instance->Scene1StepList) EXPECT_TRUE(station.alive());

    PlayerManager* player = PlayerManager::Instance;
    ASSERT_NE(player, nullptr);
    // Asserted rather than expected, since RootList[5] is read below.
    ASSERT_EQ(player->RootList.size(), 8u);
    for (const auto& station : player->RootList) EXPECT_TRUE(station.alive());
    EXPECT_EQ(player->RootList[5]->Parent(), &player->GetNode()) << "the show station climbs with the controller";
    EXPECT_NE(TeacherManager::Instance, nullptr);
    EXPECT_NE(UIManager::Instance, nullptr);

    // The bindings above are checked as loaded, before any frame has run. This frame lets start-up
    // run, so that its error lines and its choice of stage set can be checked; error lines about
    // anything other than an unset field do not fail the test.
    Frame();
    for (const std::string& error : log.Texts(engine::LogLevel::Error))
        EXPECT_EQ(error.find("is not set in the scene"), std::string::npos) << error;
    EXPECT_TRUE(game->Scene01->Owner().ActiveSelf());
    EXPECT_FALSE(game->Scene02->Owner().ActiveSelf());
}

TEST_F(GameScene, StartsAtTheMainScreenOfTheStoredDayAndLevel) {
    // Written ahead of Load so that start-up finds day 3, level 2 in place of the first-run
    // defaults of day 1, level 1.
    engine::Prefs().SetInt("Day", 3);
    engine::Prefs().SetInt("Level", 2);
    engine::Prefs().Save();
    ASSERT_NO_FATAL_FAILURE(Load());
    Frame();
    EXPECT_EQ(GameData::GetInstance().Day, 3);
    EXPECT_EQ(GameData::GetInstance().Level, 2);
    EXPECT_EQ(sdk.Count("setup"), 1);
    ASSERT_NE(PlayerManager::Instance->PlayerNode(), nullptr);
    EXPECT_EQ(PlayerManager::Instance->PlayerNode()->Owner().Name(), "player1") << "day 3, level 2's customer";
    EXPECT_TRUE(UIManager::Instance->mainSceneUIView->Owner().ActiveSelf());
    EXPECT_EQ(UIManager::Instance->mainSceneUIView->Day->text, "Day 3");
}

// A day of three levels through the real buttons: each level starts and completes one mission, in order,
// each has a dancer of its own, and the day's last level ends on the unlock panel.
TEST_F(GameScene, ADayOfLevelsReportsOneStartAndOneCompletionPerMissionInOrder) {
    ASSERT_NO_FATAL_FAILURE(Load());
    Frame();
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        // Kept only to compare addresses after the level; it must not be dereferenced then, as the
        // level may have replaced this dancer.
        engine::Node* dancer = PlayerManager::Instance->PlayerNode();
        PlayLevel();
        Seconds(3.5f);
        if (level < 3) {
            // Levels 1 and 2 get 5 seconds in all for the main screen to return. The last level
            // stops at 3.5, where the unlock panel is expected instead.
            Seconds(1.5f);
            EXPECT_EQ(GameData::GetInstance().Level, level + 1);
            EXPECT_TRUE(UIManager::Instance->mainSceneUIView->Owner().ActiveSelf());
            EXPECT_NE(PlayerManager::Instance->PlayerNode(), dancer) << "a fresh dancer";
        }
    }
    EXPECT_EQ(GameData::GetInstance().Day, 2);
    EXPECT_TRUE(UIManager::Instance->lockPanel->Owner().ActiveSelf());

    // Other calls, such as setup, land in the same record, so the progression events are picked
    // out with their order kept.
    std::vector<engine::sdk::RecordedCall> progression;
    for (const auto& call : sdk.Calls())
        if (call.event.starts_with("progression_")) progression.push_back(call);
    ASSERT_EQ(progression.size(), 6u);
    for (int mission = 1; mission <= 3; ++mission) {
        // Mission 1 is read from entries 0 and 1, mission 3 from 4 and 5, so each start must come
        // directly before its own completion.
        EXPECT_EQ(progression[2 * mission - 2], (engine::sdk::RecordedCall{"progression_started", mission, {}}));
        EXPECT_EQ(progression[2 * mission - 1],
                  (engine::sdk::RecordedCall{"progression_completed", mission, {{"missionID", mission}}}));
    }
}

// With the shipped turn speed, a drag across the whole outfit screen turns her about half way round, and a drag
// back turns her back.
TEST_F(GameScene, ADragAcrossTheOutfitScreenTurnsTheDancerAboutHalfWayRound) {
    ASSERT_NO_FATAL_FAILURE(Load());
    Frame();
    UIManager& ui = *UIManager::Instance;
    Seconds(2.5f);
    Tap(ui.mainSceneUIView->tapToStartBtn->GetNode());
    Seconds(1.0f);
    CreatePoleDanceUIView& builder = *ui.createPoleDanceUIView;
    for (int taps = 0; taps < 4;)
        for (const auto& entry : builder.ButtonList)
            if (taps < 4 && entry && !entry->IsLocked()) {
                Tap(entry->GetNode());
                ++taps;
            }
    Seconds(0.5f);
    Tap(builder.NextBtn->GetNode());
    Seconds(3.5f);
    ASSERT_TRUE(ui.selectOutfitUIVIew->Owner().ActiveSelf());
    Seconds(0.5f);

    engine::Node& dancer = *PlayerManager::Instance->PlayerNode();
    // Wraps the change in angle to within half a turn either way, since Euler angles may jump by
    // 360. From 350 to 10 the difference is -340, which rounds to -1 turn and gives 20; from 10 to
    // 200 it is 190, which gives -170.
    const auto turned = [&](float from) {
        float d = dancer.LocalEulerAngles().y - from;
        return d - 360.0f * std::round(d / 360.0f);
    };
    const float width = static_cast<float>(engine::Platform::ScreenWidth());
    const float height = static_cast<float>(engine::Platform::ScreenHeight());
    const float start = dancer.LocalEulerAngles().y;
    // The ends are fractions of the screen size, so the drag covers 98% of the width at any
    // resolution, and the equal heights keep it level.
    script.Drag({{width * 0.01f, height * 0.5f}, {width * 0.99f, height * 0.5f}}, 0.5f, 0);
    Seconds(0.7f);
    const float across = turned(start);
    EXPECT_LT(across, -150.0f) << "a drag to the right turns her to the right, about half way round";
    EXPECT_GT(across, -190.0f);
    script.Drag({{width * 0.99f, height * 0.5f}, {width * 0.01f, height * 0.5f}}, 0.5f, 0);
    Seconds(0.7f);
    // Measured from the angle before the first drag, so the 3 degrees must cover the error of both
    // drags together.
    EXPECT_NEAR(turned(start), 0.0f, 3.0f) << "and the drag back turns her back";
}

// What the screens load on first use is loaded while the main screen waits: every name on the list is a shipped
// asset (a renamed icon would leave its screen loading it again), and the list holds each kind the screens use.
TEST_F(GameScene, PreloadsShippedAssetsForTheScreensAheadOfThem) {
    ASSERT_NO_FATAL_FAILURE(Load());
    Frame();
    const std::vector<PreloadItem> items = DayPreloadList();
    int sprites = 0, templates = 0, clips = 0;
    for (const PreloadItem& item : items) {
        SCOPED_TRACE(item.path);
        // The counters go up even when a load fails, because EXPECT carries on. The loads thus
        // test the assets, and the counts below test only what the list contains.
        switch (item.kind) {
            case PreloadItem::Kind::Sprite:
                EXPECT_NE(engine::Resources::Load<engine::Sprite>(item.path), nullptr);
                ++sprites;
                break;
            case PreloadItem::Kind::Template:
                EXPECT_NE(engine::Resources::Load<engine::Template>(item.path), nullptr);
                ++templates;
                break;
            case PreloadItem::Kind::AudioClip:
                EXPECT_NE(engine::Resources::Load<engine::AudioClip>(item.path), nullptr);
                ++clips;
                break;
        }
    }
    // The move icons, the row pictures and the outfit and shoe icons; the lists' entries, the coin and the unlock
    // panel's entry; the main screen's and the show's music.
    EXPECT_GE(sprites, 12 + 3 + 8 + 8);
    // An exact count, unlike the minimums for sprites and clips: adding a template to the list
    // means changing this number.
    EXPECT_EQ(templates, 4);
    EXPECT_GE(clips, 2);
    // The list is through long before the player can have left the main screen.
    Frame(static_cast<int>(items.size()) + 1);
    // The frames just run are one more than the list's items. With the smallest list the counts
    // accept, 31 + 4 + 2 = 37 items, that is 38 frames, and the main screen must still be up after
    // them without a tap.
    EXPECT_TRUE(UIManager::Instance->mainSceneUIView->Owner().ActiveSelf());
}
