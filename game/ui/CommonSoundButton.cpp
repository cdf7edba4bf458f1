/*
 * Routes pointer callbacks through two overridable hooks, and m_soundPlayType decides which of
 * them plays the sound, so one tap is not heard twice.
 */
#include "game/ui/CommonSoundButton.h"

#include "game/audio/SoundManagerPlayer.h"

void CommonSoundButton::OnPointerDown(engine::PointerEventData&) {
    OnButtonPress(true);
}

void CommonSoundButton::OnPointerUp(engine::PointerEventData&) {
    OnButtonPress(false);
}

void CommonSoundButton::OnPointerClick(engine::PointerEventData&) {
    OnClick();
}

void CommonSoundButton::OnButtonPress(bool press) {
    // Releases arrive here too, with press false, and stay silent.
    if (m_soundPlayType == AudioPlayType::PressDown && press) PlayTapSound();
}

void CommonSoundButton::OnClick() {
    if (m_soundPlayType == AudioPlayType::Click) PlayTapSound();
}

void CommonSoundButton::OnButtonClick() {
    OnClick();
}

void CommonSoundButton::PlayTapSound() {
    // During shutdown the manager is gone for good and the tap stays silent.
    if (SoundManagerPlayer* player = SoundManagerPlayer::Instance())
        player->PlaySound(m_commonSound, SoundType::SFX, false);
}
