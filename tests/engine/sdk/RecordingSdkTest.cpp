/*
 * Checks the SDK double that other tests rely on, the choice of the current SDK, and the ordered
 * parameter list. The double notes each call as a name, a number and parameters, and holds
 * callbacks back until a tick, so tests can tell asking from being answered. Scopes swap the
 * current SDK and put the former one back, down to an offline fallback when none is set.
 */
#include "engine/sdk/RecordingSdk.h"

#include "engine/core/Log.h"
#include "engine/sdk/PublisherSdk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::sdk::Params;
using engine::sdk::RecordedCall;
using engine::sdk::RecordingSdk;

namespace {

TEST(RecordingSdk, RecordsCallsAndQueriesInOrder) {
    RecordingSdk sdk;
    sdk.Setup();
    sdk.ProgressionStarted(3, {});
    sdk.ProgressionCompleted(3, {{"missionID", 3}});
    (void)sdk.IsInterstitialReady();
    sdk.ShowInterstitial("end", nullptr);
    sdk.ShowBanner();
    // The readiness query is recorded like the calls that act, and the placement turns into a
    // parameter. Calls without a mission carry 0.
    EXPECT_EQ(sdk.Calls(), (std::vector<RecordedCall>{
                               {"setup", 0, {}},
                               {"progression_started", 3, {}},
                               {"progression_completed", 3, {{"missionID", 3}}},
                               {"interstitial_ready", 0, {}},
                               {"interstitial_show", 0, {{"placement", "end"}}},
                               {"banner_show", 0, {}},
                           }));
    EXPECT_EQ(sdk.Count("progression_completed"), 1);
    EXPECT_NE(sdk.Calls()[2], (RecordedCall{"progression_completed", 3, {{"missionID", 4}}}));
}

TEST(RecordingSdk, HoldsResultsUntilTheNextTick) {
    RecordingSdk sdk;
    sdk.answers.rewardedAvailable = true;
    sdk.answers.rewardedEarned = false;
    std::vector<std::string> seen;
    EXPECT_TRUE(sdk.ShowRewardedVideo("shop", [&](bool earned) {
        seen.push_back(earned ? "earned" : "skipped");
        // Queues a new call while results are being handed out; it must not be delivered in the
        // same round, or chained adverts could loop within one tick.
        sdk.ShowInterstitial("chained", [&] { seen.push_back("over"); });
    }));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(sdk.PendingCount(), 1u);
    sdk.DeliverPending();
    EXPECT_EQ(seen, (std::vector<std::string>{"skipped"})) << "a call made by a callback waits for the next tick";
    sdk.Tick(1.0f / 60.0f);
    EXPECT_EQ(seen, (std::vector<std::string>{"skipped", "over"}));

    sdk.answers.rewardedAvailable = false;
    // Starts as true so that the false below can come only from the callback.
    bool result = true;
    EXPECT_FALSE(sdk.ShowRewardedVideo("shop", [&](bool earned) { result = earned; }));
    sdk.Tick(0.0f);
    EXPECT_FALSE(result) << "no video, no reward";
}

TEST(SdkCurrent, GameCodeReachesTheSetSdkAndFallsBackToAnOfflineOne) {
    engine::sdk::SetCurrent(nullptr);
    EXPECT_FALSE(engine::sdk::HasCurrent());
    // Kept to compare addresses at the end: once both scopes are gone, the same fallback object
    // must answer again.
    engine::sdk::PublisherSdk& offline = engine::sdk::Current();
    EXPECT_FALSE(offline.IsInterstitialReady());
    EXPECT_FALSE(offline.ShowBanner());
    bool result = true;
    EXPECT_FALSE(offline.ShowRewardedVideo("x", [&](bool earned) { result = earned; }));
    offline.Tick(0.0f);
    EXPECT_FALSE(result);

    RecordingSdk outer;
    {
        engine::sdk::ScopedCurrent scope(outer);
        RecordingSdk inner;
        {
            engine::sdk::ScopedCurrent innerScope(inner);
            engine::sdk::Current().ProgressionStarted(1, {});
        }
        // The inner scope has closed, so this call goes to outer although inner is still alive.
        engine::sdk::Current().ProgressionStarted(2, {});
        EXPECT_EQ(inner.Calls(), (std::vector<RecordedCall>{{"progression_started", 1, {}}}));
    }
    EXPECT_EQ(outer.Calls(), (std::vector<RecordedCall>{{"progression_started", 2, {}}}));
    EXPECT_EQ(&engine::sdk::Current(), &offline);
}

TEST(SdkParams, SetKeepsOrderAndReplacesInPlace) {
    // The second "b" takes over the first one's place, giving b, a. Setting "c" then appends, and
    // setting "a" swaps the float 2.5 for the int 4 where it stands, so the keys read b, a, c.
    Params params{{"b", 1}, {"a", 2.5f}, {"b", "again"}};
    params.Set("c", 3).Set("a", 4);
    std::vector<std::string> keys;
    for (const auto& [key, value] : params) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c"}));
    ASSERT_NE(params.Find("b"), nullptr);
    EXPECT_EQ(std::get<std::string>(*params.Find("b")), "again");
    EXPECT_EQ(std::get<int>(*params.Find("a")), 4);
    EXPECT_EQ(params.Find("z"), nullptr);
}

}  // namespace
