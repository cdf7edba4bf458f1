#pragma once
// The voices the main thread hands to the output, and the mixing of them into interleaved stereo floats.
// Shared by the device thread, the capture backend and by AudioSystem::RenderMix (tests).
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

struct VoiceSnapshot {
    uint64_t id = 0;
    std::shared_ptr<const AudioClip> clip;
    int64_t frame = 0;  // where the main thread has it now
    float gain = 1.0f;
    bool loop = false;
    // Where an output that meets this voice for the first time starts it: the first frame of the sound (or the
    // point it was moved to or resumed at), never where the main thread has got to, so no start is lost.
    int64_t from = 0;
    // Ended on the main thread this frame: an output plays it out to its end on its own clock.
    bool ending = false;
};

// Adds `out.size() / 2` frames of the voice, from `frame` on, into `out`, and moves `frame` on; returns false
// once a voice that does not loop has reached its end.
bool MixVoice(const VoiceSnapshot& voice, int64_t& frame, std::span<float> out);

// An output's side of the mix: its own play position for every voice it has heard, so that sounds run on
// smoothly between the main thread's frames, start at their first sample, and keep their tails after the main
// thread has let them go. A voice that leaves the published list without ending (stopped, paused) falls silent.
// One thread only; the same list may be mixed several times.
class VoiceMixer {
public:
    // Fills `out` (interleaved stereo, cleared first) with the voices, clamped to -1..1.
    void Mix(std::span<const VoiceSnapshot> voices, std::span<float> out);
    // Voices that the main thread has let go and this output still plays out.
    [[nodiscard]] size_t Tails() const { return m_tails.size(); }

private:
    struct Tail {
        VoiceSnapshot voice;
        int64_t frame = 0;
    };
    std::unordered_map<uint64_t, int64_t> m_cursors;
    std::unordered_map<uint64_t, int64_t> m_nextCursors;
    // Ending voices already taken into m_tails; remembered while they are still listed, so they start once.
    std::unordered_set<uint64_t> m_retired;
    std::unordered_set<uint64_t> m_nextRetired;
    std::vector<Tail> m_tails;
};

}  // namespace engine
