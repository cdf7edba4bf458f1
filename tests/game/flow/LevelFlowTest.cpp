/*
 * Drives GameManager's phases by calling its methods directly and checks where the camera and
 * dancer stand, which animations play, and what is active. Start runs the start-up on one frame;
 * after that time moves only through Frame, at 1/60 s a step, so a delay of 3 s is 180 frames.
 * Delays are checked on both sides: one frame short nothing has moved, one frame later it has.
 * Stations are numbered along the level, from 1 at the main scene to 7 at the exit, and a new
 * dancer begins at 1 again.
 */
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "tests/game/flow/FlowScene.h"
#include "tests/support/GlmExpect.h"

#include <set>

using testing_support::ExpectNear;

namespace {

using LevelFlow = FlowScene;

}  // namespace

TEST_F(LevelFlow, StartUpLoadsTheTablesAndTheStoredDayAndLevelAndSetsTheSdkUpOnce) {
    engine::Prefs().SetInt("Day", 3);
    engine::Prefs().SetInt("Level", 2);
    engine::Prefs().Save();
    Start();
    EXPECT_EQ(GameManager::Instance, game);
    EXPECT_EQ(sdk.Count("setup"), 1);
    EXPECT_EQ(GameData::GetInstance().Day, 3);
    EXPECT_EQ(GameData::GetInstance().Level, 2);
    // Day 3, level 2 is customer 1's.
    ASSERT_NE(player->PlayerNode(), nullptr);
    EXPECT_EQ(player->PlayerNode()->Owner().Name(), "player1");
    EXPECT_EQ(CameraStation(), 1);
    EXPECT_EQ(DancerStation(), 1);
    EXPECT_TRUE(Active(game->Scene01));
    EXPECT_FALSE(Active(game->Scene02));
    // Five seconds of play must not set the SDK up a second time.
    Frame(300);
    EXPECT_EQ(sdk.Count("setup"), 1);
}

// The road of one level, frame by frame: each delay is a delayed call that fires the given number of frames
// after the frame in which its phase began.
TEST_F(LevelFlow, OneLevelRunsItsPhasesWithTheirDelaysToTheNextLevelsMainScene) {
    Start();
    engine::Node* firstDancer = player->PlayerNode();

    game->TapToStartStartCreatePoleDance();
    // The delay is 0.5 s, or 30 frames: 29 here and the thirtieth below.
    Frame(29);
    EXPECT_EQ(CameraStation(), 1) << "still waiting out the 0.5 s";
    // A leftover move planted just before the phase begins, to show that the builder clears the
    // list at that moment and not at the tap.
    game->DanceList = {7};
    Frame();
    EXPECT_EQ(CameraStation(), 2);
    EXPECT_EQ(DancerStation(), 2);
    EXPECT_TRUE(game->DanceList.empty()) << "the routine builder starts with an empty routine";
    EXPECT_EQ(DancerState(), "play up");
    EXPECT_EQ(TeacherState(), "play up");

    game->DanceListAddDanceNum(3);
    game->DanceListAddDanceNum(1);
    // Takes no argument and drops the move added last, so {3, 1} becomes {3}.
    game->DanceListReduceDance();
    EXPECT_EQ(game->DanceList, std::vector<int>{3});
    game->EndCreatePoleDance();
    Frame();
    EXPECT_EQ(DancerState(), "play down");
    EXPECT_EQ(TeacherState(), "play down");
    // With the frame above this makes 179 of the 180 frames in 3 s.
    Frame(178);
    EXPECT_EQ(CameraStation(), 2) << "3 s before the outfit screen";
    Frame();
    EXPECT_EQ(CameraStation(), 3);
    EXPECT_EQ(DancerStation(), 3);
    EXPECT_EQ(DancerState(), "play idle");

    // The shoe screen has no delay: camera and dancer change stations within the call, before any
    // frame runs.
    game->StartSelectShoes();
    EXPECT_EQ(CameraStation(), 4);
    EXPECT_EQ(DancerStation(), 4);

    game->StartOnShow();
    Frame();
    EXPECT_EQ(CameraStation(), 5);
    EXPECT_EQ(DancerStation(), 5);
    EXPECT_EQ(DancerState(), "play up");
    EXPECT_FALSE(Active(game->Scene01));
    EXPECT_TRUE(Active(game->Scene02));
    EXPECT_FALSE(Active(game->light));

    // Lifts the dancer off the floor as a show would, so the glide back to 0 has a distance to
    // cover.
    Controller().SetLocalPosition({0.0f, 0.4f, 0.0f});
    game->EndOnShow();
    Frame();
    EXPECT_EQ(DancerState(), "play down");
    Frame(59);
    EXPECT_EQ(Controller().LocalPosition().y, 0.0f) << "the dancer glides back to height 0 over 1 s";
    // 1 + 59 + 119 is 179 frames since the show ended, one short of the 3 s pause.
    Frame(119);
    EXPECT_EQ(CameraStation(), 5) << "3 s before the result";
    Frame();
    EXPECT_EQ(CameraStation(), 6);
    EXPECT_EQ(DancerStation(), 6);
    EXPECT_EQ(DancerState(), "play Kiss");
    EXPECT_TRUE(game->moneyParticle->IsPlaying());
    EXPECT_TRUE(ChildOf(game->moneyParticle).IsPlaying());
    EXPECT_TRUE(Active(game->light));
    EXPECT_TRUE(Active(game->Scene02)) << "the result stays on the show stage";
    // The camera already hangs under station 6 but keeps an offset from it, which shrinks to zero
    // over the next 18 frames.
    EXPECT_GT(glm::length(camera->CameraTrans->LocalPosition()), 0.01f) << "gliding into the result station";
    Frame(18);
    EXPECT_EQ(camera->CameraTrans->LocalPosition(), glm::vec3(0.0f)) << "there after 0.3 s";

    // Day 1 has three levels: closing the first exits at once.
    game->EndResult();
    Frame(119);
    EXPECT_EQ(CameraStation(), 6) << "2 s before the level closes";
    // The level number moves on when the level closes, not when the result button is pressed.
    EXPECT_EQ(GameData::GetInstance().Level, 1);
    Frame();
    EXPECT_EQ(GameData::GetInstance().Level, 2);
    EXPECT_EQ(CameraStation(), 7);
    EXPECT_EQ(DancerStation(), 7);
    EXPECT_EQ(DancerState(), "play out");
    EXPECT_TRUE(Active(game->Scene01));
    EXPECT_FALSE(Active(game->Scene02));
    EXPECT_TRUE(Active(game->light)) << "the light stays on until the next show";

    // One frame short of the 90 that make up the 1.5 s walk-off.
    Frame(89);
    EXPECT_EQ(player->PlayerNode(), firstDancer) << "1.5 s of walking off";
    Frame();
    ASSERT_NE(player->PlayerNode(), nullptr);
    EXPECT_NE(player->PlayerNode(), firstDancer);
    EXPECT_EQ(player->PlayerNode()->Owner().Name(), "player2") << "level 2's customer";
    EXPECT_EQ(CameraStation(), 1);
    EXPECT_EQ(DancerStation(), 1);
    Frame();
    EXPECT_EQ(engine.FindObjectsOfType<PlayerDress>().size(), 1u) << "the first dancer is gone";
}

TEST_F(LevelFlow, TheDaysLastLevelKeepsTheDancerAtTheResultUntilTheUnlockPanelCloses) {
    // Level 3 is the last of day 1, so closing it rolls over to day 2, level 1.
    engine::Prefs().SetInt("Level", 3);
    engine::Prefs().Save();
    Start();
    game->StartOnShow();
    game->StartResult();
    game->EndResult();
    Frame(120);
    EXPECT_EQ(GameData::GetInstance().Day, 2);
    EXPECT_EQ(GameData::GetInstance().Level, 1);
    // More than twice the 90 frames of a walk-off, so an exit that had started by itself would
    // have moved the dancer from station 6.
    Frame(200);
    EXPECT_EQ(DancerStation(), 6);
    EXPECT_EQ(CameraStation(), 6);
    game->EndUnlock();
    EXPECT_EQ(DancerStation(), 7);
    Frame(90);
    EXPECT_EQ(DancerStation(), 1) << "the next day's first level";
}

TEST_F(LevelFlow, TheSkipOpensTheResultWithoutDownOrThePause) {
    Start();
    game->StartOnShow();
    Frame(200);
    // Stands in for the skip button: the show is reset and the result opened directly, without
    // EndOnShow and its delayed call.
    player->OnShowEndReset(0);
    game->StartResult();
    EXPECT_EQ(CameraStation(), 6);
    EXPECT_EQ(DancerStation(), 6);
    Frame();
    EXPECT_EQ(DancerState(), "play Kiss");
    // Longer than the 180 frames before a result, 120 before closing and 90 of walking off put
    // together, 390 in all, so any stray delayed call would have fired.
    Frame(400);
    EXPECT_EQ(CameraStation(), 6) << "no result or exit follows by itself";
}

TEST_F(LevelFlow, AWantedMoveIsOneUnlockedBeforeTodayDrawnAgainForEveryLevel) {
    Start();
    // A fixed seed makes the draws the same on every run.
    engine::Random::Seed(11);
    // Moves 1-3 unlock on day 0, 4 and 5 on day 1, 6 on day 2.
    struct Case {
        int day;
        std::set<int> candidates;
    };
    for (const Case& c : {Case{1, {1, 2, 3}}, Case{2, {1, 2, 3, 4, 5}}, Case{3, {1, 2, 3, 4, 5, 6}}}) {
        SCOPED_TRACE(c.day);
        GameData::GetInstance().Day = c.day;
        std::set<int> drawn;
        for (int level = 0; level < 200; ++level) {
            game->InitNeedDanceNum();
            drawn.insert(game->NeedDanceNum);
        }
        // Equality checks both ways: no draw falls outside the candidates, and each candidate
        // turns up. With six even candidates, missing one in 200 draws has odds of about 1 in
        // 10^15.
        EXPECT_EQ(drawn, c.candidates);
    }
}

TEST_F(LevelFlow, CheckNeedDanceNumLooksForTheWantedMoveInAnySlot) {
    Start();
    game->NeedDanceNum = 2;
    struct Case {
        std::vector<int> routine;
        bool hit;
    };
    // Covers an empty routine, a full one without the move, and hits in the second slot, in two
    // slots at once and in the last slot.
    for (const Case& c : {Case{{}, false}, Case{{1, 3, 4, 5}, false}, Case{{1, 2, 3, 4}, true},
                          Case{{2, 1, 2, 5}, true}, Case{{5, 5, 5, 2}, true}}) {
        game->DanceList = c.routine;
        EXPECT_EQ(game->CheckNeedDanceNum(), c.hit) << testing::PrintToString(c.routine);
    }
}

TEST_F(LevelFlow, WithNoMoveUnlockedBeforeTodayTheWantedMoveIsTheTablesFirstWithAnErrorLine) {
    // On day 1 neither pose qualifies: 4 is later, and a move unlocked on day 1 itself is not
    // before today. The expected 9 is the first row, which tells table order apart from the lowest
    // number or the earliest day.
    assets.WriteText("GLD/ItemsUnlock.csv",
                     "Poses,UnlockDay,SliderDay\nPose 9,4,\nPose 2,1,\n,,\n"
                     "Suit,UnlockDay,SliderDay\nsuit_000_01,0,\n,,\n"
                     "Shoes,UnlockDay,SliderDay\nshoes_000_01,0,\n");
    // Without this the table cached from the earlier fixture could be used instead of the text
    // just written.
    engine::Resources::ClearCache();
    engine::LogCapture log;
    Start();
    EXPECT_EQ(game->NeedDanceNum, 9);
    EXPECT_EQ(log.Count("GameManager: no move is unlocked before day 1; the wanted move is 9"), 1);
    EXPECT_NE(player->PlayerNode(), nullptr) << "the level goes on";
}

TEST_F(LevelFlow, FieldsLeftUnboundAreNamedOnceAndSkipped) {
    engine::LogCapture log;
    Start(false);
    for (const char* field :
         {"UpMoney", "DownMoney", "LeftMoney", "RightMoney", "moneyParticle", "light", "Scene01", "Scene02"})
        EXPECT_EQ(log.Count(std::string("GameManager: '") + field + "' is not set in the scene"), 1) << field;
    game->StartOnShow();
    game->StartMiniGame();
    game->StartResult();
    // One second more than the 22 s mini-game, so every fountain step runs with its emitter
    // unbound.
    Frame(60 * 23);
    game->EndResult();
    // Enough for the 2 s before the level closes and the 1.5 s walk-off.
    Frame(60 * 4);
    EXPECT_EQ(GameData::GetInstance().Level, 2) << "the level went on";
}
