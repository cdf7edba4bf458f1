// The whole game played end to end by the autoplay bot, headless, from an empty
// data folder: what the store, the analytics log and the screens hold
// afterwards, and what survives a restart or a kill.
#include "game/autoplay/AutoPlay.h"

#include "../../support/KeepReplayOfFailures.h"
#include "engine/core/Time.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "game/autoplay/HeadlessGame.h"
#include "game/flow/GameData.h"
#include "game/tables/DayGLD.h"
#include "game/tables/GLDManager.h"
#include "game/tables/ItemUnlockGLD.h"
#include "game/ui/LockPanel.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <utility>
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
    std::vector<int> resent;  // completed events sent again at a start, in case the first never went out
};

MissionEvents ReadAnalytics(const fs::path& file) {
    MissionEvents events;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_discarded() || !event.contains("event")) continue;
        if (event["event"] == "progression_started") events.started.push_back(event.value("mission", 0));
        if (event["event"] != "progression_completed") continue;
        const bool resent = event.contains("params") && event["params"].value("resent", 0) == 1;
        (resent ? events.resent : events.completed).push_back(event.value("mission", 0));
    }
    return events;
}

// What the store holds of the player's progress, read back by a fresh process.
struct Record {
    int day = 0;
    int level = 0;
    int money = 0;
    int missionID = 0;
    float share = 0.0f;
    bool unlockPanelPending = false;
};

Record ReadRecord(const fs::path& folder) {
    const engine::PreferenceStore store(folder);
    return {store.GetInt("Day", 0),
            store.GetInt("Level", 0),
            store.GetInt("Money", 0),
            store.GetInt("MissionID", 0),
            store.GetFloat("CurUnlockValue", -1.0f),
            store.GetInt("UnlockPanelPending", 0) == 1};
}

// Checks every stop of a game played from an empty store against the levels it had played: the mission number,
// the unlock share and the money must be those of the stored level, and a level must start with the same money
// however often it is played again. The money a level starts with comes from the bot's lines (the screens
// before the show, and the unlock panel and exit that follow a level's close).
class ProgressCheck {
public:
    ProgressCheck() {
        engine::Resources::SetRoot(ENCORE_ASSETS_DIR);
        GLDManager::GetInstance().InitGLD();
    }

    // The bot's lines of one run.
    void Read(const std::vector<std::string>& lines) {
        static const std::regex phase(
            R"(day (\d+) level (\d+)  money +(-?\d+)  (main screen|routine builder|outfit|shoes|unlock panel|exit)$)");
        for (const std::string& line : lines) {
            std::smatch m;
            if (!std::regex_search(line, m, phase)) continue;
            const std::pair<int, int> level{std::stoi(m[1]), std::stoi(m[2])};
            const int money = std::stoi(m[3]);
            const auto [it, added] = m_startMoney.emplace(level, money);
            EXPECT_TRUE(added || it->second == money)
                << "day " << level.first << " level " << level.second << " started with " << it->second
                << " and later with " << money << ": a level paid twice or in part (" << line << ")";
        }
    }

    void Check(const Record& r, const MissionEvents& events) {
        ASSERT_GE(r.day, 1);
        ASSERT_GE(r.level, 1);
        ASSERT_LE(r.level, LevelsOf(r.day));
        EXPECT_EQ(r.missionID, MissionOf(r.day, r.level)) << "day " << r.day << " level " << r.level;
        EXPECT_EQ(r.share, ShareAt(r.day, r.level)) << "day " << r.day << " level " << r.level;
        if (const auto it = m_startMoney.find({r.day, r.level}); it != m_startMoney.end()) {
            EXPECT_EQ(r.money, it->second) << "day " << r.day << " level " << r.level;
        }
        if (r.unlockPanelPending) {
            EXPECT_TRUE(r.level == 1 && r.day >= 2) << "a panel due in the middle of a day";
        }
        EXPECT_GE(r.missionID, m_last.missionID) << "the store went back";
        EXPECT_GE(r.money, m_last.money) << "the store went back";
        // The event of a mission follows the commit that records it.
        for (int mission : events.completed) EXPECT_LT(mission, r.missionID) << "an event before its commit";
        for (int mission : events.resent) EXPECT_LT(mission, r.missionID) << "an event before its commit";
        m_last = r;
    }

    // Every mission played to its end was reported exactly once (or, after a stop at the wrong moment, sent
    // again marked as such: still once for a pipeline that counts missions).
    static void CheckEachMissionCountedOnce(const MissionEvents& events, int missionID) {
        for (int mission = 1; mission < missionID; ++mission) {
            const auto first = std::count(events.completed.begin(), events.completed.end(), mission);
            const auto again = std::count(events.resent.begin(), events.resent.end(), mission);
            EXPECT_LE(first, 1) << "mission " << mission;
            EXPECT_GE(first + again, 1) << "mission " << mission << " was never reported";
            EXPECT_LE(again, 1) << "mission " << mission;
        }
    }

private:
    static int LevelsOf(int day) { return std::max(1, DayGLD::GetInstance().GetDayLevel(day)); }
    // One mission a level, from day 1 level 1.
    static int MissionOf(int day, int level) {
        int mission = level;
        for (int d = 1; d < day; ++d) mission += LevelsOf(d);
        return mission;
    }
    // The unlock share at the start of a level, added up level by level as the result screen does.
    static float ShareAt(int day, int level) {
        float share = 0.0f;
        for (int d = 1; d <= day; ++d) {
            if (!ItemUnlockGLD::GetInstance().GetIconStringFromDay(d)) continue;
            const int levels = DayGLD::GetInstance().GetDayLevel(d);
            for (int l = 1; l <= (d < day ? LevelsOf(d) : level - 1); ++l) {
                const float sum = share + 1.0f / static_cast<float>(levels > 0 ? levels : 1);
                share = sum >= 1.0f ? 0.0f : sum;
            }
        }
        return share;
    }

    std::map<std::pair<int, int>, int> m_startMoney;
    Record m_last{1, 1, 0, 1, 0.0f, false};
};

// Everything a pipe holds until its writer is gone.
std::vector<std::string> ReadLines(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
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
    ProgressCheck check;
    Record last{1, 1, 0, 1, 0.0f, false};
    for (int round = 0; round < 3; ++round) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string dataDir = folder.string();
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::close(out[0]);
            ::dup2(out[1], STDOUT_FILENO);
            std::freopen("/dev/null", "w", stderr);
            ::execl(ENCORE_EXECUTABLE, ENCORE_EXECUTABLE, "--headless", "--autoplay", "--days", "3", "--seed",
                    std::to_string(round + 1).c_str(), "--data-dir", dataDir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        SCOPED_TRACE("round " + std::to_string(round));
        check.Read(ReadLines(out[0]));
        last = ReadRecord(folder);
        check.Check(last, ReadAnalytics(folder / "analytics.jsonl"));
    }

    HeadlessGame game(ENCORE_ASSETS_DIR, folder, 9);
    ASSERT_TRUE(game.Loaded());
    game.Step(10);
    EXPECT_TRUE(MainScreenUp() || last.unlockPanelPending);
    EXPECT_EQ(GameData::GetInstance().Day, last.day);
    EXPECT_EQ(GameData::GetInstance().Level, last.level);
    EXPECT_EQ(GameData::GetInstance().Money, last.money);
}

// Kills at the moments that matter, each in the round after the last: right after Get (its commit may or may
// not have landed), once the Get's commit is on disk, right after a mission's completed event, in the middle of
// the finale's coins, and twice during the unlock panel. After each the store holds one whole level, and the
// game played on to the end reports every mission once and shows the unlock panel of the finished day.
TEST_F(AutoPlayEndToEnd, KillsAtTheLevelsCloseLeaveAWholeLevelAndTheUnlockPanelIsAlwaysSeen) {
    enum class Moment { AtGet, GetCommitted, AfterCompletedEvent, FinaleCoins, UnlockPanel };
    struct Round {
        const char* name;
        Moment moment;
    };
    const Round rounds[] = {
        {"at Get", Moment::AtGet},
        {"once Get is on disk", Moment::GetCommitted},
        {"after the completed event", Moment::AfterCompletedEvent},
        {"amid the finale's coins", Moment::FinaleCoins},
        {"at the last level's Get", Moment::AtGet},
        {"after the day's completed event", Moment::AfterCompletedEvent},
        {"during the unlock panel", Moment::UnlockPanel},
        {"during the unlock panel again", Moment::UnlockPanel},
    };
    ProgressCheck check;
    Record last;
    for (size_t round = 0; round < std::size(rounds); ++round) {
        const Round& r = rounds[round];
        SCOPED_TRACE(r.name);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(out[0]);
            HeadlessGame game(ENCORE_ASSETS_DIR, folder, 100 + round);
            AutoPlay bot(game.Pointer(), AutoPlay::Options{}, [&](const std::string& line) {
                const std::string text = line + "\n";
                if (::write(out[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(3);
            });
            GameData& data = GameData::GetInstance();
            int mission = data.missionID;
            int framesInPanel = 0;
            // The headless game outruns the writer's pacing in wall time; a player does not. Before a kill at a
            // moment other than Get itself the writer gets the wall time it would have had.
            const auto settle = [] {
                for (int wait = 0; wait < 400 && engine::Prefs().HasUnsavedChanges(); ++wait)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return true;
            };
            const bool reached = game.StepUntil(
                [&] {
                    bot.Update();
                    // The level's close is in the store's memory: Get was tapped this frame or earlier.
                    const bool closed = engine::Prefs().GetInt("MissionID") > data.missionID;
                    switch (r.moment) {
                        case Moment::AtGet:
                            return closed;
                        case Moment::GetCommitted:
                            return closed && settle();
                        case Moment::AfterCompletedEvent:
                            return std::exchange(mission, data.missionID) != data.missionID && settle();
                        case Moment::FinaleCoins:
                            return bot.CurrentPhase() == AutoPlay::Phase::Show && bot.CoinsLanded() >= 20 && settle();
                        case Moment::UnlockPanel:
                            framesInPanel = bot.CurrentPhase() == AutoPlay::Phase::Unlock ? framesInPanel + 1 : 0;
                            return framesInPanel == 40 && settle();
                    }
                    return false;
                },
                600.0f);
            if (reached) ::raise(SIGKILL);
            ::_exit(2);
        }
        ::close(out[1]);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::vector<std::string> lines = ReadLines(out[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the moment never came; last line: "
                                         << (lines.empty() ? std::string("none") : lines.back());
        check.Read(lines);
        last = ReadRecord(folder);
        check.Check(last, ReadAnalytics(folder / "analytics.jsonl"));
        if (r.moment == Moment::UnlockPanel) {
            EXPECT_TRUE(last.unlockPanelPending);
        }
    }
    ASSERT_EQ(last.day, 2) << "the rounds were meant to end in day 1's unlock panel";

    // Played on: the panel of day 1 comes back first, then the game goes on to day 2.
    HeadlessGame game(ENCORE_ASSETS_DIR, folder, 200);
    ASSERT_TRUE(game.Loaded());
    std::vector<std::string> lines;
    AutoPlay bot(game.Pointer(), AutoPlay::Options{1, 0}, [&](const std::string& line) { lines.push_back(line); });
    game.Step(2);
    EXPECT_TRUE(UIManager::Instance->lockPanel->Owner().ActiveInHierarchy());
    ASSERT_TRUE(game.StepUntil(
        [&] {
            bot.Update();
            return bot.Done();
        },
        600.0f));
    EXPECT_EQ(bot.UnlockedSeen(), (std::vector<std::string>{"Pose 4", "Pose 5", "suit_000_02", "shoes_000_02"}));
    check.Read(lines);
    game.Step(2);
    const Record end = ReadRecord(folder);
    EXPECT_FALSE(end.unlockPanelPending);
    EXPECT_EQ(end.day, 2);
    EXPECT_EQ(end.level, 2);
    const MissionEvents events = ReadAnalytics(folder / "analytics.jsonl");
    check.Check(end, events);
    ProgressCheck::CheckEachMissionCountedOnce(events, end.missionID);
}
