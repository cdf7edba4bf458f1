// The ads layer over the publisher SDK: one manager made on first use that hears the banner events, banner requests
// passed through, interstitials behind a precondition, and rewarded-video tasks that report their result and keep
// listening for availability until a video is earned.
#include "core/InstanceContainer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/sdk/RecordingSdk.h"
#include "engine/sdk/SandboxSdk.h"
#include "game/ads/AdsManager.h"
#include "tests/support/Frames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using BrindleAds::AdsManager;
using BrindleAds::RVEvent;
using engine::sdk::RecordedCall;

namespace {

using fixture::kFrame;

// Keeps the names in the order the SDK was asked and drops counts and parameters, so comparing the
// whole list pins the order of calls too.
std::vector<std::string> EventNames(const engine::sdk::RecordingSdk& sdk) {
    std::vector<std::string> names;
    for (const RecordedCall& call : sdk.Calls()) names.push_back(call.event);
    return names;
}

class AdsManagerTest : public ::testing::Test {
protected:
    // The manager is held process-wide, so without a release at both ends a test would inherit the
    // earlier one's ready flag. This body runs once the members are built and the destructor's
    // before they go, so a test's manager lives entirely within the time its SDK is current.
    AdsManagerTest() { AdsManager::ReleaseInstance(); }
    ~AdsManagerTest() override { AdsManager::ReleaseInstance(); }

    [[nodiscard]] std::vector<std::string> Lines(engine::LogLevel level) const { return log.Texts(level); }

    engine::sdk::RecordingSdk sdk;
    engine::sdk::ScopedCurrent current{sdk};
    engine::LogCapture log;
};

TEST_F(AdsManagerTest, OneManagerIsMadeOnFirstUseAndHearsTheBannerEventsOnce) {
    EXPECT_FALSE(sdk.BannerReady.HasSubscribers());
    AdsManager* first = AdsManager::Instance();
    AdsManager* second = AdsManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(core::InstanceContainer::Get<AdsManager>(), first);
    EXPECT_TRUE(sdk.BannerStatusChanged.HasSubscribers());
    EXPECT_TRUE(sdk.BannerModalShown.HasSubscribers());
    EXPECT_TRUE(sdk.BannerModalClosed.HasSubscribers());
    EXPECT_FALSE(sdk.PromotionReady.HasSubscribers()) << "the cross-promotion hook is not wired";

    EXPECT_FALSE(first->BannerIsReady());
    sdk.BannerStatusChanged.Invoke(150);
    EXPECT_FALSE(first->BannerIsReady()) << "a status change is not readiness";
    sdk.BannerReady.Invoke();
    EXPECT_TRUE(first->BannerIsReady());
    EXPECT_EQ(log.Count("OnBannerReady"), 1) << "two reads of Instance, one subscription";
    sdk.BannerStatusChanged.Invoke(0);
    sdk.BannerModalClosed.Invoke();
    EXPECT_TRUE(first->BannerIsReady()) << "ready stays for the rest of the run";

    // A manager let go of (a fresh start) leaves handlers in the SDK that call nothing.
    AdsManager::ReleaseInstance();
    log.Clear();
    sdk.BannerReady.Invoke();
    sdk.BannerStatusChanged.Invoke(90);
    EXPECT_TRUE(Lines(engine::LogLevel::Info).empty());
    // The flag belongs to the manager and not to the SDK: the ready event raised above had no
    // manager to note it, so the new one starts not ready.
    EXPECT_FALSE(AdsManager::Instance()->BannerIsReady());
}

TEST_F(AdsManagerTest, EachBannerEventWritesItsLine) {
    struct Case {
        std::function<void()> raise;
        std::string line;
    };
    // The lambdas are stored here and run in the loop, after the manager exists. Raised any
    // earlier, the events would find no subscriber and the log would stay empty.
    const Case cases[] = {
        {[&] { sdk.BannerStatusChanged.Invoke(150); }, "OnBannerStatusChange(AD Height) : 150"},
        {[&] { sdk.BannerStatusChanged.Invoke(0); }, "OnBannerStatusChange(AD Height) : 0"},
        {[&] { sdk.BannerReady.Invoke(); }, "OnBannerReady"},
        {[&] { sdk.BannerModalShown.Invoke(); }, "OnBannersModalViewShownEvent"},
        {[&] { sdk.BannerModalClosed.Invoke(); }, "OnBannersModalViewClosedEvent"},
    };
    (void)AdsManager::Instance();
    for (const Case& c : cases) {
        log.Clear();
        c.raise();
        EXPECT_EQ(Lines(engine::LogLevel::Info), std::vector<std::string>{c.line});
    }
}

TEST_F(AdsManagerTest, BannerRequestsPassTheSdksAnswersBack) {
    struct Case {
        bool taken;
        int height;
    };
    AdsManager& ads = *AdsManager::Instance();
    // The last row accepts the show while the height is 0, so a manager that worked out one answer
    // from the other would fail. Hide is answered from bannerShow as well.
    for (const Case c : {Case{true, 150}, Case{false, 0}, Case{true, 0}}) {
        sdk.ClearCalls();
        sdk.answers.bannerShow = c.taken;
        sdk.answers.bannerHeight = c.height;
        EXPECT_EQ(ads.ShowBanner(), c.taken);
        EXPECT_EQ(ads.GetBannerHeight(), c.height);
        EXPECT_EQ(ads.HideBanner(), c.taken);
        ads.ShowPromotion();
        EXPECT_EQ(EventNames(sdk), (std::vector<std::string>{"banner_show", "banner_height", "banner_hide"}));
    }
}

TEST_F(AdsManagerTest, AnInterstitialIsShownOnlyWhenAllowedAndReady) {
    // calledAtOnce counts callbacks made inside ShowInterstitials, calledByTheSdk those that come
    // with delivery. No row has both: a refused request calls back directly because no
    // interstitial will end, while a shown one waits for the SDK.
    struct Case {
        const char* name;
        std::optional<bool> condition;  // none: no precondition given
        bool ready;
        bool withCallback;
        std::vector<std::string> calls;
        int calledAtOnce;
        int calledByTheSdk;
    };
    const std::vector<std::string> asked{"interstitial_ready"};
    // Readiness is asked before the show. The rows with a false precondition expect no call at
    // all, so the precondition is judged first and a refusal does not reach the SDK.
    const std::vector<std::string> shown{"interstitial_ready", "interstitial_show"};
    const Case cases[] = {
        {"ready, no precondition", std::nullopt, true, true, shown, 0, 1},
        {"ready, precondition true", true, true, true, shown, 0, 1},
        {"ready, no callback", std::nullopt, true, false, shown, 0, 0},
        {"precondition false", false, true, true, {}, 1, 0},
        {"precondition false, no callback", false, true, false, {}, 0, 0},
        {"nothing ready", true, false, true, asked, 1, 0},
        {"nothing ready, no callback", std::nullopt, false, false, asked, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk.ClearCalls();
        log.Clear();
        sdk.answers.interstitialReady = c.ready;
        int over = 0;
        int conditionAsked = 0;
        std::function<void()> callback;
        if (c.withCallback) callback = [&] { ++over; };
        std::function<bool()> conditions;
        // The comma expression counts the question, then returns the row's answer, copied into the
        // lambda as allow. Asking twice would leave 2 and fail the check below.
        if (c.condition) conditions = [&, allow = *c.condition] { return ++conditionAsked, allow; };

        AdsManager::ShowInterstitials("level_end", callback, conditions);
        EXPECT_EQ(EventNames(sdk), c.calls);
        EXPECT_EQ(over, c.calledAtOnce);
        EXPECT_EQ(conditionAsked, c.condition ? 1 : 0);
        // For "nothing ready" the count is already 1 and must still be 1 after delivery; for a
        // shown interstitial with a callback it goes from 0 to 1. A double callback is caught
        // either way.
        sdk.DeliverPending();
        EXPECT_EQ(over, c.calledAtOnce + c.calledByTheSdk);

        const bool isShown = c.calls == shown;
        if (isShown) {
            EXPECT_EQ(sdk.Calls().back().params, (engine::sdk::Params{{"placement", "level_end"}}));
        }
        EXPECT_EQ(Lines(engine::LogLevel::Info),
                  isShown ? (std::vector<std::string>{"<color=#00ff00>ZelpInterstitials.Show</color>",
                                                      "<color=#00ff00>ZelpInterstitials.Show-end;True</color>"})
                          : std::vector<std::string>{});
    }
}

TEST_F(AdsManagerTest, ARewardedVideoReportsItsResultAndKeepsListeningOnlyAfterAFailure) {
    // In the last row earned is true but the result is false: with no video available the reward
    // setting does not matter. stillListening is the opposite of result in each row.
    struct Case {
        const char* name;
        bool available;
        bool earned;
        bool result;
        bool stillListening;
    };
    const Case cases[] = {
        {"watched to the reward", true, true, true, false},
        {"skipped", true, false, false, true},
        {"none available", false, true, false, true},
    };
    AdsManager& ads = *AdsManager::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk.ClearCalls();
        log.Clear();
        sdk.answers.rewardedAvailable = c.available;
        sdk.answers.rewardedEarned = c.earned;
        // The task's callbacks write to both vectors by reference, so they are declared before the
        // task and outlive it within each round.
        std::vector<bool> results;
        std::vector<bool> states;
        std::shared_ptr<RVEvent> task = ads.SubmitShowRVTask(
            "double_cash", [&](bool earned) { results.push_back(earned); },
            [&](bool available) { states.push_back(available); });
        EXPECT_EQ(task->m_location, "double_cash");
        EXPECT_EQ(sdk.Count("rewarded_show"), 0) << "nothing is shown before ShowRV";
        sdk.RewardedVideoAvailabilityChanged.Invoke(true);
        EXPECT_EQ(states, std::vector<bool>{true});

        task->ShowRV();
        EXPECT_TRUE(results.empty()) << "the result comes from the SDK's tick";
        sdk.DeliverPending();
        EXPECT_EQ(results, std::vector<bool>{c.result});
        // This holds for the row with no video too: ShowRV passes the request on even then, and
        // the failure comes back through delivery.
        EXPECT_EQ(sdk.Calls().back(), (RecordedCall{"rewarded_show", 0, {{"placement", "double_cash"}}}));
        EXPECT_EQ(Lines(engine::LogLevel::Error), std::vector<std::string>{c.result ? "RV回调True" : "RV回调False"});

        sdk.RewardedVideoAvailabilityChanged.Invoke(false);
        EXPECT_EQ(states.size(), c.stillListening ? 2u : 1u);
        EXPECT_EQ(sdk.RewardedVideoAvailabilityChanged.HasSubscribers(), c.stillListening);
        if (!c.stillListening) continue;
        // After a failure the same task shows again once a video is there.
        sdk.answers.rewardedAvailable = true;
        // The result callback outlives the failed attempt, so the retry appends to the same
        // vector: false from the first show, then true. Once the reward is earned, the task stops
        // listening.
        sdk.answers.rewardedEarned = true;
        task->ShowRV();
        sdk.DeliverPending();
        EXPECT_EQ(results, (std::vector<bool>{false, true}));
        EXPECT_FALSE(sdk.RewardedVideoAvailabilityChanged.HasSubscribers());
    }
}

TEST_F(AdsManagerTest, ATaskListensOnceUntilUnregisteredOrLetGo) {
    AdsManager& ads = *AdsManager::Instance();
    std::vector<std::string> heard;
    auto task = ads.SubmitShowRVTask("a", nullptr, [&](bool) { heard.push_back("first"); });
    task->RegisterRVStateChange([&](bool) { heard.push_back("second"); });
    sdk.RewardedVideoAvailabilityChanged.Invoke(true);
    EXPECT_EQ(heard, std::vector<std::string>{"second"}) << "registering again replaces, it does not add";

    task->UnRegisterRVStateChange();
    sdk.RewardedVideoAvailabilityChanged.Invoke(false);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_FALSE(sdk.RewardedVideoAvailabilityChanged.HasSubscribers());

    auto dropped = ads.SubmitShowRVTask("b", nullptr, [&](bool) { heard.push_back("dropped"); });
    // Releasing the caller's handle must end the task and its subscription, so the manager cannot
    // be holding a handle of its own to a task that was not shown.
    dropped.reset();
    EXPECT_FALSE(sdk.RewardedVideoAvailabilityChanged.HasSubscribers());
    sdk.RewardedVideoAvailabilityChanged.Invoke(true);
    EXPECT_EQ(heard.size(), 1u);

    // A caller that lets go of its task when it hears of a video.
    std::shared_ptr<RVEvent> quitter = ads.SubmitShowRVTask("q", nullptr, [&](bool) {
        // The lambda captures the handle by reference and so lets go of its own task while the SDK
        // is still raising the event. The second Invoke adds nothing, which is why "quitter"
        // appears once.
        heard.push_back("quitter");
        quitter.reset();
    });
    sdk.RewardedVideoAvailabilityChanged.Invoke(true);
    sdk.RewardedVideoAvailabilityChanged.Invoke(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "quitter"}));
    heard.pop_back();

    // A task still subscribed to an SDK that is no longer current calls nothing once it is gone.
    engine::sdk::RecordingSdk other;
    // Held by pointer so that its scope can end before the task does: the task subscribes to
    // other, and the fixture's SDK is current again when the task is released.
    auto elsewhere = std::make_unique<engine::sdk::ScopedCurrent>(other);
    auto stale = ads.SubmitShowRVTask("c", nullptr, [&](bool) { heard.push_back("stale"); });
    elsewhere.reset();
    stale.reset();
    other.RewardedVideoAvailabilityChanged.Invoke(true);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(AdsManagerTest, AResultReachesTheCallerWhoLetGoOfTheTaskAfterShowing) {
    AdsManager& ads = *AdsManager::Instance();
    sdk.answers.rewardedAvailable = true;
    std::vector<std::string> results;

    // The handle goes while the result is still pending, so something else has to keep the shown
    // task alive until delivery. A false result would be recorded as "?".
    auto task = ads.SubmitShowRVTask("let_go", [&](bool earned) { results.push_back(earned ? "let_go" : "?"); }, {});
    task->ShowRV();
    task.reset();
    // A result callback that drops the last handle to its own task.
    std::shared_ptr<RVEvent> held = ads.SubmitShowRVTask("self", [&](bool) { held.reset(); }, {});
    held->ShowRV();
    // A task not held by a shared handle and gone before its result: a warning, nothing called.
    {
        // A plain local has no shared owner that could prolong its life, so it ends at the closing
        // brace, before DeliverPending below brings its result.
        RVEvent local("local", [&](bool) { results.push_back("local"); });
        local.ShowRV();
    }
    sdk.DeliverPending();
    EXPECT_EQ(results, std::vector<std::string>{"let_go"});
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(log.CountContaining("RVEvent: the task for \"local\" was gone"), 1);
    EXPECT_FALSE(sdk.RewardedVideoAvailabilityChanged.HasSubscribers());
}

// The same layer over the local sandbox SDK in a running engine: results and events arrive in the frame.
TEST(AdsManagerSandbox, BannersInterstitialsAndARewardedVideoInTheFrame) {
    AdsManager::ReleaseInstance();
    fixture::TempDir dir("encore-ads");
    engine::sdk::SandboxSdk sandbox(dir.Path());
    engine::sdk::ScopedCurrent current(sandbox);
    engine::LogCapture log;
    engine::Engine engine;

    AdsManager& ads = *AdsManager::Instance();
    std::vector<bool> results;
    // Declared empty first because the availability lambda captures it by reference. The lambda
    // dereferences it, so no event may arrive before the assignment is complete; Setup therefore
    // comes after the submission.
    std::shared_ptr<RVEvent> task;
    // The caller shows the video as soon as one is available.
    task = ads.SubmitShowRVTask(
        "double_cash", [&](bool earned) { results.push_back(earned); },
        [&](bool available) {
            if (available) task->ShowRV();
        });
    sandbox.Setup();
    engine.Step(kFrame);
    EXPECT_TRUE(ads.BannerIsReady());
    engine.Step(kFrame);
    EXPECT_EQ(results, std::vector<bool>{true});

    EXPECT_TRUE(ads.ShowBanner());
    engine.Step(kFrame);
    EXPECT_EQ(ads.GetBannerHeight(), 150);
    EXPECT_TRUE(log.Contains("OnBannerStatusChange(AD Height) : 150"));

    int over = 0;
    AdsManager::ShowInterstitials("level_end", [&] { ++over; });
    EXPECT_EQ(over, 0);
    engine.Step(kFrame);
    EXPECT_EQ(over, 1);

    std::ifstream file(sandbox.FilePath());
    std::stringstream text;
    text << file.rdbuf();
    for (const char* event : {"\"rewarded_show\"", "\"rewarded_result\"", "\"banner_show\"", "\"interstitial_show\"",
                              "\"interstitial_over\""})
        EXPECT_NE(text.str().find(event), std::string::npos) << event;
    // Finding both fields side by side ties the reward to its placement, which the separate event
    // names above could not show.
    EXPECT_NE(text.str().find("\"placement\":\"double_cash\",\"earned\":true"), std::string::npos) << text.str();

    // Both are let go while the sandbox is still current. Left to the end of the scope, the
    // process-wide manager would outlast the SDK it subscribed to.
    task.reset();
    AdsManager::ReleaseInstance();
}

}  // namespace
