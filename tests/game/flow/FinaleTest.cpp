// The day's finale in the shipped scene, played as a player would: through the real buttons and a scripted
// finger that drags the way the screen's cue points.
#include "engine/media/Sprite.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Image.h"
#include "game/characters/PlayerManager.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManager.h"
#include "game/flow/MiniGameStarter.h"
#include "game/ui/CreatePoleDanceUIButtonView.h"
#include "game/ui/CreatePoleDanceUIView.h"
#include "game/ui/LockPanel.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/NormalButton.h"
#include "game/ui/NormalUiView.h"
#include "game/ui/OnShowUIView.h"
#include "game/ui/ResultUIView.h"
#include "game/ui/SelectOutfitUIVIew.h"
#include "game/ui/SelectShoesUIView.h"
#include "game/ui/UIManager.h"
#include "tests/game/flow/ShippedScene.h"

#include <array>
#include <cmath>
#include <string>

namespace {

class Finale : public ShippedScene {
protected:
    // Day 1's last level, from its main screen to the first frame of the show, through the buttons.
    void PlayToTheShow(int level = 3) {
        engine::Prefs().SetInt("Level", level);
        engine::Prefs().Save();
        ASSERT_NO_FATAL_FAILURE(Load());
        Frame();
        ui = UIManager::Instance;
        game = GameManager::Instance;
        player = PlayerManager::Instance;
        show = ui->onShowUIView.get();
        Seconds(2.5f);
        Tap(ui->mainSceneUIView->tapToStartBtn->GetNode());
        Seconds(1.0f);
        TapFourMoves(*ui->createPoleDanceUIView);
        ThroughTheDressingRoom(*ui);
        // The shoes screen's next leads on one second after the tap.
        for (int i = 0; i < 120 && !show->Owner().ActiveInHierarchy(); ++i) Frame();
        ASSERT_TRUE(show->Owner().ActiveInHierarchy());
    }

    // The cue on screen, as the direction of the drag its arrow points to ({0, 0}: none).
    glm::vec2 CueArrow() const {
        for (const auto* cue : {&show->UpCue, &show->DownCue, &show->LeftCue, &show->RightCue}) {
            if (!*cue || !(*cue)->Owner().ActiveInHierarchy()) continue;
            const auto* arrow = (*cue)->Owner().GetComponent<engine::Image>();
            for (const auto& [sprite, way] : {std::pair{"ui/arrow_up", glm::vec2(0, 1)},
                                              {"ui/arrow_down", glm::vec2(0, -1)},
                                              {"ui/arrow_left", glm::vec2(-1, 0)},
                                              {"ui/arrow_right", glm::vec2(1, 0)}})
                if (arrow->sprite == engine::Resources::Load<engine::Sprite>(sprite)) return way;
            ADD_FAILURE() << "a cue whose arrow is none of the four";
        }
        return {0, 0};
    }
    // Waits up to `seconds` for a cue to come up.
    glm::vec2 WaitForCue(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            if (const glm::vec2 way = CueArrow(); way != glm::vec2(0, 0)) return way;
            Frame();
        }
        return {0, 0};
    }
    // A drag from the middle of the screen, a third of its width or height the way `way` points, over 0.4 s;
    // the finger stays down.
    void DragAndHold(glm::vec2 way) {
        const glm::vec2 size(engine::Platform::ScreenWidth(), engine::Platform::ScreenHeight());
        const glm::vec2 from = size * 0.5f;
        script.Press(from, 0).MoveToFrames(from + way * size / 3.0f, 24, 0);
    }
    float MoneyShownX() const { return ui->normalUiView->MoneyTrans->LocalPosition().x; }

    UIManager* ui = nullptr;
    GameManager* game = nullptr;
    PlayerManager* player = nullptr;
    OnShowUIView* show = nullptr;
};

}  // namespace

// The player obeys the lead-in's hint at once and then each cue as it comes: every one of the four directions
// pays, the side ones with a turn that shows, and the show ends with the finale, the counter staying on the
// result until Get.
TEST_F(Finale, DraggingAsEachCueSaysPaysInAllFourDirections) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheShow());
    // "Drag up to climb" is up from the first frame, and a drag then already counts.
    ASSERT_FLOAT_EQ(show->upTip->GetNode().LocalScale().x, 1.0f);
    DragAndHold({0, 1});
    Seconds(1.0f);
    EXPECT_GT(player->GetNode().LocalPosition().y, 0.3f) << "a drag in the lead-in climbs";
    EXPECT_FALSE(game->OnMiniGame);

    const std::array<const char*, 4> names{"up", "down", "left", "right"};
    const std::array<glm::vec2, 4> expected{glm::vec2(0, 1), glm::vec2(0, -1), glm::vec2(1, 0), glm::vec2(-1, 0)};
    for (int phase = 0; phase < 4; ++phase) {
        SCOPED_TRACE(names[phase]);
        const glm::vec2 way = WaitForCue(3.5f);
        ASSERT_NE(way, glm::vec2(0, 0)) << "no cue came up";
        EXPECT_EQ(way, expected[phase]);
        EXPECT_EQ(static_cast<int>(game->miniGameState), phase + 1);
        const int landed = show->CoinsLanded();
        if (phase > 0) {
            script.Release(0);
            Frame();
            DragAndHold(way);
        } else {
            // Still down from the lead-in: she climbs on to the top of the finale's range.
            script.MoveToFrames(*script.PointerPosition(0) + glm::vec2(0, 200), 12, 0);
        }
        float turn = 0.0f;
        for (int i = 0; i < 290 && game->miniGameState != MiniGameState::None; ++i) {
            Frame();
            if (phase >= 2) turn = player->MiniGameTurn();
        }
        Seconds(1.1f);  // the last coins land
        EXPECT_GE(show->CoinsLanded() - landed, 20) << "coins of this direction";
        if (phase == 2) {
            EXPECT_LE(turn, -45.0f) << "she swung round to the right, to be seen";
        } else if (phase == 3) {
            EXPECT_GE(turn, 25.0f) << "and round to the left";
        }
    }
    script.Release(0);
    EXPECT_EQ(CueArrow(), glm::vec2(0, 0));

    // The finale is over; the show ends after it and the counter comes in with the result and stays.
    for (int i = 0; i < 60 * 20 && !ui->resultUIView->Owner().ActiveInHierarchy(); ++i) {
        EXPECT_TRUE(show->Owner().ActiveInHierarchy() || !game->OnMiniGame);
        Frame();
    }
    ASSERT_TRUE(ui->resultUIView->Owner().ActiveInHierarchy());
    EXPECT_FALSE(game->OnMiniGame);
    Seconds(4.5f);
    const float shown = MoneyShownX();
    const int before = GameData::GetInstance().Money;
    Tap(ui->resultUIView->GetButton->GetNode());
    Seconds(0.5f);
    EXPECT_EQ(MoneyShownX(), shown) << "the counter is on screen when Get pays";
    EXPECT_GT(GameData::GetInstance().Money, before);
}

// A routine ends before the finale does: the show waits for the last fountain, so nothing of the finale runs
// under the result.
TEST_F(Finale, TheShowLastsAsLongAsTheFinale) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheShow());
    game->DanceList.resize(1);  // the shortest show
    Seconds(3.1f);
    ASSERT_TRUE(game->OnMiniGame);
    Seconds(21.0f);
    EXPECT_TRUE(show->Owner().ActiveInHierarchy()) << "the show is on while the finale runs";
    EXPECT_FALSE(ui->resultUIView->Owner().ActiveInHierarchy());
    for (int i = 0; i < 60 * 10 && !ui->resultUIView->Owner().ActiveInHierarchy(); ++i) Frame();
    ASSERT_TRUE(ui->resultUIView->Owner().ActiveInHierarchy());
    EXPECT_FALSE(game->OnMiniGame);
    Seconds(0.5f);
    const float shown = MoneyShownX();
    Seconds(4.0f);
    EXPECT_EQ(MoneyShownX(), shown) << "the counter stays on the result";
}

// A skip in the middle of the finale ends it at once: no fountain pays on, the result keeps its counter, and
// nothing of the finale reaches the next day's main screen or its dancer.
TEST_F(Finale, ASkipEndsTheFinaleWithTheShow) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheShow());
    Seconds(4.0f);
    ASSERT_TRUE(game->OnMiniGame);
    Tap(show->SkipButton->GetNode());
    EXPECT_FALSE(game->OnMiniGame);
    EXPECT_EQ(game->miniGameState, MiniGameState::None);
    EXPECT_FALSE(show->isUpEffect || show->isDownEffect || show->isLeftEffect || show->isRightEffect);
    Seconds(4.5f);
    ASSERT_TRUE(ui->resultUIView->Owner().ActiveInHierarchy());
    const float shown = MoneyShownX();
    Tap(ui->resultUIView->GetButton->GetNode());
    // Through the unlock panel to the next day's main screen, watching the dancer all the way.
    for (int i = 0; i < 60 * 30 && !ui->mainSceneUIView->Owner().ActiveInHierarchy(); ++i) {
        if (i == 20) {
            EXPECT_EQ(MoneyShownX(), shown) << "Get pays into a counter on screen";
        }
        if (ui->lockPanel->Owner().ActiveInHierarchy() && ui->lockPanel->ContinueBtn)
            Tap(ui->lockPanel->ContinueBtn->GetNode());
        Frame();
    }
    ASSERT_TRUE(ui->mainSceneUIView->Owner().ActiveInHierarchy());
    EXPECT_EQ(GameData::GetInstance().Day, 2);
    Seconds(0.5f);
    const float mainShown = MoneyShownX();
    for (int i = 0; i < 60 * 20; ++i) {
        if (player->Ani) {
            ASSERT_NE(player->Ani->CurrentStateName(0), "MoneyDown") << "frame " << i;
        }
        Frame();
    }
    EXPECT_EQ(MoneyShownX(), mainShown) << "the main screen keeps its counter";
}

// Only the day's last level has the finale, and it starts when the routine starts, after the lead-in.
TEST_F(Finale, StartsWhenTheRoutineStartsAfterTheLeadIn) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheShow());
    EXPECT_TRUE(game->Scene02->Owner().GetComponent<MiniGameStarter>()->WantsMiniGame());
    Seconds(2.9f);
    EXPECT_FALSE(game->OnMiniGame) << "not in the lead-in";
    Seconds(0.3f);
    EXPECT_TRUE(game->OnMiniGame);
}

TEST_F(Finale, AnotherLevelHasNone) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheShow(1));
    EXPECT_FALSE(game->Scene02->Owner().GetComponent<MiniGameStarter>()->WantsMiniGame());
    Seconds(4.0f);
    EXPECT_TRUE(show->IsPlaying());
    EXPECT_FALSE(game->OnMiniGame);
}
