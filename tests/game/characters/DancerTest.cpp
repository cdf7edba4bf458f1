/*
 * Drives the player character through its manager in a small scene: the day and level choose a
 * model, which appears under a station node, dresses, dances and is deleted again. Each test sets
 * the shared GameData or leaves its starting values, calls InitPlayer, then steps frames, because
 * the clothes and the animator's state are read after a frame has run. Placement under a station
 * and the speed reset are instead checked straight after the call, with no frame between.
 */
#include "engine/core/Log.h"
#include "tests/game/characters/CharacterScene.h"
#include "tests/support/GlmExpect.h"

using testing_support::ExpectNear;
using testing_support::ExpectSameRotation;

namespace {

using DancerLife = CharacterScene;

}  // namespace

// The day table names the customer: day 1 has customers 1, 2, 3 and day 2 has 2, 4, 1.
TEST_F(DancerLife, InitPlayerMakesTheDayTablesCustomerUnderRootZeroInHerDefaults) {
    struct Case {
        int day, level;
        const char* model;
        const char* suit;
        const char* shoes;  // each dancer's own default, as her prefab names it
    };
    // Level counts from 1 into the day's customers: day 2, level 2 is the second of 2, 4, 1, so
    // "player4". Dancer 3 expects "suit_000_03" because the assets fixture rewrites her prefab's
    // SuitName.
    for (const Case& c :
         {Case{1, 1, "player1", "suit_000_01", "shoes_000_01"}, Case{1, 3, "player3", "suit_000_03", "shoes_player3"},
          Case{2, 2, "player4", "suit_player4", "shoes_player4"}}) {
        SCOPED_TRACE(c.model);
        GameData::GetInstance().Day = c.day;
        GameData::GetInstance().Level = c.level;
        player->InitPlayer();
        engine::Node* dancer = player->PlayerNode();
        ASSERT_NE(dancer, nullptr);
        EXPECT_EQ(dancer->Owner().Name(), c.model);
        EXPECT_EQ(dancer->Parent(), &Station(0));
        EXPECT_EQ(dancer->LocalPosition(), glm::vec3(0.0f));
        EXPECT_EQ(dancer->LocalRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        ASSERT_NE(player->Dress(), nullptr);

        Frame();
        ASSERT_NE(player->Dress()->DressPart(), nullptr);
        EXPECT_EQ(player->Dress()->DressPart()->Name(), c.suit);
        ASSERT_NE(player->Dress()->ShoesPart(), nullptr);
        EXPECT_EQ(player->Dress()->ShoesPart()->Name(), c.shoes);

        // Kept only to print its address if the last check fails; the object is gone by then, so
        // it must not be dereferenced.
        engine::SceneObject* model = &dancer->Owner();
        player->DeletePlayer();
        Frame();
        EXPECT_EQ(player->PlayerNode(), nullptr);
        EXPECT_EQ(engine.FindObjectOfType<PlayerDress>(), nullptr) << "the whole model is gone";
        EXPECT_EQ(Station(0).ChildCount(), 0) << model;
    }
}

TEST_F(DancerLife, ACustomerWithoutAModelFallsBackToTheFirstDancer) {
    assets.Remove("player4.template.json");
    GameData::GetInstance().Day = 2;
    GameData::GetInstance().Level = 2;
    engine::LogCapture log;
    player->InitPlayer();
    ASSERT_NE(player->PlayerNode(), nullptr);
    EXPECT_EQ(player->PlayerNode()->Owner().Name(), "player1");
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              std::vector<std::string>{"PlayerManager: no dancer model 'player4'; using 'player1'"});
}

TEST_F(DancerLife, SetPlayerRootPutsHerAtTheStationAtOnceAndTheShowStationMovesWithTheController) {
    player->InitPlayer();
    engine::Node& dancer = *player->PlayerNode();
    // Station 5 comes last because the climb check below needs her left at the show station. The
    // 45 degree turn before each move proves that SetPlayerRoot also clears her old rotation.
    for (int station : {2, 7, 5}) {
        SCOPED_TRACE(station);
        dancer.SetLocalEulerAngles({0.0f, 45.0f, 0.0f});
        player->SetPlayerRoot(station);
        EXPECT_EQ(dancer.Parent(), &Station(station));
        ExpectNear(dancer.Position(), Station(station).Position());
        ExpectSameRotation(dancer.Rotation(), Station(station).Rotation());
    }
    // She climbs with the controller's node while she stands at the show station.
    Controller().SetLocalPosition({0.0f, 0.4f, 0.0f});
    ExpectNear(dancer.Position(), Station(5).Position());
    EXPECT_NEAR(dancer.Position().y, 0.4f, 1e-5f);
}

TEST_F(DancerLife, PlayAniResetsTheSpeedAndEveryTriggerReturnsToDanceIdle) {
    player->InitPlayer();
    Frame();
    engine::LogCapture log;
    // Each move clip lasts one second. The first frame takes the trigger and enters the move; 61
    // more frames at 60 a second carry it past its end.
    for (const std::string& trigger : dancer_fixture::Vocabulary()) {
        SCOPED_TRACE(trigger);
        player->Ani->SetSpeed(1.7f);
        player->PlayAni(trigger);
        EXPECT_EQ(player->Ani->Speed(), 1.0f);
        Frame();
        EXPECT_FALSE(player->CheckAniIsIdle()) << player->Ani->CurrentStateName();
        Frame(61);
        EXPECT_TRUE(player->CheckAniIsIdle()) << player->Ani->CurrentStateName();
    }
    // The capture spans the whole loop, so one unknown trigger among the 33 would leave a line
    // here.
    EXPECT_EQ(log.Lines().size(), 0u) << "no trigger is unknown";
}

TEST_F(DancerLife, ChangeDressFiresPoseOnlyWhenTheOutfitChanges) {
    player->InitPlayer();
    Frame();
    player->ChangeDress("suit_000_01");
    EXPECT_FALSE(player->Ani->IsTriggerSet("pose")) << "already worn";
    player->ChangeDress("suit_000_02");
    EXPECT_TRUE(player->Ani->IsTriggerSet("pose"));
    // This frame lets the animator consume "pose"; without it the flag from the outfit would still
    // be set at the shoes check.
    Frame();
    player->ChangeShoes("shoes_000_01");
    EXPECT_FALSE(player->Ani->IsTriggerSet("pose"));
    player->ChangeShoes("shoes_000_02");
    EXPECT_TRUE(player->Ani->IsTriggerSet("pose"));
}
