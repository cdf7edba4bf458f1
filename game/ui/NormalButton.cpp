/*
 * Adds a press animation to the engine's button: down scales it by scaleValue, up or exit returns
 * it to full size. While allowClick is false these events reach neither the animation nor the base
 * button.
 */
#include "game/ui/NormalButton.h"

#include "engine/tween/Tweens.h"

namespace {
constexpr float kPressTime = 0.1f;
}

void NormalButton::OnPointerDown(engine::PointerEventData& data) {
    if (!allowClick) return;
    engine::Button::OnPointerDown(data);
    // A tween still running would pull at the same scale as the new one.
    engine::Tweens::KillTweensOf(Owner());
    engine::Tweens::Scale(GetNode(), glm::vec3(1.0f) * scaleValue, kPressTime);
}

void NormalButton::OnPointerUp(engine::PointerEventData& data) {
    if (!allowClick) return;
    Settle();
    engine::Button::OnPointerUp(data);
}

void NormalButton::OnPointerExit(engine::PointerEventData& data) {
    if (!allowClick) return;
    Settle();
    engine::Button::OnPointerExit(data);
}

void NormalButton::HideBtn(float pScareTime) {
    engine::Tweens::Scale(GetNode(), glm::vec3(0.0f), pScareTime);
}

void NormalButton::Settle() {
    engine::Tweens::KillTweensOf(Owner());
    engine::Tweens::Scale(GetNode(), glm::vec3(1.0f), kPressTime);
}
