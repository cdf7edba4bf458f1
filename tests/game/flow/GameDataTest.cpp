#include "game/flow/GameData.h"

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/sdk/RecordingSdk.h"
#include "game/tables/DayGLD.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <limits>

namespace fs = std::filesystem;
using engine::sdk::RecordedCall;

namespace {

// A fresh data folder and the fixture day table: day 1 has 3 levels, day 2 has 2, later days are missing.
class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("encore-gamedata-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers of a crashed run that had the same process id, which would otherwise be
        // read as stored progress.
        fs::remove_all(folder);
        engine::OpenPrefs(folder);
        engine::Resources::SetRoot(ENCORE_TEST_FIXTURES);
        DayGLD::GetInstance().Init();
        data.InitData();
    }
    void TearDown() override {
        engine::ClosePrefs();
        fs::remove_all(folder);
    }
    // What a new process would read back from the disk.
    [[nodiscard]] engine::PreferenceStore Reopen() const { return engine::PreferenceStore(folder); }

    fs::path folder;
    GameData& data = GameData::GetInstance();
};

}  // namespace

TEST_F(GameDataTest, FirstRunWritesTheDefaultsOfAllFiveKeys) {
    EXPECT_EQ(data.Day, 1);
    EXPECT_EQ(data.Level, 1);
    EXPECT_EQ(data.Money, 0);
    EXPECT_EQ(data.CurUnlockValue, 0.0f);
    EXPECT_EQ(data.missionID, 1);
    auto disk = Reopen();
    for (const char* key : {"Day", "Level", "Money", "CurUnlockValue", "MissionID"})
        EXPECT_TRUE(disk.HasKey(key)) << key;
    EXPECT_EQ(disk.GetInt("Day"), 1);
    // The fallback of -1 differs from the expected 0, so a missing key cannot pass as a stored
    // zero.
    EXPECT_EQ(disk.GetFloat("CurUnlockValue", -1.0f), 0.0f);
}

TEST_F(GameDataTest, AddLevelRollsOverPastTheDaysLastLevel) {
    // Day 1 has 3 levels, day 2 has 2, day 3 is not in the table and counts as 4.
    struct Step {
        bool dayAdvanced;
        int day, level;
    };
    const Step steps[] = {{false, 1, 2}, {false, 1, 3}, {true, 2, 1},  {false, 2, 2}, {true, 3, 1},
                          {false, 3, 2}, {false, 3, 3}, {false, 3, 4}, {true, 4, 1}};
    for (const Step& step : steps) {
        EXPECT_EQ(data.AddLevel(), step.dayAdvanced);
        EXPECT_EQ(data.Day, step.day);
        EXPECT_EQ(data.Level, step.level);
        // Reopened after each step, because a roll-over that changed only the memory would still
        // pass the checks above.
        auto disk = Reopen();
        EXPECT_EQ(disk.GetInt("Day"), step.day);
        EXPECT_EQ(disk.GetInt("Level"), step.level);
    }
}

TEST_F(GameDataTest, UnlockSliderWrapsOnTheSinglePrecisionSum) {
    struct Case {
        float share;
        // The number of the add that wraps, so the loop below makes one add fewer: for 0.25 three
        // adds reach 0.75 and the fourth reaches 1.
        int addsBeforeWrap;
    };
    // Twelve twelfths sum to 0.99999988 in single precision: the wrap comes on the thirteenth.
    for (const Case& c : {Case{0.25f, 4}, Case{1.0f / 12.0f, 13}, Case{1.0f / 3.0f, 3}}) {
        data.CurUnlockValue = 0.0f;
        for (int add = 1; add < c.addsBeforeWrap; ++add)
            ASSERT_FALSE(data.AddCurUnlockValue(c.share)) << "share " << c.share << " add " << add;
        EXPECT_TRUE(data.AddCurUnlockValue(c.share)) << "share " << c.share;
        // The slider restarts at exactly 0; nothing of the sum is carried over.
        EXPECT_EQ(data.CurUnlockValue, 0.0f);
        EXPECT_EQ(Reopen().GetFloat("CurUnlockValue", -1.0f), 0.0f);
    }
    data.AddCurUnlockValue(1.0f / 12.0f);
    EXPECT_EQ(Reopen().GetFloat("CurUnlockValue"), 1.0f / 12.0f) << "stored bit for bit";
}

TEST_F(GameDataTest, ReduceMoneySpendsOnlyWhatThereIs) {
    data.AddMoney(4);
    EXPECT_FALSE(data.ReduceMoney(5));
    EXPECT_EQ(data.Money, 4);
    // With 4 the price of 5 is refused and nothing is taken; one more makes exactly 5, which is
    // enough and leaves 0.
    data.AddMoney(1);
    EXPECT_TRUE(data.ReduceMoney(5));
    EXPECT_EQ(data.Money, 0);
    EXPECT_EQ(Reopen().GetInt("Money", -1), 0);
}

TEST_F(GameDataTest, MoneyAddedAtTheTopOfTheRangeStopsThere) {
    data.AddMoney(std::numeric_limits<int>::max() - 5);
    // A plain int sum would overflow here: max - 5 + 10 is 5 past the top, so the balance has to
    // be clamped before it is stored.
    data.AddMoney(10);
    EXPECT_EQ(data.Money, std::numeric_limits<int>::max());
    data.AddMoney(std::numeric_limits<int>::max());
    EXPECT_EQ(data.Money, std::numeric_limits<int>::max());
    EXPECT_EQ(Reopen().GetInt("Money", -1), std::numeric_limits<int>::max());
    EXPECT_TRUE(data.ReduceMoney(10));
    EXPECT_EQ(data.Money, std::numeric_limits<int>::max() - 10);
}

TEST_F(GameDataTest, MissionReportsGoToTheSdkAndTheLog) {
    engine::sdk::RecordingSdk sdk;
    engine::sdk::ScopedCurrent current(sdk);
    engine::LogCapture log;
    // Two adds take the mission from 1 to 3, so the reports below cannot pass with a fixed 1.
    data.AddMissionID();
    data.AddMissionID();
    data.MissionStart();
    data.MissionCompeleted();

    ASSERT_EQ(sdk.Calls().size(), 2u);
    EXPECT_EQ(sdk.Calls()[0], (RecordedCall{"progression_started", 3, {}}));
    EXPECT_EQ(sdk.Calls()[1], (RecordedCall{"progression_completed", 3, {{"missionID", 3}}}));
    EXPECT_EQ(log.Texts(engine::LogLevel::Error), (std::vector<std::string>{"MissionStart 3", "MissionConpeleted 3"}));
    // Completion reports the number it finished, 3, and moves on to 4 afterwards; starting a
    // mission leaves the number alone.
    EXPECT_EQ(data.missionID, 4);
    EXPECT_EQ(Reopen().GetInt("MissionID"), 4);
}

TEST_F(GameDataTest, MissionNumberingCarriesOverToTheNextProcess) {
    // Each run is its own process on the same data folder, as a player's restarts are.
    auto run = [&](auto body) {
        // The child inherits a copy of the parent's GameData, where the mission is still 1, so a 2
        // seen in a later run can only have come from the folder.
        const pid_t child = ::fork();
        if (child == 0) {
            engine::OpenPrefs(folder);
            GameData& fresh = GameData::GetInstance();
            fresh.InitData();
            const int result = body(fresh);
            engine::ClosePrefs();  // as the game's quit does: the saves reach the disk before the process ends
            ::_exit(result);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // An exit status carries just 8 bits, enough for these small mission numbers; a child that
        // died from a signal gives -1, which matches no expectation.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // The parent lets go of its store first, so that each child opens the folder itself; it is
    // opened again at the end for TearDown to close.
    engine::ClosePrefs();
    // First run: mission 1 is played to the end; second run: mission 2 starts and the game is quit.
    EXPECT_EQ(run([](GameData& d) {
                  engine::sdk::RecordingSdk sdk;
                  engine::sdk::SetCurrent(&sdk);
                  d.MissionStart();
                  d.MissionCompeleted();
                  engine::sdk::SetCurrent(nullptr);
                  return d.missionID;
              }),
              2);
    EXPECT_EQ(run([](GameData& d) {
                  d.MissionStart();
                  return d.missionID;
              }),
              2);
    EXPECT_EQ(run([](GameData& d) { return d.missionID; }), 2) << "an abandoned mission is started again";
    engine::OpenPrefs(folder);
}

// A store edited by hand or damaged: each value the game cannot play is put right with one error line naming
// it, in memory and on disk, and the rest is read as stored.
TEST_F(GameDataTest, StoredValuesAreCheckedOnLoad) {
    struct Case {
        const char* name;
        void (*write)(engine::PreferenceStore&);
        const char* key;
        float (*read)(const GameData&);
        float expected;
    };
    const auto day = [](const GameData& d) { return static_cast<float>(d.Day); };
    const auto level = [](const GameData& d) { return static_cast<float>(d.Level); };
    const auto money = [](const GameData& d) { return static_cast<float>(d.Money); };
    const auto share = [](const GameData& d) { return d.CurUnlockValue; };
    const auto mission = [](const GameData& d) { return static_cast<float>(d.missionID); };
    const Case cases[] = {
        {"day 0 would lock every move", [](engine::PreferenceStore& s) { s.SetInt("Day", 0); }, "Day", day, 1},
        {"day below 0", [](engine::PreferenceStore& s) { s.SetInt("Day", -3); }, "Day", day, 1},
        {"day as text", [](engine::PreferenceStore& s) { s.SetString("Day", "2"); }, "Day", day, 1},
        {"level past the day's rows", [](engine::PreferenceStore& s) { s.SetInt("Level", 7); }, "Level", level, 3},
        {"level 0", [](engine::PreferenceStore& s) { s.SetInt("Level", 0); }, "Level", level, 1},
        {"level past day 2's rows",
         [](engine::PreferenceStore& s) {
             s.SetInt("Day", 2);
             s.SetInt("Level", 3);
         },
         "Level", level, 2},
        {"money below 0", [](engine::PreferenceStore& s) { s.SetInt("Money", -50); }, "Money", money, 0},
        {"a full bar", [](engine::PreferenceStore& s) { s.SetFloat("CurUnlockValue", 1.0f); }, "CurUnlockValue", share,
         0},
        {"a share below 0", [](engine::PreferenceStore& s) { s.SetFloat("CurUnlockValue", -0.5f); }, "CurUnlockValue",
         share, 0},
        {"a NaN share",
         [](engine::PreferenceStore& s) { s.SetFloat("CurUnlockValue", std::numeric_limits<float>::quiet_NaN()); },
         "CurUnlockValue", share, 0},
        {"a share as an int", [](engine::PreferenceStore& s) { s.SetInt("CurUnlockValue", 0); }, "CurUnlockValue",
         share, 0},
        {"mission 0", [](engine::PreferenceStore& s) { s.SetInt("MissionID", 0); }, "MissionID", mission, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ClosePrefs();
        fs::remove_all(folder);
        {
            engine::PreferenceStore store(folder);
            store.SetInt("Money", 40);
            store.SetFloat("CurUnlockValue", 0.25f);
            c.write(store);
            ASSERT_TRUE(store.Flush());
        }
        engine::OpenPrefs(folder);
        engine::LogCapture log;
        data.InitData();
        EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
        EXPECT_EQ(log.CountContaining(std::string("\"") + c.key + "\""), 1);
        EXPECT_EQ(c.read(data), c.expected);
        engine::ClosePrefs();  // what a restart reads: the value put right, with no further line
        engine::OpenPrefs(folder);
        log.Clear();
        data.InitData();
        EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
        EXPECT_EQ(c.read(data), c.expected);
    }
    EXPECT_EQ(data.Money, 40) << "the values beside a bad one are read as stored";
}

// The result's Get: money (the show's coins included), the unlock share and the next level go to disk in one
// commit, while the values in memory move on later with the flow; the coins alone never reach the disk.
TEST_F(GameDataTest, ALevelsCloseIsOneCommitAndTheShowsCoinsWaitForIt) {
    data.AddLevel();
    data.AddLevel();  // day 1, level 3: the last of the day
    data.AddMoney(100);
    ASSERT_TRUE(engine::Prefs().Flush());
    data.AddShowMoney(30);
    EXPECT_EQ(data.Money, 130);
    EXPECT_EQ(Reopen().GetInt("Money"), 100) << "a coin alone is not stored";

    const unsigned long long commits = engine::Prefs().Stats().commits;
    {
        engine::PreferenceStore::Batch close(engine::Prefs());
        data.AddMoney(120);
        data.AddCurUnlockValue(1.0f / 3.0f);
        data.StoreLevelClose();
        EXPECT_EQ(Reopen().GetInt("Money"), 100) << "part of the close reached the disk";
    }
    ASSERT_TRUE(engine::Prefs().Flush());
    EXPECT_EQ(engine::Prefs().Stats().commits, commits + 1);
    {
        auto disk = Reopen();
        EXPECT_EQ(disk.GetInt("Money"), 250);
        EXPECT_EQ(disk.GetFloat("CurUnlockValue", -1.0f), 1.0f / 3.0f);
        EXPECT_EQ(disk.GetInt("Day"), 2);
        EXPECT_EQ(disk.GetInt("Level"), 1);
        EXPECT_EQ(disk.GetInt("MissionID"), 2);
        EXPECT_EQ(disk.GetInt("UnlockPanelPending"), 1);
    }
    EXPECT_EQ(data.Day, 1);
    EXPECT_EQ(data.Level, 3);
    EXPECT_TRUE(data.UnlockPanelPending());

    data.MissionCompeleted();
    EXPECT_TRUE(data.AddLevel());
    data.UnlockPanelDone();
    ASSERT_TRUE(engine::Prefs().Flush());
    auto disk = Reopen();
    EXPECT_EQ(disk.GetInt("Day"), 2);
    EXPECT_EQ(disk.GetInt("Level"), 1);
    EXPECT_EQ(disk.GetInt("MissionID"), 2);
    EXPECT_FALSE(disk.HasKey("UnlockPanelPending"));
    EXPECT_FALSE(data.UnlockPanelPending());
}

// The completed event goes out between the commit that records the mission and the one that notes the event
// gone; a run that stopped in between sends it at the next start, marked as sent again, once.
TEST_F(GameDataTest, AMissionsEventFollowsItsCommitAndALostOneIsSentAtTheNextStart) {
    engine::sdk::RecordingSdk sdk;
    engine::sdk::ScopedCurrent current(sdk);
    std::vector<size_t> eventsAtCommit;
    ASSERT_TRUE(engine::Prefs().Flush());  // the first run's defaults
    engine::Prefs().SetAfterCommit([&] { eventsAtCommit.push_back(sdk.Calls().size()); });
    data.MissionCompeleted();
    ASSERT_EQ(sdk.Calls().size(), 1u);
    EXPECT_EQ(eventsAtCommit, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(Reopen().GetInt("MissionID"), 2);
    EXPECT_FALSE(Reopen().HasKey("UnsentMissionCompleted"));

    engine::ClosePrefs();
    {
        engine::PreferenceStore store(folder);
        store.SetInt("MissionID", 4);
        store.SetInt("UnsentMissionCompleted", 3);
        ASSERT_TRUE(store.Flush());
    }
    engine::OpenPrefs(folder);
    sdk.ClearCalls();
    data.InitData();
    ASSERT_EQ(sdk.Calls().size(), 1u);
    EXPECT_EQ(sdk.Calls()[0], (RecordedCall{"progression_completed", 3, {{"missionID", 3}, {"resent", 1}}}));
    EXPECT_EQ(data.missionID, 4);
    EXPECT_FALSE(Reopen().HasKey("UnsentMissionCompleted"));
    data.InitData();
    EXPECT_EQ(sdk.Calls().size(), 1u) << "sent once";
}
