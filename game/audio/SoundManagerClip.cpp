/*
 * Passes each record's commands on to its audio source, skipping a source that is gone. Since
 * records can share a source, pausing or muting one acts on the others too.
 */
#include "game/audio/SoundManagerClip.h"

#include "engine/resources/Resources.h"

void SoundManagerClip::LoadSoundClip() {
    if (engine::AudioSource* source = _audiSource.get())
        source->clip = _audioClipPath.empty() ? nullptr : engine::Resources::Load<engine::AudioClip>(_audioClipPath);
}

void SoundManagerClip::PauseClip() {
    // The flag is set even without a source.
    _isPaused = true;
    if (engine::AudioSource* source = _audiSource.get()) source->Pause();
}

void SoundManagerClip::UnPauseClip() {
    _isPaused = false;
    if (engine::AudioSource* source = _audiSource.get()) source->Play();
}

void SoundManagerClip::MuteClip() {
    if (engine::AudioSource* source = _audiSource.get()) source->mute = true;
}

void SoundManagerClip::UnmuteClip() {
    if (engine::AudioSource* source = _audiSource.get()) source->mute = false;
}
