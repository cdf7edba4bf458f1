#include "game/audio/ScreenSound.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/audio/SoundManagerPlayer.h"

void PlayEffect(const std::string& clip, std::string_view who) {
    if (clip.empty()) return;
    if (!engine::Resources::Load<engine::AudioClip>(clip)) {
        engine::Log::Warning("{}: no sound '{}'", who, clip);
        return;
    }
    // During shutdown the manager is gone for good and the sound stays silent.
    if (SoundManagerPlayer* player = SoundManagerPlayer::Instance()) player->PlaySound(clip, SoundType::SFX);
}

void ScreenSound::OnEnable() {
    PlayEffect(clip, "ScreenSound on '" + Owner().Name() + "'");
}
