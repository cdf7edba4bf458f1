#pragma once
// The publisher's advertising and analytics SDK as the game sees it: set-up, progression events,
// banners, interstitials, rewarded video and cross-promotion readiness.
//
// Asynchronous like the real thing: results and events never arrive inside the call that asks for
// them, but from Tick(), which the engine calls once per frame on the main thread, in FramePhase::Sdk
// (engine/sdk/SdkSystem.h): later in the same Engine::Step for anything that is due at once.
//
//   engine::sdk::Current().ProgressionStarted(missionID, {});
//   engine::sdk::Current().ProgressionCompleted(missionID, {{"missionID", missionID}});
//   engine::EventToken token = engine::sdk::Current().BannerStatusChanged.Add([](int height) { ... });
//
// Implementations: SandboxSdk (the local one: a JSON-lines analytics file, simulated adverts) and
// RecordingSdk (the test double).
#include "engine/core/Event.h"
#include "engine/sdk/Params.h"

#include <functional>
#include <string>

namespace engine::sdk {

class PublisherSdk {
public:
    virtual ~PublisherSdk() = default;

    // Starts the SDK; adverts are available only after it. A second call does nothing.
    virtual void Setup() = 0;

    // A mission (one level) started or completed; `params` may be empty.
    virtual void ProgressionStarted(int mission, const Params& params) = 0;
    virtual void ProgressionCompleted(int mission, const Params& params) = 0;

    // Banners. Show and hide answer whether the request was taken; the banner's status event then
    // reports its height (0 once hidden). BannerHeight() is the height in pixels while shown, else 0.
    virtual bool ShowBanner() = 0;
    virtual bool HideBanner() = 0;
    [[nodiscard]] virtual int BannerHeight() const = 0;

    // Interstitials. Show answers whether an advert is shown; `onOver` is called exactly once,
    // later, when it is over or at once on the next tick when none could be shown.
    [[nodiscard]] virtual bool IsInterstitialReady() const = 0;
    virtual bool ShowInterstitial(const std::string& placement, std::function<void()> onOver) = 0;

    // Rewarded video. Show answers whether a video starts; `onResult` is called exactly once,
    // later: true when the reward was earned, false when the video was skipped, failed or none
    // was available.
    [[nodiscard]] virtual bool IsRewardedVideoAvailable() const = 0;
    virtual bool ShowRewardedVideo(const std::string& placement, std::function<void(bool)> onResult) = 0;

    // Delivers what is due: advert results and events. Called once per frame with the frame time, by the
    // engine's SdkSystem.
    virtual void Tick(float dt) = 0;

    // Events, raised from Tick() on the main thread.
    Event<int> BannerStatusChanged;                // banner height in pixels, 0 when hidden
    Event<> BannerReady;                           // banners can be shown
    Event<> BannerModalShown;                      // the player opened the banner's page
    Event<> BannerModalClosed;                     // ... and came back
    Event<bool> RewardedVideoAvailabilityChanged;  // true when a video can be shown
    Event<bool> PromotionReady;                    // cross-promotion readiness
};

// The SDK the game talks to. Until one is set this is a built-in SDK without adverts and without
// analytics (nothing is ready, results are false, one warning line on first use). While an Engine exists,
// the first call makes it tick the SDK every frame.
PublisherSdk& Current();
// Makes `sdk` the current one; not owned, the caller keeps it alive until it sets another or
// nullptr (back to the built-in one).
void SetCurrent(PublisherSdk* sdk);
[[nodiscard]] bool HasCurrent();

// Sets an SDK for one scope and puts the previous one back (tests).
class ScopedCurrent {
public:
    explicit ScopedCurrent(PublisherSdk& sdk);
    ~ScopedCurrent();
    ScopedCurrent(const ScopedCurrent&) = delete;
    ScopedCurrent& operator=(const ScopedCurrent&) = delete;

private:
    PublisherSdk* m_previous;
};

}  // namespace engine::sdk
