#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneManager.h"
#include "engine/sdk/RecordingSdk.h"
#include "game/GameComponents.h"
#include "game/characters/PlayerManager.h"
#include "game/characters/TeacherManager.h"
#include "game/flow/CameraManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/MiniGameStarter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace {

// The shipped game scene, loaded from the built assets with a fresh store.
class GameScene : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("encore_gamescene_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        engine::OpenPrefs(folder);
        engine::Resources::SetRoot(ENCORE_ASSETS_DIR);
        RegisterGameComponents();
        ASSERT_TRUE(engine.GetSubsystem<engine::SceneManager>().LoadScene("scenes/Game"));
    }
    void TearDown() override {
        engine::ClosePrefs();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    engine::sdk::RecordingSdk sdk;
    engine::sdk::ScopedCurrent current{sdk};
    engine::LogCapture log;
    engine::Engine engine;
};

}  // namespace

TEST_F(GameScene, BindsEveryFieldOfTheManagersAndStations) {
    GameManager* game = GameManager::Instance;
    ASSERT_NE(game, nullptr);
    for (const auto* emitter : {&game->UpMoney, &game->DownMoney, &game->LeftMoney, &game->RightMoney})
        ASSERT_TRUE(emitter->alive());
    for (const auto* emitter :
         {&game->UpMoney, &game->DownMoney, &game->LeftMoney, &game->RightMoney, &game->moneyParticle})
        EXPECT_EQ((*emitter)->GetNode().ChildCount(), 1) << (*emitter)->Owner().Name() << " has a child emitter";
    EXPECT_TRUE(game->light.alive());
    ASSERT_TRUE(game->Scene01.alive());
    ASSERT_TRUE(game->Scene02.alive());
    EXPECT_NE(game->Scene02->Owner().GetComponent<MiniGameStarter>(), nullptr);

    ASSERT_NE(CameraManager::Instance, nullptr);
    ASSERT_EQ(CameraManager::Instance->Scene1StepList.size(), 8u);
    for (const auto& station : CameraManager::Instance->Scene1StepList) EXPECT_TRUE(station.alive());

    PlayerManager* player = PlayerManager::Instance;
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->RootList.size(), 8u);
    for (const auto& station : player->RootList) EXPECT_TRUE(station.alive());
    EXPECT_EQ(player->RootList[5]->Parent(), &player->GetNode()) << "the show station climbs with the controller";
    EXPECT_NE(TeacherManager::Instance, nullptr);

    engine.Step(1.0f / 60);
    for (const std::string& error : log.Texts(engine::LogLevel::Error)) {
        if (error.find("'UIManager'") != std::string::npos) continue;  // the screens join with the UI root
        EXPECT_EQ(error.find("is not set in the scene"), std::string::npos) << error;
    }
    EXPECT_TRUE(game->Scene01->Owner().ActiveSelf());
    EXPECT_FALSE(game->Scene02->Owner().ActiveSelf());
}
