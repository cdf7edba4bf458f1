#include "engine/audio/AudioSystem.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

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
    if (std::none_of(m_sources.begin(), m_sources.end(), [&](const Ref<AudioSource>& s) { return s.raw() == &source; }))
        m_sources.emplace_back(&source);
}

void AudioSystem::Remove(AudioSource& source) {
    std::erase_if(m_sources, [&](const Ref<AudioSource>& s) { return s.raw() == &source || !s.alive(); });
}

namespace {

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
    std::erase_if(m_ending, [](const Ending& e) { return e.left <= 0.0; });
    std::vector<AudioSource::Voice> ended;
    for (const Ref<AudioSource>& source : m_sources) {
        if (!source->IsActiveAndEnabled()) continue;
        ended.clear();
        source->Advance(dt, ended);
        const float gain = source->Gain();
        for (const AudioSource::Voice& v : ended) {
            m_ending.push_back(Ending{SnapshotOf(v, gain, false), kEndingListed});
            m_ending.back().voice.ending = true;
        }
    }
    std::vector<VoiceSnapshot> voices = Snapshot();
    for (const Ending& e : m_ending) voices.push_back(e.voice);
    m_backend->Publish(std::move(voices));
}

AudioBackend& AudioSystem::UseBackend(std::unique_ptr<AudioBackend> backend) {
    m_backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    return *m_backend;
}

std::vector<VoiceSnapshot> AudioSystem::Snapshot() const {
    std::vector<VoiceSnapshot> voices;
    auto add = [&](const AudioSource::Voice& v, float gain, bool loop) { voices.push_back(SnapshotOf(v, gain, loop)); };
    for (const Ref<AudioSource>& ref : m_sources) {
        const AudioSource* source = ref.get();
        if (!source || !source->IsActiveAndEnabled() || !source->IsPlaying()) continue;
        const float gain = source->Gain();
        if (source->MainVoice().active) add(source->MainVoice(), gain, source->loop);
        for (const AudioSource::Voice& v : source->OneShots()) add(v, gain, false);
    }
    return voices;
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
