#pragma once
// A small synthesiser for the game's sounds and music: oscillators, noise, envelopes and filters rendered into
// stereo float buffers. Everything is plain arithmetic on a seeded generator, so a recipe sounds the same, to the
// sample, on every run.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 44100;

// Interleaved stereo, -1..1.
struct Buffer {
    std::vector<float> samples;
    bool loop = false;  // a loop's events wrap around its end, so its last sample leads into its first

    explicit Buffer(int64_t frames, bool looping = false)
        : samples(static_cast<size_t>(frames) * 2, 0.0f), loop(looping) {}
    [[nodiscard]] int64_t Frames() const { return static_cast<int64_t>(samples.size() / 2); }
    // Adds a mono signal at `startFrame`, panned (-1 left .. 1 right); past the end it wraps (loop) or is cut.
    void Mix(const std::vector<float>& mono, int64_t startFrame, float gain, float pan);
};

// A 32-bit linear congruential generator: the one source of noise and of every random choice.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
    // -1..1
    float Next() {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<float>(m_state >> 8) / 8388608.0f - 1.0f;
    }
    // 0..1
    float Unit() { return (Next() + 1.0f) * 0.5f; }

private:
    uint32_t m_state;
};

enum class Wave { Sine, Triangle, Saw, Square, Noise };

// One sound event: an oscillator (or noise) with a pitch glide, an envelope and an optional filter sweep.
struct Voice {
    Wave wave = Wave::Sine;
    float freqStart = 440.0f;
    float freqEnd = 440.0f;  // glides exponentially from start to end over the voice
    float length = 0.1f;     // seconds until the release begins
    float attack = 0.002f;
    float decay = 0.0f;     // exponential decay time constant while held (0: sustain at full level)
    float release = 0.02f;  // linear fade after `length`
    float gain = 0.5f;
    float pan = 0.0f;
    float vibratoHz = 0.0f;
    float vibratoDepth = 0.0f;  // in semitones
    float detune = 0.0f;        // a second oscillator this many cents above, mixed in at equal level
    int harmonics = 0;          // sine only: adds 2nd..nth harmonics at 1/n level (a brighter, bell-like tone)
    // Filter: "none", "lowpass", "highpass", "bandpass"; cutoff sweeps exponentially from start to end.
    std::string filter = "none";
    float cutoffStart = 1000.0f;
    float cutoffEnd = 1000.0f;
    float resonance = 0.7f;
    uint32_t seed = 1;
};

// The voice as mono samples, attack to the end of its release.
[[nodiscard]] std::vector<float> RenderVoice(const Voice& voice);

// A note name ("A4", "C#3", "Eb5") as Hz; 0 when it is not a note.
[[nodiscard]] float NoteFrequency(const std::string& name);

// Percussion of the music and the cheer, by name: "kick", "snare", "clap", "hat", "openhat", "shaker".
// False when the name is unknown.
bool RenderDrum(const std::string& name, uint32_t seed, std::vector<float>& out);

// A feedback echo around the buffer (a loop's echoes wrap), then a gentle limiter so peaks stay below 1.
void Echo(Buffer& buffer, float seconds, float feedback, float mix);
void Finish(Buffer& buffer, float peak);

}  // namespace assetgen
