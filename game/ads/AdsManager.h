#pragma once
// The game's thin layer over the publisher's adverts: banners, interstitials behind an optional precondition,
// rewarded video through a small task object, and a cross-promotion hook that is still empty. Made on the first
// read of Instance(); nothing in the game's flow asks for an advert yet.
//
//   BrindleAds::AdsManager::ShowInterstitials("level_end", [] { NextLevel(); }, [] { return day > 1; });
//   task = BrindleAds::AdsManager::Instance()->SubmitShowRVTask("double_cash", OnReward, OnAvailable);
//   ... OnAvailable(true) ... task->ShowRV();
//
// Everything runs on the main thread; the SDK's results and events arrive from its tick in the frame.
#include "core/Singleton.h"
#include "engine/core/Event.h"

#include <functional>
#include <memory>
#include <string>

namespace engine::sdk {
class PublisherSdk;
}

namespace BrindleAds {

// One rewarded video a caller wants to show: where it is shown, what the caller is told when it ends, and while
// the task is registered, the SDK's availability changes passed on to the caller.
class RVEvent : public std::enable_shared_from_this<RVEvent> {
public:
    // The placement name handed to the SDK when the video is shown.
    std::string m_location;

    RVEvent(std::string location, std::function<void(bool)> resultCallBack);
    // A task let go of hears nothing more: its availability handler leaves the SDK with it.
    ~RVEvent();
    RVEvent(const RVEvent&) = delete;
    RVEvent& operator=(const RVEvent&) = delete;

    // Passes the SDK's rewarded-video availability to `stateChangeCallBack` until a video is earned or
    // UnRegisterRVStateChange. Registering again replaces the callback; the task stays subscribed once.
    void RegisterRVStateChange(std::function<void(bool)> stateChangeCallBack);
    void UnRegisterRVStateChange();
    // Asks the SDK for a video at m_location; the result comes later, from the SDK's tick.
    void ShowRV();

private:
    void OnSetResult(bool pSuccess);
    void OnRvStateChange(bool stateChange);
    void Unsubscribe();

    std::function<void(bool)> m_resultCallBack;       // true: watched to its reward
    std::function<void(bool)> m_stateChangeCallBack;  // true: a video can be shown
    // The SDK the availability handler was added to, and its token there.
    engine::sdk::PublisherSdk* m_sdk = nullptr;
    engine::EventToken m_stateToken = 0;
    // Expires with the task, so a handler or result the SDK still holds calls nothing.
    std::shared_ptr<bool> m_life = std::make_shared<bool>(true);
};

class AdsManager : public core::GeneralDefaultSingleton<AdsManager>, public core::ISingletonCreateHandler {
public:
    // Subscribes to the banner events, once, for the rest of the run.
    void OnSingletonCreated() override;

    // Shows an interstitial when `conditions` (if given) says yes and one is ready; the SDK then calls
    // `callback` when it is over. Otherwise `callback` (if given) runs at once and nothing is shown.
    static void ShowInterstitials(const std::string& location, std::function<void()> callback = {},
                                  std::function<bool()> conditions = {});

    // A rewarded-video task for `location`, already passing availability changes to OnRvStateChange. Nothing
    // is shown until the caller calls ShowRV() on it; the caller holds the task as long as it wants to hear.
    [[nodiscard]] std::shared_ptr<RVEvent> SubmitShowRVTask(const std::string& location,
                                                            std::function<void(bool)> OnRvCallBack,
                                                            std::function<void(bool)> OnRvStateChange);

    // The SDK's banner requests, their answers passed back.
    bool ShowBanner();
    bool HideBanner();
    [[nodiscard]] int GetBannerHeight() const;
    // False until the SDK first says banners are ready, then true for the rest of the run.
    [[nodiscard]] bool BannerIsReady() const { return m_bannerIsReady; }

    // Cross-promotion is not part of this game yet.
    void ShowPromotion() {}

private:
    void RegisterBannerEvents();
    void OnBannerStatusChange(int adHeight);
    void OnBannerReady();
    void OnBannersModalViewShownEvent();
    void OnBannersModalViewClosedEvent();
    // Kept for when cross-promotion comes; nothing calls it.
    void RegisterPromotionEvents();
    void ZelpPromotion_ReadyEvent(bool result);

    bool m_bannerIsReady = false;
    // Expires with the manager (a test's fresh start), so the SDK's handlers then call nothing.
    std::shared_ptr<bool> m_life = std::make_shared<bool>(true);
};

}  // namespace BrindleAds
