#include "engine/audio/CaptureAudioBackend.h"

namespace engine {

void CaptureAudioBackend::Publish(std::vector<VoiceSnapshot> voices) {
    m_published = std::move(voices);
    m_nextSeen.clear();
    for (const VoiceSnapshot& voice : m_published) {
        m_nextSeen.insert(voice.id);
        // A voice first listed from its start is a new sound (not one resumed or moved on).
        if (!m_seen.contains(voice.id) && voice.from == 0)
            m_starts.push_back(Start{voice.clip, FramesCaptured(), voice.gain});
    }
    m_seen.swap(m_nextSeen);
    if (m_framesPerPublish > 0) Pull(m_framesPerPublish);
}

void CaptureAudioBackend::Pull(int frames) {
    if (frames <= 0) return;
    const size_t at = m_output.size();
    m_output.resize(at + static_cast<size_t>(frames) * AudioClip::kChannels);
    m_mixer.Mix(m_published, std::span<float>(m_output).subspan(at));
}

}  // namespace engine
