/*
 * Copies money and unlock progress from GameData into the HUD widgets and slides the two panels.
 * InitNormalUIView, UpdateMoneyNum and UpdateSlider write the stored values at once. AddMoney and
 * AddSliderValue start a one-second count from the stored value, then change the record, so the
 * display catches up with data that is already new. Widget references are tested before use, so an
 * unset one only loses its own part.
 */
#include "game/ui/NormalUiView.h"

#include "engine/media/Sprite.h"
#include "engine/resources/Resources.h"
#include "engine/tween/Tweens.h"
#include "game/flow/GameData.h"
#include "game/tables/ItemUnlockGLD.h"

#include <cmath>
#include <limits>
#include <string_view>

namespace {

constexpr float kSlideTime = 0.3f;
constexpr float kCountTime = 1.0f;

constexpr float kMoneyShownX = -160.0f;
constexpr float kMoneyHiddenX = 200.0f;
constexpr float kSliderShownX = 55.0f;
constexpr float kSliderHiddenX = -200.0f;

// Truncated toward zero; values past an int's range (never shown in play) read as its limits.
int TruncateToInt(float value) {
    // NaN compares false with both limits and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // As a float, the largest int rounds up to 2147483648, so >= already stops the first value
    // that would not fit.
    if (value >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// A move's entry "Pose 7" names its icon "7"; an outfit or shoes name is its own icon.
std::string IconPathOf(std::string item) {
    // Erasing leaves " 7" from "Pose 7"; the trim below drops the space.
    for (auto at = item.find("Pose"); at != std::string::npos; at = item.find("Pose")) item.erase(at, 4);
    constexpr std::string_view space = " \t\r\n\f\v";
    const auto first = item.find_first_not_of(space);
    // A blank name has no first character to cut from and gives an empty path.
    if (first == std::string::npos) return {};
    return item.substr(first, item.find_last_not_of(space) - first + 1);
}

}  // namespace

std::string NormalUiView::PercentText(float progress) {
    // Not clamped: 0.5 reads "50%" and 1.25 reads "125%".
    const float percent = progress * 100.0f;
    return std::to_string(TruncateToInt(percent)) + "%";
}

void NormalUiView::InitNormalUIView() {
    UpdateSlider();
    UpdateMoneyNum();
}

void NormalUiView::UpdateMoneyNum() {
    if (MoneyNum) MoneyNum->text = std::to_string(GameData::GetInstance().Money);
}

void NormalUiView::UpdateSlider() {
    const float progress = GameData::GetInstance().CurUnlockValue;
    if (BarImage) BarImage->fillAmount = progress;
    if (NumText) NumText->text = PercentText(progress);
}

void NormalUiView::ShowMoney() {
    if (MoneyTrans) engine::Tweens::MoveLocalX(*MoneyTrans, kMoneyShownX, kSlideTime);
}

void NormalUiView::HideMoney() {
    if (MoneyTrans) engine::Tweens::MoveLocalX(*MoneyTrans, kMoneyHiddenX, kSlideTime);
}

void NormalUiView::ShowSlider() {
    const int day = GameData::GetInstance().Day;
    // The first day has nothing to unlock yet: the slider stays where it is.
    if (day == 1) return;
    const std::optional<std::string> item = ItemUnlockGLD::GetInstance().GetIconStringFromDay(day);
    // With no item for this day, both the icon and the panel stay as they are.
    if (!item) return;
    if (DanceIcon) DanceIcon->sprite = engine::Resources::Load<engine::Sprite>(IconPathOf(*item));
    if (SliderTrans) engine::Tweens::MoveLocalX(*SliderTrans, kSliderShownX, kSlideTime);
}

void NormalUiView::HideSlider() {
    if (SliderTrans) engine::Tweens::MoveLocalX(*SliderTrans, kSliderHiddenX, kSlideTime);
}

void NormalUiView::AddMoney(int value) {
    GameData& data = GameData::GetInstance();
    // Read before the record changes: with 500 stored, adding 200 counts from 500 to 700.
    const int stored = data.Money;
    // The callback holds the label's reference, not the view, and tests it at each step.
    engine::Ref<engine::Text> counter = MoneyNum;
    engine::Tweens::Value(static_cast<float>(stored), static_cast<float>(stored + value), kCountTime,
                          [counter](float shown) {
                              if (counter) counter->text = std::to_string(TruncateToInt(shown));
                          });
    data.AddMoney(value);
}

void NormalUiView::AddSliderValue(float value) {
    GameData& data = GameData::GetInstance();
    // On a day without an item the value is dropped: neither the bar nor the record moves.
    if (!ItemUnlockGLD::GetInstance().GetIconStringFromDay(data.Day)) return;
    const float progress = data.CurUnlockValue;
    engine::Ref<engine::Image> bar = BarImage;
    engine::Ref<engine::Text> percent = NumText;
    // One tween drives both widgets, so the bar and its percentage agree at each step.
    engine::Tweens::Value(progress, progress + value, kCountTime, [bar, percent](float shown) {
        if (bar) bar->fillAmount = shown;
        if (percent) percent->text = PercentText(shown);
    });
    data.AddCurUnlockValue(value);
}
