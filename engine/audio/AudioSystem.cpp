/*
 * Turns the enabled sources into one flat list of voice snapshots per frame and hands it to the
 * backend. Tick drops dead sources, ages the ended sounds, advances each active source and
 * publishes. A voice that ends leaves its source in Advance and lives on in m_ending for a while.
 * Snapshot and RenderMix build their list on demand through the same AddVoices, but move no time
 * and leave the ended sounds out.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The null backend comes first and each setter below leaves a backend in place, so m_backend is
// never null and Tick can publish unchecked.
AudioSystem::AudioSystem(Engine& engine) : m_backend(std::make_unique<NullAudioBackend>()) {
    engine.Schedule(FramePhase::Render, this);
}

bool AudioSystem::UseDeviceBackend() {
    std::string error;
    auto device = OpenDeviceAudioBackend(error);
    if (!device) {
        Log::Info("Audio: no output device ({}); playing silently", error);
        return false;
    }
    m_backend = std::move(device);
    return true;
}

void AudioSystem::UseNullBackend() {
    m_backend = std::make_unique<NullAudioBackend>();
}

void AudioSystem::Add(AudioSource& source) {
    // A source listed twice would be advanced twice a frame and heard double.
    if (std::none_of(m_sources.begin(), m_sources.end(), [&](const Ref<AudioSource>& s) { return s.raw() == &source; }))
        m_sources.emplace_back(&source);
}

void AudioSystem::Remove(AudioSource& source) {
    std::erase_if(m_sources, [&](const Ref<AudioSource>& s) { return s.raw() == &source || !s.alive(); });
}

namespace {

// Rounds down to a whole sample frame: at a rate of 44100, 0.5 s is frame 22050 and 0.00003 s
// (1.32 frames) is frame 1.
int64_t FrameAt(double seconds) {
    return static_cast<int64_t>(std::floor(seconds * AudioClip::kSampleRate));
}

VoiceSnapshot SnapshotOf(const AudioSource::Voice& v, float gain, bool loop) {
    return VoiceSnapshot{v.id, v.clip, FrameAt(v.seconds), gain * v.volumeScale, loop, FrameAt(v.from), false};
}

}  // namespace

void AudioSystem::Tick(FramePhase) {
    std::erase_if(m_sources, [](const Ref<AudioSource>& s) { return !s.alive(); });
    const double dt = Time::unscaledDeltaTime;
    // Sounds that have ended in the main thread's time still go out for a while, marked as ending: the output
    // runs up to a buffer behind, may skip a frame's list, and a sound shorter than a frame would otherwise
    // never be heard at all.
    for (Ending& e : m_ending) e.left -= dt;
    // Ageing comes before this frame's endings are added, so a new one is published at least once
    // however long the frame was. With frames of 0.2 s, an entry goes out with 0.5, 0.3 and 0.1 s
    // left, then is dropped.
    std::erase_if(m_ending, [](const Ending& e) { return e.left <= 0.0; });
    // Each source's gain is worked out once a frame (its groups' decibels to a factor), for its ended voices
    // and for the list alike.
    m_gains.clear();
    for (const Ref<AudioSource>& source : m_sources) {
        if (!source->IsActiveAndEnabled()) {
            // The placeholder keeps m_gains in step with m_sources, because AddVoices reads both
            // by the same index.
            m_gains.push_back(0.0f);
            continue;
        }
        m_endedVoices.clear();
        source->Advance(dt, m_endedVoices);
        const float gain = source->Gain();
        m_gains.push_back(gain);
        for (const AudioSource::Voice& v : m_endedVoices) {
            m_ending.push_back(Ending{SnapshotOf(v, gain, false), kEndingListed});
            m_ending.back().voice.ending = true;
        }
    }
    std::vector<VoiceSnapshot> voices;
    voices.reserve(m_voicesLastFrame + m_ending.size());
    AddVoices(voices, m_gains.data());
    for (const Ending& e : m_ending) voices.push_back(e.voice);
    m_voicesLastFrame = voices.size();
    m_backend->Publish(std::move(voices));
}

AudioBackend& AudioSystem::UseBackend(std::unique_ptr<AudioBackend> backend) {
    m_backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    return *m_backend;
}

std::vector<VoiceSnapshot> AudioSystem::Snapshot() const {
    std::vector<VoiceSnapshot> voices;
    AddVoices(voices, nullptr);
    return voices;
}

void AudioSystem::AddVoices(std::vector<VoiceSnapshot>& voices, const float* gains) const {
    for (size_t i = 0; i < m_sources.size(); ++i) {
        const AudioSource* source = m_sources[i].get();
        if (!source || !source->IsActiveAndEnabled() || !source->IsPlaying()) continue;
        const float gain = gains ? gains[i] : source->Gain();
        // `loop` is read from the source at each listing, not stored in the voice, so a change
        // during playback reaches the output with the next list.
        if (source->MainVoice().active) voices.push_back(SnapshotOf(source->MainVoice(), gain, source->loop));
        for (const AudioSource::Voice& v : source->OneShots()) voices.push_back(SnapshotOf(v, gain, false));
    }
}

std::vector<float> AudioSystem::RenderMix(int frames) const {
    std::vector<float> out(static_cast<size_t>(std::max(0, frames)) * AudioClip::kChannels, 0.0f);
    for (const VoiceSnapshot& voice : Snapshot()) {
        int64_t frame = voice.frame;
        MixVoice(voice, frame, out);
    }
    return out;
}

}  // namespace engine
