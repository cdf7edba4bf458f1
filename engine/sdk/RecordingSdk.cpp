/*
 * Logs requests and queries as RecordedCall entries and answers them from the public `answers`
 * fields, which a test may change between calls. Advert callbacks go into the pending queue
 * without delay and run from Tick(), outside the call that asked for them. Setup() changes no
 * answer, and ClearCalls() leaves held callbacks in place.
 */
#include "engine/sdk/RecordingSdk.h"

#include <algorithm>
#include <utility>

namespace engine::sdk {

void RecordingSdk::Record(std::string event, int mission, Params params) const {
    m_calls.push_back({std::move(event), mission, std::move(params)});
}

void RecordingSdk::Setup() {
    Record("setup");
}

void RecordingSdk::ProgressionStarted(int mission, const Params& params) {
    Record("progression_started", mission, params);
}

void RecordingSdk::ProgressionCompleted(int mission, const Params& params) {
    Record("progression_completed", mission, params);
}

bool RecordingSdk::ShowBanner() {
    Record("banner_show");
    return answers.bannerShow;
}

bool RecordingSdk::HideBanner() {
    Record("banner_hide");
    return answers.bannerShow;
}

int RecordingSdk::BannerHeight() const {
    Record("banner_height");
    return answers.bannerHeight;
}

bool RecordingSdk::IsInterstitialReady() const {
    Record("interstitial_ready");
    return answers.interstitialReady;
}

bool RecordingSdk::ShowInterstitial(const std::string& placement, std::function<void()> onOver) {
    Record("interstitial_show", 0, {{"placement", placement}});
    // Queued whatever the answer: with interstitialReady false the call returns false and `onOver`
    // still runs on the next Tick().
    if (onOver) m_pending.Add(0.0f, std::move(onOver));
    return answers.interstitialReady;
}

bool RecordingSdk::IsRewardedVideoAvailable() const {
    Record("rewarded_available");
    return answers.rewardedAvailable;
}

bool RecordingSdk::ShowRewardedVideo(const std::string& placement, std::function<void(bool)> onResult) {
    Record("rewarded_show", 0, {{"placement", placement}});
    const bool shown = answers.rewardedAvailable;
    // Fixed now, so changing `answers` before the tick does not alter this result. With
    // rewardedAvailable false and rewardedEarned true, both the return value and the callback's
    // argument are false.
    const bool earned = shown && answers.rewardedEarned;
    if (onResult) m_pending.Add(0.0f, [onResult = std::move(onResult), earned] { onResult(earned); });
    return shown;
}

void RecordingSdk::Tick(float) {
    // Everything held is due; a result queued by a callback waits for the next tick.
    m_pending.Advance(0.0f);
}

// Compares whole names: "banner" matches neither "banner_show" nor "banner_hide".
int RecordingSdk::Count(std::string_view event) const {
    return static_cast<int>(
        std::count_if(m_calls.begin(), m_calls.end(), [&](const RecordedCall& call) { return call.event == event; }));
}

}  // namespace engine::sdk
