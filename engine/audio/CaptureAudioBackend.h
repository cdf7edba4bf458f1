#pragma once
// An output that keeps what it mixes instead of playing it: the device's mix (VoiceMixer), pulled either in
// step with the frames (a fixed number of sample frames per published frame) or by hand, as a device's callback
// would pull it. Tests and tools read the sound a player would hear.
#include "engine/audio/AudioBackend.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace engine {

class CaptureAudioBackend : public AudioBackend {
public:
    // framesPerPublish > 0: that many sample frames are mixed at every publish (735 for 1/60 s at 44100 Hz);
    // 0: only Pull mixes.
    explicit CaptureAudioBackend(int framesPerPublish = 0) : m_framesPerPublish(framesPerPublish) {}

    void Publish(std::vector<VoiceSnapshot> voices) override;
    [[nodiscard]] const char* Name() const override { return "capture"; }

    // Mixes `frames` more sample frames of the voices last published onto the end of Output().
    void Pull(int frames);
    // Interleaved stereo, everything mixed so far.
    [[nodiscard]] const std::vector<float>& Output() const { return m_output; }
    [[nodiscard]] int64_t FramesCaptured() const { return static_cast<int64_t>(m_output.size() / 2); }
    void Clear() {
        m_output.clear();
        m_starts.clear();
    }

    // A sound that started: its clip, and the sample frame of Output() at which the next mix began when it was
    // first published (where its first sample is due).
    struct Start {
        std::shared_ptr<const AudioClip> clip;
        int64_t frame = 0;
        float gain = 1.0f;
    };
    [[nodiscard]] const std::vector<Start>& Starts() const { return m_starts; }

private:
    int m_framesPerPublish;
    std::vector<VoiceSnapshot> m_published;
    VoiceMixer m_mixer;
    std::vector<float> m_output;
    std::vector<Start> m_starts;
    std::unordered_set<uint64_t> m_seen;
    std::unordered_set<uint64_t> m_nextSeen;
};

}  // namespace engine
