/*
 * Keeps the one process-wide choice of SDK and hands it out through Current(). With none set, a
 * built-in SDK refuses adverts and drops progression events, yet still answers advert callbacks
 * from its own queue on the next tick. Current() also fetches the engine's SdkSystem, so that
 * queue, like a real SDK's, gets ticked.
 */
#include "engine/sdk/PublisherSdk.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/sdk/PendingCalls.h"
#include "engine/sdk/SdkSystem.h"

namespace engine::sdk {
namespace {

// Stands in when the app set no SDK: the game runs on, without adverts and without analytics.
class OfflineSdk final : public PublisherSdk {
public:
    void Setup() override {}
    void ProgressionStarted(int, const Params&) override {}
    void ProgressionCompleted(int, const Params&) override {}
    bool ShowBanner() override { return false; }
    bool HideBanner() override { return false; }
    [[nodiscard]] int BannerHeight() const override { return 0; }
    [[nodiscard]] bool IsInterstitialReady() const override { return false; }
    bool ShowInterstitial(const std::string&, std::function<void()> onOver) override {
        // Queued even though nothing is shown: a game that pauses for the advert waits for this
        // call to resume. An empty callback is not queued.
        if (onOver) m_pending.Add(0.0f, std::move(onOver));
        return false;
    }
    [[nodiscard]] bool IsRewardedVideoAvailable() const override { return false; }
    bool ShowRewardedVideo(const std::string&, std::function<void(bool)> onResult) override {
        if (onResult) m_pending.Add(0.0f, [onResult = std::move(onResult)] { onResult(false); });
        return false;
    }
    void Tick(float dt) override { m_pending.Advance(dt); }

private:
    PendingCalls m_pending;
};

struct CurrentState {
    OfflineSdk offline;
    PublisherSdk* current = nullptr;
    bool warned = false;
};

CurrentState& TheSdk() {
    // Built on first use, so a caller running during static initialisation finds it ready.
    static CurrentState state;
    return state;
}

}  // namespace

PublisherSdk& Current() {
    // Whoever talks to the SDK gets its results within the frame: the running engine ticks it.
    if (Engine::HasCurrent()) (void)Engine::Current().GetSubsystem<SdkSystem>();
    CurrentState& state = TheSdk();
    if (state.current) return *state.current;
    // Never reset, so setting an SDK and taking it away again brings no second warning.
    if (!state.warned) {
        state.warned = true;
        Log::Warning("sdk: no publisher SDK is set; adverts and analytics are off");
    }
    return state.offline;
}

void SetCurrent(PublisherSdk* sdk) {
    TheSdk().current = sdk;
}

bool HasCurrent() {
    return TheSdk().current != nullptr;
}

// The old pointer, possibly null, is read before it is replaced. Nested scopes must end in reverse
// order, or a stale SDK is put back.
ScopedCurrent::ScopedCurrent(PublisherSdk& sdk) : m_previous(TheSdk().current) {
    SetCurrent(&sdk);
}

ScopedCurrent::~ScopedCurrent() {
    SetCurrent(m_previous);
}

}  // namespace engine::sdk
