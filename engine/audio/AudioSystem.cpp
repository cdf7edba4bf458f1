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
        Log::Info("Audio: no output device ({0}); playing silently", error);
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

void AudioSystem::Tick(FramePhase) {
    std::erase_if(m_sources, [](const Ref<AudioSource>& s) { return !s.alive(); });
    const double dt = Time::unscaledDeltaTime;
    for (const Ref<AudioSource>& source : m_sources)
        if (source->IsActiveAndEnabled()) source->Advance(dt);
    m_backend->Publish(Snapshot());
}

std::vector<VoiceSnapshot> AudioSystem::Snapshot() const {
    std::vector<VoiceSnapshot> voices;
    auto add = [&](const AudioSource::Voice& v, float gain, bool loop) {
        const auto frame = static_cast<int64_t>(std::floor(v.seconds * AudioClip::kSampleRate));
        voices.push_back(VoiceSnapshot{v.id, v.clip, frame, gain * v.volumeScale, loop});
    };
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
