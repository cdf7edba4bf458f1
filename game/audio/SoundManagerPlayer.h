#pragma once
// Plays sounds and music by resource path, on one layer per SoundType, each routed through its group of the
// "AudioMixer". Every sound gets a SoundManagerClip record; records and their audio sources stay with their
// layer and are handed out again once free, so a layer keeps only as many sources as it ever played at once.
//
//     SoundManagerPlayer::Instance()->PlaySound("sounds/tap", SoundType::SFX);
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "game/audio/MonoSingleton.h"
#include "game/audio/SoundManagerClip.h"
#include "game/audio/SoundType.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class SoundManagerPlayer : public MonoSingleton<SoundManagerPlayer> {
public:
    SoundManagerPlayer() = default;
    // Its records own their playback; a copy of the manager would share its sources.
    SoundManagerPlayer(const SoundManagerPlayer&) = delete;
    SoundManagerPlayer& operator=(const SoundManagerPlayer&) = delete;

    void OnCreate() override;

    // Plays the clip on the layer: looping from the start, or as a one-shot beside what the source plays
    // already. The record stays valid for the manager's life; the caller may pause, resume or mute it.
    SoundManagerClip* PlaySound(const std::string& clipName, SoundType layer, bool isLooping = false);
    void StopAllSoundsOnLayer(SoundType layer);
    [[nodiscard]] bool IsPlaying(const std::string& clipName, SoundType layer) const;
    void StopSFX(const std::string& clipName);
    void StopLoopSFX();
    // Seconds of the clip of the layer's last record with this path; 0 when there is none.
    [[nodiscard]] float GetClipLength(const std::string& clipName, SoundType layer) const;
    // Sets the layer's exposed mixer parameter ("BGM_Volume", "SFX_Volume") to pVolume, in the mixer's unit (dB).
    void SetLayerVolume(SoundType layer, float pVolume);
    [[nodiscard]] std::shared_ptr<const engine::AudioMixerGroup> GetAudioGroup(SoundType layer) const;

private:
    using Layer = std::vector<std::unique_ptr<SoundManagerClip>>;

    SoundManagerClip* FindFreeAudioSource(SoundType layer, const std::string& clipName);
    [[nodiscard]] const Layer& LayerOf(SoundType layer) const;

    std::map<SoundType, Layer> _layers;
    std::shared_ptr<const engine::AudioMixer> masterMixer;
};
