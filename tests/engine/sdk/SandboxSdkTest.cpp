/*
 * Runs the sandbox SDK against a temporary folder and checks its two outputs: the analytics file,
 * with one JSON line per event, and the callbacks that stand for adverts and banners. Events reach
 * the disk inside the call that causes them, whereas callbacks and banner events wait for a later
 * Tick. The tests therefore read the file straight after a call, but advance time by hand before
 * they expect a result.
 */
#include "engine/sdk/SandboxSdk.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::sdk::Params;
using engine::sdk::SandboxSdk;
using engine::sdk::SandboxSettings;
using Json = nlohmann::ordered_json;

namespace {

// Gives each test its own folder, so line counts start from zero. The SDK is a local of the test
// body and is gone before TearDown removes the folder.
class SandboxSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array, and m_dir
        // is set only afterwards.
        char pattern[] = "/tmp/encore-sdk-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Every line of the analytics file as it is on disk right now.
    std::vector<std::string> Lines() const {
        std::ifstream in(m_dir / "analytics.jsonl");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    Json LastLine() const {
        const auto lines = Lines();
        // An empty file gives a null Json, since back() on an empty vector is undefined.
        return lines.empty() ? Json() : Json::parse(lines.back());
    }

    fs::path m_dir;
};

TEST_F(SandboxSdkTest, EachEventIsOneJsonLineOnDiskAtOnce) {
    SandboxSdk sdk(m_dir);
    sdk.Setup();
    ASSERT_EQ(Lines().size(), 1u) << "flushed with the call, not at destruction";
    EXPECT_EQ(LastLine()["event"], "setup");

    sdk.ProgressionStarted(1, {});
    ASSERT_EQ(Lines().size(), 2u);
    const Json started = LastLine();
    EXPECT_EQ(started["event"], "progression_started");
    EXPECT_EQ(started["mission"], 1);
    EXPECT_EQ(started["params"], Json::object());

    sdk.ProgressionCompleted(3, {{"missionID", 3}, {"score", 0.1f}, {"stage", "Level2"}});
    ASSERT_EQ(Lines().size(), 3u);
    const Json completed = LastLine();
    EXPECT_EQ(completed["event"], "progression_completed");
    EXPECT_EQ(completed["mission"], 3);
    // Comparing the dumped text catches what a comparison of values would miss: 0.1f widened to
    // double would print as 0.10000000149011612.
    EXPECT_EQ(completed["params"].dump(), R"({"missionID":3,"score":0.1,"stage":"Level2"})")
        << "parameters keep their order and floats their short form";

    std::vector<std::string> keys;
    for (const auto& [key, value] : completed.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"event", "mission", "params", "t"}));

    double lastT = 0.0;
    for (const std::string& line : Lines()) {
        const Json parsed = Json::parse(line);
        ASSERT_TRUE(parsed["t"].is_number());
        // Equal times are allowed, as two events may fall on the same clock reading.
        EXPECT_GE(parsed["t"].get<double>(), lastT);
        lastT = parsed["t"].get<double>();
    }
}

// Each temporary SDK is destroyed before the next one opens the same folder, so finding mission 1
// still on the first line shows that opening does not truncate. Progression events are written
// without Setup.
TEST_F(SandboxSdkTest, ANewRunAppendsToTheFile) {
    { SandboxSdk(m_dir).ProgressionStarted(1, {}); }
    { SandboxSdk(m_dir).ProgressionStarted(2, {}); }
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Json::parse(Lines()[0])["mission"], 1);
    EXPECT_EQ(Json::parse(Lines()[1])["mission"], 2);
}

TEST_F(SandboxSdkTest, OddTextStillMakesValidLines) {
    SandboxSdk sdk(m_dir);
    // The length of 2 is given for bytes that are not valid UTF-8, which the JSON library refuses
    // to dump by default. The test asks only that some string is stored, not which one.
    sdk.ProgressionCompleted(1, {{"quote\"d", "line\nbreak \"x\" \\"}, {"bad", std::string("\xff\xfe", 2)}});
    ASSERT_EQ(Lines().size(), 1u);
    const Json line = LastLine();
    EXPECT_EQ(line["params"]["quote\"d"], "line\nbreak \"x\" \\");
    EXPECT_TRUE(line["params"]["bad"].is_string());
}

TEST_F(SandboxSdkTest, RewardedResultsArriveFromTickNeverInsideShow) {
    SandboxSdk sdk(m_dir, SandboxSettings{.adSeconds = 0.5f});
    sdk.Setup();
    EXPECT_TRUE(sdk.IsRewardedVideoAvailable());

    std::vector<bool> results;
    EXPECT_TRUE(sdk.ShowRewardedVideo("revive", [&](bool earned) { results.push_back(earned); }));
    EXPECT_TRUE(results.empty()) << "no result inside the call";
    // 29 ticks make 29/60 = 0.483 s, short of the 0.5 s. The thirtieth brings 30/60 = 0.5 s and
    // must deliver, even if the summed floats fall a hair short.
    for (int frame = 0; frame < 29; ++frame) sdk.Tick(1.0f / 60.0f);
    EXPECT_TRUE(results.empty()) << "the video runs its 0.5 s";
    sdk.Tick(1.0f / 60.0f);
    EXPECT_EQ(results, (std::vector<bool>{true}));
    EXPECT_EQ(LastLine()["event"], "rewarded_result");
    // The order is the file's own, because ordered_json does not sort; a sorting type would put
    // "earned" first.
    EXPECT_EQ(LastLine()["params"].dump(), R"({"placement":"revive","earned":true})");

    sdk.SetRewardedEarned(false);
    sdk.ShowRewardedVideo("revive", [&](bool earned) { results.push_back(earned); });
    sdk.Tick(0.5f);
    EXPECT_EQ(results, (std::vector<bool>{true, false})) << "a skipped video";

    // Nothing available: false, still later, and no video.
    sdk.SetRewardedAvailable(false);
    EXPECT_FALSE(sdk.ShowRewardedVideo("revive", [&](bool earned) { results.push_back(earned); }));
    EXPECT_EQ(results.size(), 2u);
    // A refused video has no running time, so a tick of zero length is enough, but the callback
    // still needs that tick.
    sdk.Tick(0.0f);
    EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
}

TEST_F(SandboxSdkTest, InterstitialOnOverComesLaterEvenWhenNothingIsReady) {
    SandboxSdk sdk(m_dir);
    int over = 0;
    EXPECT_FALSE(sdk.IsInterstitialReady()) << "nothing before set-up";
    // The callback comes even when the advert is refused, so a game that waits for it before going
    // on does not hang.
    EXPECT_FALSE(sdk.ShowInterstitial("level_end", [&] { ++over; }));
    EXPECT_EQ(over, 0);
    sdk.Tick(0.0f);
    EXPECT_EQ(over, 1);

    sdk.Setup();
    EXPECT_TRUE(sdk.ShowInterstitial("level_end", [&] { ++over; }));
    // Written by the call itself, before any tick; the end of the advert gets its own line later.
    EXPECT_EQ(LastLine()["params"].dump(), R"({"placement":"level_end","shown":true})");
    EXPECT_EQ(over, 1);
    sdk.Tick(1.0f / 60.0f);
    EXPECT_EQ(over, 2);
    EXPECT_EQ(LastLine()["event"], "interstitial_over");
    sdk.Tick(1.0f / 60.0f);
    EXPECT_EQ(over, 2) << "exactly once";
}

TEST_F(SandboxSdkTest, BannerEventsFollowShowAndHide) {
    SandboxSdk sdk(m_dir, SandboxSettings{.bannerHeight = 150});
    std::vector<std::string> events;
    sdk.BannerReady.Add([&] { events.push_back("ready"); });
    sdk.BannerStatusChanged.Add([&](int height) { events.push_back("status " + std::to_string(height)); });
    sdk.RewardedVideoAvailabilityChanged.Add([&](bool a) { events.push_back(a ? "rv on" : "rv off"); });
    sdk.BannerModalShown.Add([&] { events.push_back("modal shown"); });
    sdk.BannerModalClosed.Add([&] { events.push_back("modal closed"); });

    EXPECT_FALSE(sdk.ShowBanner()) << "no banner before set-up";
    sdk.Setup();
    EXPECT_TRUE(events.empty()) << "set-up reports from the next tick";
    sdk.Tick(0.016f);
    // The banner refused before set-up has left no event behind, and no status is reported until a
    // banner is shown.
    EXPECT_EQ(events, (std::vector<std::string>{"ready", "rv on"}));

    events.clear();
    EXPECT_TRUE(sdk.ShowBanner());
    // The height can be read at once, while its event waits for the tick.
    EXPECT_EQ(sdk.BannerHeight(), 150);
    sdk.Tick(0.016f);
    sdk.SimulateBannerTap();
    sdk.Tick(0.016f);
    sdk.Tick(0.016f);
    // Three changes between two ticks: the single Tick below reports them in the order they were
    // made, as "status 90", "rv off" and "status 0". Hiding is reported as a height of 0.
    sdk.SetBannerHeight(90);
    sdk.SetRewardedAvailable(false);
    EXPECT_TRUE(sdk.HideBanner());
    EXPECT_EQ(sdk.BannerHeight(), 0);
    sdk.Tick(0.016f);
    EXPECT_EQ(events, (std::vector<std::string>{"status 150", "modal shown", "modal closed", "status 90", "rv off",
                                                "status 0"}));
}

TEST_F(SandboxSdkTest, AnUnwritableFolderIsOneErrorAndTheSdkStillWorks) {
    // A plain file in the folder's place blocks it for every user, root included, which removed
    // write rights would not. The temporary stream closes at the end of this statement.
    std::ofstream(m_dir / "blocker") << "a file where the folder should be";
    // Stands before the SDK so that an error logged in its constructor is captured too.
    engine::LogCapture capture;
    SandboxSdk sdk(m_dir / "blocker");
    sdk.Setup();
    sdk.ProgressionStarted(1, {});
    bool result = false;
    sdk.ShowRewardedVideo("x", [&](bool earned) { result = earned; });
    // With the default settings a video ends even in a tick of zero length.
    sdk.Tick(0.0f);
    EXPECT_TRUE(result);
    // Several events could not be written, yet the failure is reported once, not once per event.
    EXPECT_EQ(capture.Texts(engine::LogLevel::Error).size(), 1u);
}

}  // namespace
