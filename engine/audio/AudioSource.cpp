/*
 * Keeps one source's playback as voices, a main one and a list of one-shots, each with its own
 * position in seconds. Starting, seeking and resuming give a voice a fresh id, which tells the
 * output to take up the new position instead of running on. OnEnable adds the source to the
 * AudioSystem, whose Tick then moves it on through Advance; OnDisable clears the playback and
 * takes it out again.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

namespace engine {

// One counter serves every source and starts at 1, which leaves 0 to a default Voice. It has no
// lock, so calls must stay on one thread.
uint64_t AudioSource::NextVoiceId() {
    static uint64_t next = 0;
    return ++next;
}

void AudioSource::Play() {
    if (m_playback.paused) {
        UnPause();
        return;
    }
    if (!clip) return;
    m_playback.main = Voice{NextVoiceId(), clip, 0.0, 0.0, 1.0f, true};
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!oneShot || oneShot->Frames() == 0) return;
    m_playback.oneShots.push_back(Voice{NextVoiceId(), std::move(oneShot), 0.0, 0.0, volumeScale, true});
}

void AudioSource::Pause() {
    // Pausing a silent source does nothing; otherwise the next Play would only resume and start no
    // sound.
    if (m_playback.main.active || !m_playback.oneShots.empty()) m_playback.paused = true;
}

void AudioSource::UnPause() {
    if (!m_playback.paused) return;
    m_playback.paused = false;
    // The output forgot the held sounds; they come back as new voices from where they were held.
    auto resume = [](Voice& v) {
        v.id = NextVoiceId();
        v.from = v.seconds;
    };
    if (m_playback.main.active) resume(m_playback.main);
    for (Voice& v : m_playback.oneShots) resume(v);
}

void AudioSource::Stop() {
    m_playback.main = Voice{};
    m_playback.oneShots.clear();
    m_playback.paused = false;
}

bool AudioSource::IsPlaying() const {
    return !m_playback.paused && (m_playback.main.active || !m_playback.oneShots.empty());
}

void AudioSource::SetTime(float seconds) {
    Voice& main = m_playback.main;
    // An active voice is clamped to the clip it is playing, which can differ from `clip` once that
    // has been reassigned.
    const std::shared_ptr<const AudioClip> playing = main.active ? main.clip : clip;
    if (!playing) return;
    const double length = playing->Length();
    main.seconds = std::clamp(static_cast<double>(seconds), 0.0, length);
    main.from = main.seconds;
    main.id = NextVoiceId();  // the device jumps to the new time
}

void AudioSource::Advance(double seconds, std::vector<Voice>& ended) {
    if (m_playback.paused || seconds <= 0.0) return;
    Voice& main = m_playback.main;
    if (main.active) {
        const double length = main.clip->Length();
        main.seconds += seconds;
        if (main.seconds >= length) {
            if (loop && length > 0.0) {
                // A 2 s clip at 1.9 s moved on by 0.3 s wraps from 2.2 to 0.2, and its id stays,
                // so the output runs on. Zero length is kept out above because fmod by zero gives
                // NaN.
                main.seconds = std::fmod(main.seconds, length);
            } else {
                ended.push_back(main);
                main = Voice{};
            }
        }
    }
    for (Voice& v : m_playback.oneShots) v.seconds += seconds;
    std::erase_if(m_playback.oneShots, [&](const Voice& v) {
        if (v.seconds < v.clip->Length()) return false;
        ended.push_back(v);
        return true;
    });
}

float AudioSource::Gain() const {
    if (mute) return 0.0f;
    const float group = outputAudioMixerGroup ? outputAudioMixerGroup->Gain() : 1.0f;
    return std::clamp(volume, 0.0f, 1.0f) * group;
}

void AudioSource::OnEnable() {
    Engine::Current().GetSubsystem<AudioSystem>().Add(*this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (!Engine::HasCurrent()) return;
    if (auto* audio = Engine::Current().FindSubsystem<AudioSystem>()) audio->Remove(*this);
}

}  // namespace engine
