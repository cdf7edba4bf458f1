/*
 * Switches the music layer to this component's loop on enable, doing nothing for an empty path.
 */
#include "game/audio/ScreenMusic.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/audio/SoundManagerPlayer.h"

void ScreenMusic::OnEnable() {
    if (clip.empty()) return;
    SoundManagerPlayer* player = SoundManagerPlayer::Instance();
    if (!player || player->IsPlaying(clip, SoundType::BGM)) return;
    // Stopping comes before the lookup, so a path that finds no music leaves the layer silent.
    player->StopAllSoundsOnLayer(SoundType::BGM);
    if (!engine::Resources::Load<engine::AudioClip>(clip)) {
        engine::Log::Warning("ScreenMusic on '{}': no music '{}'", Owner().Name(), clip);
        return;
    }
    player->PlaySound(clip, SoundType::BGM, true);
}
