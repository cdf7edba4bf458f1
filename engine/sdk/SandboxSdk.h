#pragma once
// The local publisher SDK: every call is written as one JSON line to `analytics.jsonl` (appended,
// flushed per line) and adverts are simulated with settable readiness, outcome and banner height.
//
//   {"event":"progression_completed","mission":3,"params":{"missionID":3},"t":12.042}
//
// Events: setup, progression_started, progression_completed (these two carry "mission"),
// banner_show, banner_hide, interstitial_show, interstitial_over, rewarded_show, rewarded_result.
// "params" holds the call's parameters (the placement and outcome for adverts); "t" is seconds
// since the SDK was created. Results and events come from Tick(), after `adSeconds` of ticks for
// an advert, on the next Tick() for everything else.
#include "engine/sdk/PendingCalls.h"
#include "engine/sdk/PublisherSdk.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace engine::sdk {

struct SandboxSettings {
    bool interstitialReady = true;
    bool rewardedAvailable = true;
    bool rewardedEarned = true;  // a shown video is watched to its reward
    bool promotionReady = false;
    int bannerHeight = 150;  // pixels
    float adSeconds = 0.0f;  // how long an advert runs; 0: it ends on the next Tick()
};

class SandboxSdk final : public PublisherSdk {
public:
    static constexpr std::string_view kFileName = "analytics.jsonl";

    // Writes to `folder`/analytics.jsonl (the folder is created when missing). A file that cannot
    // be opened is one error line; the SDK then works without writing.
    explicit SandboxSdk(const std::filesystem::path& folder, SandboxSettings settings = {});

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
    void Tick(float dt) override;

    // The simulation, changeable while running. After set-up a change of rewarded availability or
    // promotion readiness raises its event on the next Tick(); a new banner height while the banner
    // is shown raises BannerStatusChanged. A negative height is refused with an error line.
    void SetInterstitialReady(bool ready);
    void SetRewardedAvailable(bool available);
    void SetRewardedEarned(bool earned);
    void SetPromotionReady(bool ready);
    void SetBannerHeight(int height);
    // The player taps the banner: modal shown on the next Tick(), closed on the one after.
    void SimulateBannerTap();

    // Called with every line as it is written, less its "t" (replays compare what a run sent, not when).
    void SetLineObserver(std::function<void(const std::string&)> observer) { m_observer = std::move(observer); }

    [[nodiscard]] bool IsSetUp() const { return m_setUp; }
    [[nodiscard]] const SandboxSettings& Settings() const { return m_settings; }
    [[nodiscard]] const std::filesystem::path& FilePath() const { return m_file; }

private:
    void WriteLine(const std::string& line);
    [[nodiscard]] double Seconds() const;

    std::filesystem::path m_file;
    std::ofstream m_out;
    bool m_writeFailed = false;
    std::chrono::steady_clock::time_point m_start;
    SandboxSettings m_settings;
    PendingCalls m_pending;
    bool m_setUp = false;
    bool m_bannerShown = false;
    std::function<void(const std::string&)> m_observer;
};

}  // namespace engine::sdk
