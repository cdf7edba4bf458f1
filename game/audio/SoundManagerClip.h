#pragma once
// One tracked sound of the sound manager: a clip path bound to the audio source that plays it. Several records
// may share one source (overlapping one-shots of the same clip); a paused record is held and never reused.
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

#include <string>

class SoundManagerClip {
public:
    // The clip it plays or last played; empty for a record that never played.
    std::string _audioClipPath;
    engine::Ref<engine::AudioSource> _audiSource;
    bool _isPaused = false;

    // Gives the source the clip at _audioClipPath (none when the path finds no clip).
    void LoadSoundClip();
    void PauseClip();
    void UnPauseClip();
    void MuteClip();
    void UnmuteClip();
};
