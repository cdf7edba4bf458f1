/*
 * Simulates the publisher SDK locally: calls from the game become JSON lines in a file, and
 * adverts are played out from settings. Requests answer at once from the current state, while
 * their callbacks and events go into a queue that Tick() advances. Setup() opens the gate: before
 * it, banners and adverts are refused, though the attempts are still written. The setters change
 * the settings during a run and queue an event where the game must hear of it.
 */
#include "engine/sdk/SandboxSdk.h"

#include "engine/core/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <system_error>

namespace engine::sdk {
namespace {

using Json = nlohmann::ordered_json;

// A float goes out as its shortest decimal form (0.1f as 0.1, not 0.10000000149011612).
Json ToJson(float value) {
    // JSON has no infinity or NaN, so these go out as null.
    if (!std::isfinite(value)) return nullptr;
    return std::stod(fmt::format("{}", value));
}

Json ToJson(const Params& params) {
    Json out = Json::object();
    for (const auto& [key, value] : params) {
        // The last branch takes the string by std::get, which throws on another type; a type added
        // to ParamValue needs its own branch here.
        if (const int* number = std::get_if<int>(&value))
            out[key] = *number;
        else if (const float* real = std::get_if<float>(&value))
            out[key] = ToJson(*real);
        else
            out[key] = std::get<std::string>(value);
    }
    return out;
}

// The ordered JSON type keeps keys as inserted, and WriteLine() relies on "t" being added last.
std::string Line(std::string_view event, std::optional<int> mission, Json params, double seconds) {
    Json line = Json::object();
    line["event"] = event;
    if (mission) line["mission"] = *mission;
    line["params"] = std::move(params);
    // Rounds to milliseconds: 12.04231 becomes 12042.31, then 12042, then 12.042.
    line["t"] = std::round(seconds * 1000.0) / 1000.0;
    // Text from the game that is not valid UTF-8 is replaced, not a reason to lose the line.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

SandboxSdk::SandboxSdk(const std::filesystem::path& folder, SandboxSettings settings)
    : m_file(folder / kFileName), m_start(std::chrono::steady_clock::now()), m_settings(settings) {
    // With an error code the call does not throw; a folder that could not be made shows up as the
    // failed open below.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Appending keeps the lines of earlier runs.
    m_out.open(m_file, std::ios::app | std::ios::binary);
    if (!m_out) {
        m_writeFailed = true;
        Log::Error("sdk: cannot open {}; analytics events are not written", m_file.string());
    }
}

double SandboxSdk::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

// The observer gets {"event":"setup","params":{},"t":0.5} as {"event":"setup","params":{}}. The
// search runs from the end because a game parameter may itself be named "t".
void SandboxSdk::WriteLine(const std::string& line) {
    // "t" is the last key of every line (keys are in order).
    if (m_observer) m_observer(line.substr(0, line.rfind(",\"t\":")) + "}");
    // Tested after the observer, which therefore keeps getting lines when the file cannot be
    // written.
    if (m_writeFailed) return;
    m_out << line << '\n' << std::flush;
    if (!m_out) {
        m_writeFailed = true;  // one error line, not one per event
        Log::Error("sdk: cannot write to {}; analytics events are not written any more", m_file.string());
    }
}

void SandboxSdk::Setup() {
    if (m_setUp) return;
    m_setUp = true;
    WriteLine(Line("setup", std::nullopt, Json::object(), Seconds()));
    // What a real SDK reports once its adverts have loaded.
    m_pending.Add(0.0f, [this] {
        BannerReady.Invoke();
        // Read at delivery, so a change made between Setup() and the tick is already in it.
        RewardedVideoAvailabilityChanged.Invoke(m_settings.rewardedAvailable);
        PromotionReady.Invoke(m_settings.promotionReady);
    });
}

void SandboxSdk::ProgressionStarted(int mission, const Params& params) {
    WriteLine(Line("progression_started", mission, ToJson(params), Seconds()));
}

void SandboxSdk::ProgressionCompleted(int mission, const Params& params) {
    WriteLine(Line("progression_completed", mission, ToJson(params), Seconds()));
}

bool SandboxSdk::ShowBanner() {
    Json params = {{"shown", m_setUp}};
    if (m_setUp) params["height"] = m_settings.bannerHeight;
    WriteLine(Line("banner_show", std::nullopt, std::move(params), Seconds()));
    if (!m_setUp) return false;
    // Showing a shown banner is written and accepted but raises no second event.
    if (!m_bannerShown) {
        m_bannerShown = true;
        // The height is fixed at the call. If it goes from 150 to 200 before the tick, handlers
        // get 150, then 200, since calls due together keep their adding order.
        m_pending.Add(0.0f, [this, height = m_settings.bannerHeight] { BannerStatusChanged.Invoke(height); });
    }
    return true;
}

bool SandboxSdk::HideBanner() {
    WriteLine(Line("banner_hide", std::nullopt, Json{{"hidden", m_setUp}}, Seconds()));
    if (!m_setUp) return false;
    if (m_bannerShown) {
        m_bannerShown = false;
        m_pending.Add(0.0f, [this] { BannerStatusChanged.Invoke(0); });
    }
    return true;
}

// Follows show and hide at once, ahead of the event that reports them.
int SandboxSdk::BannerHeight() const {
    return m_bannerShown ? m_settings.bannerHeight : 0;
}

bool SandboxSdk::IsInterstitialReady() const {
    return m_setUp && m_settings.interstitialReady;
}

bool SandboxSdk::ShowInterstitial(const std::string& placement, std::function<void()> onOver) {
    // Decided once, for the line, the delay and the return value alike. Showing does not use up
    // readiness, so a second advert can start while the first still runs.
    const bool shown = IsInterstitialReady();
    WriteLine(Line("interstitial_show", std::nullopt, Json{{"placement", placement}, {"shown", shown}}, Seconds()));
    // A refused advert still calls back, on the next tick, but writes no "interstitial_over" line.
    m_pending.Add(shown ? m_settings.adSeconds : 0.0f, [this, placement, shown, onOver = std::move(onOver)] {
        if (shown) WriteLine(Line("interstitial_over", std::nullopt, Json{{"placement", placement}}, Seconds()));
        if (onOver) onOver();
    });
    return shown;
}

bool SandboxSdk::IsRewardedVideoAvailable() const {
    return m_setUp && m_settings.rewardedAvailable;
}

bool SandboxSdk::ShowRewardedVideo(const std::string& placement, std::function<void(bool)> onResult) {
    const bool shown = IsRewardedVideoAvailable();
    // Settled when the video starts; SetRewardedEarned() affects later videos, not one already
    // running.
    const bool earned = shown && m_settings.rewardedEarned;
    WriteLine(Line("rewarded_show", std::nullopt, Json{{"placement", placement}, {"shown", shown}}, Seconds()));
    m_pending.Add(shown ? m_settings.adSeconds : 0.0f,
                  [this, placement, shown, earned, onResult = std::move(onResult)] {
                      if (shown)
                          WriteLine(Line("rewarded_result", std::nullopt,
                                         Json{{"placement", placement}, {"earned", earned}}, Seconds()));
                      // Comes after the result line, so anything the handler sends is written
                      // below it.
                      if (onResult) onResult(earned);
                  });
    return shown;
}

void SandboxSdk::Tick(float dt) {
    m_pending.Advance(dt);
}

// Raises no event; the game sees the change when it next asks or shows.
void SandboxSdk::SetInterstitialReady(bool ready) {
    m_settings.interstitialReady = ready;
}

void SandboxSdk::SetRewardedAvailable(bool available) {
    if (m_settings.rewardedAvailable == available) return;
    m_settings.rewardedAvailable = available;
    // Before set-up the value is just stored, and the event queued by Setup() reports it.
    if (m_setUp) m_pending.Add(0.0f, [this, available] { RewardedVideoAvailabilityChanged.Invoke(available); });
}

void SandboxSdk::SetRewardedEarned(bool earned) {
    m_settings.rewardedEarned = earned;
}

void SandboxSdk::SetPromotionReady(bool ready) {
    if (m_settings.promotionReady == ready) return;
    m_settings.promotionReady = ready;
    if (m_setUp) m_pending.Add(0.0f, [this, ready] { PromotionReady.Invoke(ready); });
}

void SandboxSdk::SetBannerHeight(int height) {
    // Zero is accepted.
    if (height < 0) {
        Log::Error("sdk: refused the banner height {}", height);
        return;
    }
    if (m_settings.bannerHeight == height) return;
    m_settings.bannerHeight = height;
    // While hidden, the height is kept for the next ShowBanner().
    if (m_bannerShown) m_pending.Add(0.0f, [this, height] { BannerStatusChanged.Invoke(height); });
}

void SandboxSdk::SimulateBannerTap() {
    if (!m_bannerShown) return;
    m_pending.Add(0.0f, [this] {
        BannerModalShown.Invoke();
        // Queued from inside the running call, so it waits for a later tick; queued beside the
        // first, both would arrive in the same one. Hiding the banner meanwhile cancels neither.
        m_pending.Add(0.0f, [this] { BannerModalClosed.Invoke(); });
    });
}

}  // namespace engine::sdk
