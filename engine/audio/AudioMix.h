#pragma once
// The voices the main thread hands to the output, and the mixing of them into interleaved stereo floats.
// Shared by the device thread and by AudioSystem::RenderMix (tests).
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

struct VoiceSnapshot {
    uint64_t id = 0;
    std::shared_ptr<const AudioClip> clip;
    int64_t frame = 0;  // where the main thread has it now
    float gain = 1.0f;
    bool loop = false;
};

// Adds `out.size() / 2` frames of the voice, from `frame` on, into `out`, and moves `frame` on; returns false
// once a voice that does not loop has reached its end.
bool MixVoice(const VoiceSnapshot& voice, int64_t& frame, std::span<float> out);

}  // namespace engine
