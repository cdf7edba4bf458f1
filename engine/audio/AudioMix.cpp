#include "engine/audio/AudioMix.h"

#include <algorithm>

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

void VoiceMixer::Mix(std::span<const VoiceSnapshot> voices, std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    m_nextCursors.clear();
    m_nextRetired.clear();
    for (const VoiceSnapshot& voice : voices) {
        const auto heard = m_cursors.find(voice.id);
        if (voice.ending) {
            m_nextRetired.insert(voice.id);
            if (m_retired.contains(voice.id)) continue;
            // From here on this output alone plays it, from where it has it (or from its start, for a sound that
            // began and ended between two mixes).
            m_tails.push_back(Tail{voice, heard != m_cursors.end() ? heard->second : voice.from});
            continue;
        }
        // A voice heard before runs on from where this output left it; a new one starts at its first sample.
        int64_t frame = heard != m_cursors.end() ? heard->second : voice.from;
        if (!MixVoice(voice, frame, out)) frame = voice.clip ? voice.clip->Frames() : 0;
        m_nextCursors[voice.id] = frame;
    }
    for (Tail& tail : m_tails)
        if (!MixVoice(tail.voice, tail.frame, out)) tail.voice.clip.reset();
    std::erase_if(m_tails, [](const Tail& tail) { return !tail.voice.clip; });
    m_cursors.swap(m_nextCursors);
    m_retired.swap(m_nextRetired);
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
}

}  // namespace engine
