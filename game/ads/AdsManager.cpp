#include "game/ads/AdsManager.h"

#include "engine/core/Log.h"
#include "engine/sdk/PublisherSdk.h"

#include <fmt/format.h>

#include <utility>

namespace BrindleAds {
namespace {

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

// A handler that runs `call` only while the object behind `life` exists.
template <typename... Args, typename Call>
std::function<void(Args...)> WhileAlive(const std::shared_ptr<bool>& life, Call call) {
    return [life = std::weak_ptr<bool>(life), call = std::move(call)](Args... args) {
        if (!life.expired()) call(args...);
    };
}

}  // namespace

// ---- RVEvent ----------------------------------------------------------------------------------------------

RVEvent::RVEvent(std::string location, std::function<void(bool)> resultCallBack)
    : m_location(std::move(location)), m_resultCallBack(std::move(resultCallBack)) {}

RVEvent::~RVEvent() {
    Unsubscribe();
}

void RVEvent::RegisterRVStateChange(std::function<void(bool)> stateChangeCallBack) {
    m_stateChangeCallBack = std::move(stateChangeCallBack);
    Unsubscribe();
    m_sdk = &engine::sdk::Current();
    m_stateToken = m_sdk->RewardedVideoAvailabilityChanged.Add(
        WhileAlive<bool>(m_life, [this](bool stateChange) { OnRvStateChange(stateChange); }));
}

void RVEvent::UnRegisterRVStateChange() {
    m_stateChangeCallBack = nullptr;
    Unsubscribe();
}

void RVEvent::Unsubscribe() {
    // Only the SDK still current is known to be alive; any other holds a handler that now calls nothing.
    if (m_sdk && engine::sdk::HasCurrent() && &engine::sdk::Current() == m_sdk)
        m_sdk->RewardedVideoAvailabilityChanged.Remove(m_stateToken);
    m_sdk = nullptr;
    m_stateToken = 0;
}

void RVEvent::ShowRV() {
    // The pending result holds the task, so a caller that lets go of it after asking still hears the outcome
    // (and gets the reward). A task not held by a shared_ptr has only its life to go by.
    engine::sdk::Current().ShowRewardedVideo(
        m_location, [this, keep = weak_from_this().lock(), life = std::weak_ptr<bool>(m_life),
                     location = m_location](bool pSuccess) {
            (void)keep;
            if (life.expired()) {
                engine::Log::Warning("RVEvent: the task for \"{}\" was gone when its result ({}) came", location,
                                     BoolText(pSuccess));
                return;
            }
            OnSetResult(pSuccess);
        });
}

void RVEvent::OnSetResult(bool pSuccess) {
    engine::Log::Error("RV回调{}", BoolText(pSuccess));
    // Called from a copy: the caller may let go of the task inside its callback.
    const std::weak_ptr<bool> life = m_life;
    if (const std::function<void(bool)> callBack = m_resultCallBack) callBack(pSuccess);
    if (life.expired()) return;
    // After a failure the task stays subscribed, so the caller can show again once a video is available.
    if (pSuccess) UnRegisterRVStateChange();
}

void RVEvent::OnRvStateChange(bool stateChange) {
    if (const std::function<void(bool)> callBack = m_stateChangeCallBack) callBack(stateChange);
}

// ---- AdsManager -------------------------------------------------------------------------------------------

void AdsManager::OnSingletonCreated() {
    RegisterBannerEvents();
}

void AdsManager::RegisterBannerEvents() {
    // Never removed: the manager lives for the rest of the run.
    engine::sdk::PublisherSdk& sdk = engine::sdk::Current();
    sdk.BannerStatusChanged.Add(WhileAlive<int>(m_life, [this](int adHeight) { OnBannerStatusChange(adHeight); }));
    sdk.BannerReady.Add(WhileAlive<>(m_life, [this] { OnBannerReady(); }));
    sdk.BannerModalShown.Add(WhileAlive<>(m_life, [this] { OnBannersModalViewShownEvent(); }));
    sdk.BannerModalClosed.Add(WhileAlive<>(m_life, [this] { OnBannersModalViewClosedEvent(); }));
}

void AdsManager::OnBannerStatusChange(int adHeight) {
    engine::Log::Info("OnBannerStatusChange(AD Height) : {}", adHeight);
}

void AdsManager::OnBannerReady() {
    m_bannerIsReady = true;
    engine::Log::Info("OnBannerReady");
}

void AdsManager::OnBannersModalViewShownEvent() {
    engine::Log::Info("OnBannersModalViewShownEvent");
}

void AdsManager::OnBannersModalViewClosedEvent() {
    engine::Log::Info("OnBannersModalViewClosedEvent");
}

void AdsManager::RegisterPromotionEvents() {
    engine::sdk::Current().PromotionReady.Add(
        WhileAlive<bool>(m_life, [this](bool result) { ZelpPromotion_ReadyEvent(result); }));
}

void AdsManager::ZelpPromotion_ReadyEvent(bool /*result*/) {}

void AdsManager::ShowInterstitials(const std::string& location, std::function<void()> callback,
                                   std::function<bool()> conditions) {
    // The precondition comes first: when it says no, the SDK is not even asked whether an advert is ready.
    if ((!conditions || conditions()) && engine::sdk::Current().IsInterstitialReady()) {
        engine::Log::Info("<color=#00ff00>{}</color>", "ZelpInterstitials.Show");
        const bool shown = engine::sdk::Current().ShowInterstitial(location, std::move(callback));
        engine::Log::Info("<color=#00ff00>{}</color>", fmt::format("ZelpInterstitials.Show-end;{}", BoolText(shown)));
        return;
    }
    // No advert: the caller's flow goes on at once.
    if (callback) callback();
}

std::shared_ptr<RVEvent> AdsManager::SubmitShowRVTask(const std::string& location,
                                                      std::function<void(bool)> OnRvCallBack,
                                                      std::function<void(bool)> OnRvStateChange) {
    auto task = std::make_shared<RVEvent>(location, std::move(OnRvCallBack));
    task->RegisterRVStateChange(std::move(OnRvStateChange));
    return task;
}

bool AdsManager::ShowBanner() {
    return engine::sdk::Current().ShowBanner();
}

bool AdsManager::HideBanner() {
    return engine::sdk::Current().HideBanner();
}

int AdsManager::GetBannerHeight() const {
    return engine::sdk::Current().BannerHeight();
}

}  // namespace BrindleAds
