/*
 * Adds one voice's stereo samples, scaled by its gain, onto a buffer that the caller has already
 * zeroed or partly filled.
 */
#include "engine/audio/AudioMix.h"

namespace engine {

bool MixVoice(const VoiceSnapshot& voice, int64_t& frame, std::span<float> out) {
    if (!voice.clip) return false;
    const std::vector<float>& samples = voice.clip->Samples();
    const int64_t length = voice.clip->Frames();
    if (length == 0) return false;
    const auto frames = static_cast<int64_t>(out.size() / 2);
    for (int64_t i = 0; i < frames; ++i) {
        if (frame >= length) {
            if (!voice.loop) return false;
            // Modulo rather than zero keeps the overshoot: frame 250 of a 100-frame clip continues
            // at 50.
            frame %= length;
        }
        if (voice.gain != 0.0f) {
            const auto at = static_cast<size_t>(frame) * 2;
            out[static_cast<size_t>(i) * 2] += samples[at] * voice.gain;
            out[static_cast<size_t>(i) * 2 + 1] += samples[at + 1] * voice.gain;
        }
        // Moves on at zero gain too, so a muted voice keeps its place.
        ++frame;
    }
    return frame < length || voice.loop;
}

}  // namespace engine
