#pragma once
// A component that plays audio clips: one main clip (Play, loop) and any number of overlapping one-shots.
//
// Playback advances with the frame (AudioSystem), so headless runs and tests are deterministic: a clip that is
// not looping stops playing once its length has passed. Disabling the source, or deactivating its object, stops
// it; enabling it again plays the clip when playOnAwake is set. Copies (Instantiate) take the settings, not the
// playback.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool mute = false;
    float volume = 1.0f;                                           // 0..1
    std::shared_ptr<const AudioMixerGroup> outputAudioMixerGroup;  // none: straight to the output
    bool playOnAwake = true;

    // Plays `clip` from the start, replacing the main clip's playback; one-shots go on. On a paused source it
    // resumes instead, like UnPause. Without a clip nothing happens.
    void Play();
    // Plays `oneShot` once beside whatever else plays on this source, at volume x volumeScale. It ignores
    // `loop` and is stopped by Stop. A null clip plays nothing.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
    // Holds every sound of the source where it is; IsPlaying() reads false until UnPause or Play.
    void Pause();
    void UnPause();
    // Ends every sound of the source; the main clip's time goes back to 0.
    void Stop();

    [[nodiscard]] bool IsPlaying() const;
    [[nodiscard]] bool IsPaused() const { return m_playback.paused; }
    // Seconds into the main clip.
    [[nodiscard]] float Time() const { return static_cast<float>(m_playback.main.seconds); }
    void SetTime(float seconds);

    void OnEnable() final;
    void OnDisable() final;

    // One sound being played, as the system mixes it.
    struct Voice {
        uint64_t id = 0;  // new for every start, so the device thread knows a restart from a continuation
        std::shared_ptr<const AudioClip> clip;
        double seconds = 0.0;
        double from = 0.0;  // where this id began: the start, a SetTime or an UnPause
        float volumeScale = 1.0f;
        bool active = false;
    };
    // Moves playback on by `seconds`; called by the AudioSystem once per frame. Sounds that reach their end on
    // the way are added to `ended` (as they were), so the output can play out what it has not played yet.
    void Advance(double seconds, std::vector<Voice>& ended);
    [[nodiscard]] const Voice& MainVoice() const { return m_playback.main; }
    [[nodiscard]] const std::vector<Voice>& OneShots() const { return m_playback.oneShots; }
    // Linear gain of the source now: volume, mute and its mixer group.
    [[nodiscard]] float Gain() const;

private:
    struct Playback {
        Voice main;
        std::vector<Voice> oneShots;
        bool paused = false;
        Playback() = default;
        // A copied source starts silent.
        Playback(const Playback&) {}
        Playback& operator=(const Playback&) = delete;
    };
    static uint64_t NextVoiceId();
    Playback m_playback;
};

}  // namespace engine
