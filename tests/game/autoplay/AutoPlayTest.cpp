// The whole game played end to end by the autoplay bot, headless, from an empty
// data folder: what the store, the analytics log and the screens hold
// afterwards, and what survives a restart or a kill.
#include "game/autoplay/AutoPlay.h"

#include "../../support/KeepReplayOfFailures.h"
#include "engine/core/Time.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/autoplay/HeadlessGame.h"
#include "game/flow/GameData.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class AutoPlayEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("encore-autoplay-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    struct Progress {
        int day = 0;
        int level = 0;
        int money = 0;
    };
    // What a fresh process reads back from the store on disk.
    [[nodiscard]] Progress Stored() const {
        engine::PreferenceStore store(folder);
        return {store.GetInt("Day", 0), store.GetInt("Level", 0), store.GetInt("Money", 0)};
    }

    [[nodiscard]] static bool MainScreenUp() {
        return UIManager::Instance && UIManager::Instance->mainSceneUIView &&
               UIManager::Instance->mainSceneUIView->Owner().ActiveInHierarchy();
    }

    fs::path folder;
};

struct MissionEvents {
    std::vector<int> started;
    std::vector<int> completed;
};

MissionEvents ReadAnalytics(const fs::path& file) {
    MissionEvents events;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_discarded() || !event.contains("event")) continue;
        if (event["event"] == "progression_started") events.started.push_back(event.value("mission", 0));
        if (event["event"] == "progression_completed") events.completed.push_back(event.value("mission", 0));
    }
    return events;
}

}  // namespace

TEST_F(AutoPlayEndToEnd, DayOneAndTheFirstLevelOfDayTwo) {
    std::vector<std::string> lines;
    int coins = 0;
    std::vector<std::string> unlocked;
    {
        HeadlessGame game(ENCORE_ASSETS_DIR, folder, 7);
        ASSERT_TRUE(game.Loaded());
        // Day 1 has three levels; the fourth is day 2's first.
        AutoPlay bot(game.Pointer(), AutoPlay::Options{4, 0}, [&](const std::string& line) { lines.push_back(line); });
        ASSERT_TRUE(game.StepUntil(
            [&] {
                bot.Update();
                return bot.Done();
            },
            1200.0f))
            << "the bot stopped in phase " << AutoPlay::PhaseName(bot.CurrentPhase()) << " after "
            << (lines.empty() ? std::string("nothing") : lines.back());
        coins = bot.CoinsLanded();
        unlocked = bot.UnlockedSeen();
        EXPECT_EQ(bot.LevelsPlayed(), 4);
        EXPECT_EQ(bot.DaysPlayed(), 1);
    }

    const Progress stored = Stored();
    EXPECT_EQ(stored.day, 2);
    EXPECT_EQ(stored.level, 2);
    // The day table pays 100, 100 and 120 on day 1 and 130 for day 2's first
    // level; the rest is landed coins.
    EXPECT_GT(coins, 0) << "the finale's fountains paid nothing";
    EXPECT_EQ(stored.money, 100 + 100 + 120 + 130 + 10 * coins);
    // The panel after day 1 showed exactly what day 1 unlocks: moves, then
    // outfits, then shoes.
    EXPECT_EQ(unlocked, (std::vector<std::string>{"Pose 4", "Pose 5", "suit_000_02", "shoes_000_02"}));

    const MissionEvents events = ReadAnalytics(folder / "analytics.jsonl");
    EXPECT_EQ(events.started, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(events.completed, (std::vector<int>{1, 2, 3, 4}));

    // A restart comes back to the main screen of day 2, level 2, with the money
    // kept.
    HeadlessGame again(ENCORE_ASSETS_DIR, folder, 8);
    ASSERT_TRUE(again.Loaded());
    again.Step(10);
    EXPECT_TRUE(MainScreenUp());
    EXPECT_EQ(GameData::GetInstance().Day, 2);
    EXPECT_EQ(GameData::GetInstance().Level, 2);
    EXPECT_EQ(GameData::GetInstance().Money, stored.money);
}

TEST_F(AutoPlayEndToEnd, AKilledGameResumesWhereTheStoreSaysAndTheStoreNeverGoesBack) {
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> moment(500, 9000);  // milliseconds of wall time before the kill
    Progress last{1, 1, 0};
    for (int round = 0; round < 3; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string dataDir = folder.string();
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            ::execl(ENCORE_EXECUTABLE, ENCORE_EXECUTABLE, "--headless", "--autoplay", "--days", "3", "--seed",
                    std::to_string(round + 1).c_str(), "--data-dir", dataDir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        const Progress now = Stored();
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_GE(now.day, 1);
        ASSERT_GE(now.level, 1);
        EXPECT_TRUE(now.day > last.day || (now.day == last.day && now.level >= last.level));
        EXPECT_GE(now.money, last.money);
        last = now;
    }

    HeadlessGame game(ENCORE_ASSETS_DIR, folder, 9);
    ASSERT_TRUE(game.Loaded());
    game.Step(10);
    EXPECT_TRUE(MainScreenUp());
    EXPECT_EQ(GameData::GetInstance().Day, last.day);
    EXPECT_EQ(GameData::GetInstance().Level, last.level);
    EXPECT_EQ(GameData::GetInstance().Money, last.money);
}
