#pragma once
// The test double: records every call in order and answers from `answers`. Results are held until
// the next Tick() (or DeliverPending()), so a test sees the same asynchronous flow as with the real
// SDK. Events are raised by the test itself: sdk.BannerStatusChanged.Invoke(150).
//
//   engine::sdk::RecordingSdk sdk;
//   engine::sdk::ScopedCurrent current(sdk);
//   ... run the game ...
//   EXPECT_EQ(sdk.Calls()[0], (RecordedCall{"progression_started", 1, {}}));
#include "engine/sdk/PendingCalls.h"
#include "engine/sdk/PublisherSdk.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::sdk {

struct RecordedCall {
    // The same names as the sandbox's lines: "setup", "progression_started", "progression_completed",
    // "banner_show", "banner_hide", "interstitial_show", "rewarded_show", and for the queries
    // "banner_height", "interstitial_ready", "rewarded_available".
    std::string event;
    int mission = 0;  // progression events only
    Params params;    // the progression parameters; {"placement": ...} for adverts
    friend bool operator==(const RecordedCall&, const RecordedCall&) = default;
};

class RecordingSdk final : public PublisherSdk {
public:
    struct Answers {
        bool bannerShow = true;  // what ShowBanner() and HideBanner() return
        int bannerHeight = 0;
        bool interstitialReady = false;
        bool rewardedAvailable = false;
        bool rewardedEarned = true;  // the result of a video that was shown
    };
    Answers answers;

    void Setup() override;
    void ProgressionStarted(int mission, const Params& params) override;
    void ProgressionCompleted(int mission, const Params& params) override;
    bool ShowBanner() override;
    bool HideBanner() override;
    [[nodiscard]] int BannerHeight() const override;
    [[nodiscard]] bool IsInterstitialReady() const override;
    bool ShowInterstitial(const std::string& placement, std::function<void()> onOver) override;
    [[nodiscard]] bool IsRewardedVideoAvailable() const override;
    bool ShowRewardedVideo(const std::string& placement, std::function<void(bool)> onResult) override;
    // Delivers every held result, whatever dt.
    void Tick(float dt) override;
    void DeliverPending() { Tick(0.0f); }

    [[nodiscard]] const std::vector<RecordedCall>& Calls() const { return m_calls; }
    [[nodiscard]] int Count(std::string_view event) const;
    [[nodiscard]] std::size_t PendingCount() const { return m_pending.Count(); }
    void ClearCalls() { m_calls.clear(); }

private:
    void Record(std::string event, int mission = 0, Params params = {}) const;

    mutable std::vector<RecordedCall> m_calls;  // queries are calls too
    PendingCalls m_pending;
};

}  // namespace engine::sdk
