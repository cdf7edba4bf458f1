/*
 * Drives the show stage's money mini-game frame by frame and checks its state, its fountains, the
 * dancer's animation and the camera against exact frame numbers. The fixture puts the game on the
 * show before each test, and Playing() turns the four fountains into one comparable string. The
 * tests then follow the timed sequence, call ShowMoney() and HideMoney() directly, or start the
 * result while the sequence is still running.
 */
#include "tests/game/flow/FlowScene.h"

namespace {

// The money mini-game on the show stage.
class MoneyMiniGame : public FlowScene {
protected:
    void SetUp() override {
        FlowScene::SetUp();
        Start();
        game->StartOnShow();
        Frame();
    }
    engine::ParticleEmitter& Fountain(int direction) {
        const engine::Ref<engine::ParticleEmitter>* fountains[] = {&game->UpMoney, &game->DownMoney, &game->LeftMoney,
                                                                   &game->RightMoney};
        // Directions count from 1 to 4 and the array from 0, so any other number would read
        // outside it.
        return *fountains[direction - 1]->get();
    }
    // Which fountains play, as a string of four flags ("1000": only up), children included.
    std::string Playing() {
        std::string flags;
        for (int d = 1; d <= 4; ++d) {
            const bool parent = Fountain(d).IsPlaying();
            const bool child =
                ChildOf(Fountain(d).GetNode().Owner().GetComponent<engine::ParticleEmitter>()).IsPlaying();
            EXPECT_EQ(parent, child) << "direction " << d;
            flags += parent ? '1' : '0';
        }
        return flags;
    }
};

}  // namespace

// Four directions of 5 s each with 0.5 s between, 22 s in all, stepped at 1/60 s.
TEST_F(MoneyMiniGame, TheSequenceRunsItsNineStepsOnTime) {
    game->StartMiniGame();
    EXPECT_TRUE(game->OnMiniGame);
    Frame();
    EXPECT_EQ(DancerState(), "play MoneyUp");
    struct Step {
        int frame;  // frames since the start
        MiniGameState state;
        const char* playing;
    };
    const Step steps[] = {
        {1, MiniGameState::Up, "1000"},       {299, MiniGameState::Up, "1000"},    {300, MiniGameState::None, "0000"},
        {329, MiniGameState::None, "0000"},   {330, MiniGameState::Down, "0100"},  {630, MiniGameState::None, "0000"},
        {660, MiniGameState::Left, "0010"},   {960, MiniGameState::None, "0000"},  {990, MiniGameState::Right, "0001"},
        {1289, MiniGameState::Right, "0001"}, {1290, MiniGameState::None, "0000"},
    };
    int frame = 1;
    for (const Step& step : steps) {
        // Only the difference is stepped: the first row needs 1 - 1 = 0 frames because one has
        // already run, the second 299 - 1 = 298.
        Frame(step.frame - frame);
        frame = step.frame;
        SCOPED_TRACE(frame);
        EXPECT_EQ(game->miniGameState, step.state);
        EXPECT_EQ(Playing(), step.playing);
        EXPECT_TRUE(game->OnMiniGame);
    }
    // The last row is frame 1290, so 29 more reach 1319, still inside the closing half second; the
    // next is 1320 = 22 x 60.
    Frame(29);
    EXPECT_TRUE(game->OnMiniGame);
    Frame();
    EXPECT_FALSE(game->OnMiniGame) << "ends after 22 s";
    Frame();
    EXPECT_EQ(DancerState(), "play MoneyDown");
}

TEST_F(MoneyMiniGame, ASecondShowMoneyWithoutHideMoneyChangesNothing) {
    game->ShowMoney(3);
    game->ShowMoney(1);
    EXPECT_EQ(game->miniGameState, MiniGameState::Left);
    EXPECT_EQ(Playing(), "0010");
    game->HideMoney(3);
    EXPECT_EQ(game->miniGameState, MiniGameState::None);
    EXPECT_EQ(Playing(), "0000");
    game->HideMoney(1);
    game->ShowMoney(7);
    EXPECT_EQ(game->miniGameState, MiniGameState::None) << "an unknown direction shows nothing";
    EXPECT_TRUE(game->IsMoneyShown()) << "but still waits for its HideMoney";
    game->ShowMoney(2);
    EXPECT_EQ(Playing(), "0000");
}

TEST_F(MoneyMiniGame, ASkipDuringTheMiniGameLeavesItsRemainingStepsRunning) {
    game->StartMiniGame();
    // Frame 400 is 70 frames into Down, which began at 330.
    Frame(400);
    Controller().SetLocalPosition({0.0f, -0.6f, 0.0f});
    player->OnShowEndReset(0);
    game->StartResult();
    Controller().SetLocalPosition({0.0f, 0.6f, 0.0f});
    Frame(500);
    EXPECT_EQ(game->miniGameState, MiniGameState::Left) << "the directions go on under the result";
    // 400 + 500 = 900 frames have run, so this stops exactly on the sequence's last frame, 1320.
    Frame(1320 - 900);
    EXPECT_FALSE(game->OnMiniGame);
    Frame();
    EXPECT_EQ(DancerState(), "play MoneyDown");
    Frame(60);
    EXPECT_EQ(Controller().LocalPosition().y, 0.0f) << "glided back";
    EXPECT_EQ(CameraStation(), 6);
}
