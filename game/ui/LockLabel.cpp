/*
 * Builds the day labels and gives the feedback shared by locked moves and locked items. The
 * functions keep no state; callers pass in the day, the lock node or the entry.
 */
#include "game/ui/LockLabel.h"

#include "engine/core/Ref.h"
#include "engine/tween/Tweens.h"
#include "game/localization/LocalizationMgr.h"
#include "game/ui/CommonSoundButton.h"

#include <cmath>
#include <numbers>

namespace {

constexpr const char* kDayKey = "day_label";
constexpr const char* kDayFallback = "Day {0}";
constexpr std::string_view kNumber = "{0}";
constexpr float kShakeTime = 0.35f;
constexpr float kShakeDegrees = 14.0f;
constexpr float kShakeSwings = 3.0f;

}  // namespace

std::string DayLabel(int day) {
    std::string text = kDayFallback;
    if (LocalizationMgr* texts = LocalizationMgr::Instance()) {
        std::string localized = texts->GetLocalization(kDayKey);
        // A table without the key (or with a text that has no place for the number) keeps the plain label.
        if (localized != kDayKey && localized.find(kNumber) != std::string::npos) text = std::move(localized);
    }
    // The search cannot fail: the fallback contains {0}, and a localized text is taken only if it
    // does too.
    text.replace(text.find(kNumber), kNumber.size(), std::to_string(day));
    return text;
}

std::string LockLabel(int unlockDay) {
    // Matches the entries' lock test, which still holds on the unlock day itself: unlockDay 2
    // reads "Day 3".
    return DayLabel(unlockDay + 1);
}

void ShakeLock(engine::Node& lock) {
    engine::Ref<engine::Node> node(&lock);
    engine::Tweens::Value(0.0f, 1.0f, kShakeTime, [node](float t) {
        // The lock may be destroyed while the tween is still running.
        if (!node) return;
        // Three full swings that fade out: at t = 1/12 the sine is 1 and the angle about 12.8
        // degrees; at t = 1 the factor is 0, so the lock ends upright.
        const float swing = std::sin(t * kShakeSwings * 2.0f * std::numbers::pi_v<float>) * (1.0f - t);
        node->SetLocalEulerAngles({0.0f, 0.0f, kShakeDegrees * swing});
    });
}

void SilenceTapWhileLocked(engine::Component& entry, bool locked) {
    if (auto* sound = entry.GetComponent<CommonSoundButton>()) sound->SetEnabled(!locked);
}
