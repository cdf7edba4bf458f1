// The mini-game's test of where the dancer is, in the shipped scene: drags through the scripted finger, and the
// show screen's fountain switches as the player would see them.
#include "game/characters/PlayerManager.h"
#include "game/flow/GameManager.h"
#include "game/ui/OnShowUIView.h"
#include "game/ui/UIManager.h"
#include "tests/game/flow/ShippedScene.h"

#include <string>

namespace {

class MoneyMove : public ShippedScene {
protected:
    void SetUp() override {
        ShippedScene::SetUp();
        ASSERT_NO_FATAL_FAILURE(Load());
        Frame();
        game = GameManager::Instance;
        player = PlayerManager::Instance;
        show = UIManager::Instance->onShowUIView.get();
        ASSERT_TRUE(game && player && show);
        // A routine to dance, or the show would end as soon as she is back at the pole.
        game->DanceList = {1, 2, 3, 4};
        game->StartOnShow();
        Seconds(3.5f);  // the lead-in: then the show takes drags
        ASSERT_TRUE(player->allowMove);
        game->OnMiniGame = true;
    }
    void Offer(int direction) {
        for (int d = 1; d <= 4; ++d) game->HideMoney(d);
        game->ShowMoney(direction);
    }
    void Press(glm::vec2 at) {
        script.Press(at, 0);
        Frame();
    }
    void MoveBy(glm::vec2 delta, int frames = 1) {
        script.MoveToFrames(*script.PointerPosition(0) + delta, frames, 0);
        Frame(frames);
    }
    float Height() const { return player->GetNode().LocalPosition().y; }

    GameManager* game = nullptr;
    PlayerManager* player = nullptr;
    OnShowUIView* show = nullptr;
};

}  // namespace

TEST_F(MoneyMove, UpPaysAtTheTopOfTheMiniGamesRange) {
    Offer(1);
    Press({270, 200});
    MoveBy({0, 300});
    EXPECT_NEAR(Height(), 0.6f, 1e-5f);
    EXPECT_FALSE(show->isUpEffect);
    MoveBy({0, 200});
    EXPECT_EQ(Height(), 0.7f);
    EXPECT_TRUE(show->isUpEffect);
    // The clamp puts the controller back at local x and z 0: she is still at the show pole, only higher.
    const glm::vec3 pole = game->Scene02->Position();
    const glm::vec3 dancer = player->PlayerNode()->Position();
    EXPECT_NEAR(dancer.x, pole.x, 1e-4f);
    EXPECT_NEAR(dancer.z, pole.z, 1e-4f);
    EXPECT_NEAR(dancer.y, pole.y + 0.7f, 1e-4f);
    MoveBy({0, -250});
    EXPECT_FALSE(show->isUpEffect);
}

TEST_F(MoneyMove, DownPaysFromTheShowRangesBottomThoughSheMaySinkFurther) {
    Offer(2);
    Press({270, 800});
    MoveBy({0, -50});
    EXPECT_FALSE(show->isDownEffect) << "-0.1 is above -0.15";
    MoveBy({0, -50});
    EXPECT_NEAR(Height(), -0.2f, 1e-5f);
    EXPECT_TRUE(show->isDownEffect) << "-0.2 is below the show's bottom";
    MoveBy({0, -600});
    EXPECT_EQ(Height(), -0.7f) << "the mini-game's range";
    EXPECT_TRUE(show->isDownEffect);
    MoveBy({0, 400});
    EXPECT_FALSE(show->isDownEffect);
}

// Facing the audience (yaw 0) is right; the smallest right drag turns her to about 359, which is left.
TEST_F(MoneyMove, TheYawIsReadBackInZeroTo360AndLoggedBare) {
    Offer(4);
    Press({270, 480});
    EXPECT_FALSE(show->isRightEffect) << "the first frame of a touch only records";
    Frame();
    EXPECT_TRUE(show->isRightEffect) << "a finger held still is tested from the second frame on";
    EXPECT_GE(log.Count("0"), 1);

    MoveBy({1, 0});
    const float yaw = player->PlayerNode()->LocalEulerAngles().y;
    EXPECT_GT(yaw, 359.0f) << "a pixel to the right turns her a third of a degree";
    EXPECT_LT(yaw, 360.0f);
    EXPECT_FALSE(show->isRightEffect);
    EXPECT_EQ(log.Texts(engine::LogLevel::Error).back(), fmt::format("{}", yaw));
    Offer(3);
    Frame();
    EXPECT_TRUE(show->isLeftEffect);

    // A hair off straight ahead, the number is still plain digits, never with an exponent.
    player->PlayerNode()->SetLocalEulerAngles({0.0f, 2e-5f, 0.0f});
    Offer(4);
    Frame();
    const std::string nearZero = log.Texts(engine::LogLevel::Error).back();
    EXPECT_EQ(nearZero.find_first_of("eE"), std::string::npos) << nearZero;
    EXPECT_LT(std::stof(nearZero), 1e-3f) << nearZero;
    EXPECT_TRUE(show->isRightEffect);
}

TEST_F(MoneyMove, WithoutATouchNothingIsTestedAndARunningEffectGoesOn) {
    Offer(1);
    Press({270, 200});
    MoveBy({0, 500});
    ASSERT_TRUE(show->isUpEffect);
    script.Release(0);
    Frame();
    player->GetNode().SetLocalPosition({0.0f, 0.0f, 0.0f});
    Frame(30);
    EXPECT_TRUE(show->isUpEffect) << "no touch, no test";
    Press({270, 200});
    EXPECT_TRUE(show->isUpEffect) << "a new touch's first frame only records";
    Frame();
    EXPECT_FALSE(show->isUpEffect);
}

TEST_F(MoneyMove, OutsideTheMiniGameNothingIsAsked) {
    Offer(1);
    game->OnMiniGame = false;
    Press({270, 200});
    MoveBy({0, 600});
    EXPECT_EQ(Height(), 0.5f) << "the show's own range";
    Frame(5);
    EXPECT_FALSE(show->isUpEffect);
}
