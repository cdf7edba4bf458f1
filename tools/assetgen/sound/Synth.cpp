/*
 * Turns voice and drum descriptions into mono sample lists and works on the stereo buffer they are
 * added to. RenderVoice runs each sample through oscillator or noise, then filter, then envelope,
 * and RenderDrum builds its percussion by layering several such voices. Buffer::Mix places a mono
 * result at a frame with gain and pan, wrapping it when the buffer is a loop. Echo and Finish then
 * work in place on the whole buffer; Finish belongs last, since any later Mix or Echo would move
 * the peak it sets. Oscillator and filter state lives inside one RenderVoice call, so voices don't
 * affect each other.
 */
#include "tools/assetgen/sound/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kRate = static_cast<float>(kSampleRate);

// The correction that takes the step out of a saw or square at a phase wrap (fewer aliases on high notes).
float PolyBlep(float t, float dt) {
    // Just after the wrap the result climbs from -1 to 0 within one sample step; just before it,
    // it climbs from 0 to 1. Subtracted from a saw, both sides of the jump meet at 0: before, 1 -
    // 1, and after, -1 - (-1). Elsewhere the wave is untouched.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// Keeps a running phase instead of computing it from time, so a pitch that glides or wobbles
// changes the slope of the wave without making it jump.
class Oscillator {
public:
    float Next(Wave wave, float freq, int harmonics) {
        // The cap below half a cycle per sample keeps PolyBlep's two correction zones from
        // overlapping and lets the single subtraction below bring the phase back under 1.
        const float dt = std::min(freq / kRate, 0.49f);
        float v = 0.0f;
        switch (wave) {
            case Wave::Sine:
                v = std::sin(2.0f * kPi * m_phase);
                // Harmonic h is added at level 1/h, so 0 or 1 leaves a pure sine. The sum isn't
                // normalised: with 3 it can approach 1 + 1/2 + 1/3. Reducing the phase first keeps
                // the sine's argument small and precise.
                for (int h = 2; h <= harmonics; ++h)
                    v +=
                        std::sin(2.0f * kPi * std::fmod(m_phase * static_cast<float>(h), 1.0f)) / static_cast<float>(h);
                break;
            case Wave::Triangle:
                v = 4.0f * std::abs(m_phase - 0.5f) - 1.0f;
                break;
            case Wave::Saw:
                v = 2.0f * m_phase - 1.0f - PolyBlep(m_phase, dt);
                break;
            case Wave::Square:
                // A square jumps twice a cycle: up at phase 0, and down at 0.5, which the
                // half-cycle shift moves onto the wrap point so the same correction serves with
                // the opposite sign.
                v = (m_phase < 0.5f ? 1.0f : -1.0f) + PolyBlep(m_phase, dt) -
                    PolyBlep(std::fmod(m_phase + 0.5f, 1.0f), dt);
                break;
            case Wave::Noise:
                break;
        }
        m_phase += dt;
        if (m_phase >= 1.0f) m_phase -= 1.0f;
        return v;
    }

private:
    float m_phase = 0.0f;
};

// A state-variable filter in the trapezoidal form: stable while its cutoff moves every sample.
class Filter {
public:
    float Next(const std::string& kind, float input, float cutoff, float q) {
        // The tangent runs to infinity at half the sample rate, so the cutoff is held between 10
        // Hz and 0.45 of the rate, 19845 Hz.
        const float g = std::tan(kPi * std::clamp(cutoff, 10.0f, kRate * 0.45f) / kRate);
        const float k = 1.0f / std::max(q, 0.1f);
        const float a1 = 1.0f / (1.0f + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const float v3 = input - m_ic2;
        const float v1 = a1 * m_ic1 + a2 * v3;
        const float v2 = m_ic2 + a2 * m_ic1 + a3 * v3;
        m_ic1 = 2.0f * v1 - m_ic1;
        m_ic2 = 2.0f * v2 - m_ic2;
        // All three outputs come from the same state: v2 is the low part, v1 the band, and the
        // high part is what remains of the input. Any other kind, such as "none", passes the input
        // through.
        if (kind == "lowpass") return v2;
        if (kind == "bandpass") return v1;
        if (kind == "highpass") return input - k * v1 - v2;
        return input;
    }

private:
    // Filter memory carried from sample to sample; a voice needs its own Filter, fed in order.
    float m_ic1 = 0.0f;
    float m_ic2 = 0.0f;
};

// Moves by equal ratios, which the ear hears as a steady glide: 150 to 42 Hz is near 79 Hz
// halfway, not 96. A ratio needs both ends positive, so otherwise the path is linear.
float Glide(float from, float to, float t) {
    if (from <= 0.0f || to <= 0.0f) return from + (to - from) * t;
    return from * std::pow(to / from, t);
}

}  // namespace

void Buffer::Mix(const std::vector<float>& mono, int64_t startFrame, float gain, float pan) {
    const int64_t frames = Frames();
    // Also protects the modulo below from dividing by zero.
    if (frames == 0) return;
    // Equal-power panning.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * kPi * 0.25f;
    // The factor of root two makes a centred sound keep its plain gain in both channels, since cos
    // and sin of 45 degrees are 0.707. Panned fully to one side, that channel gets 1.414 times the
    // gain.
    const float left = std::cos(angle) * gain * std::numbers::sqrt2_v<float>;
    const float right = std::sin(angle) * gain * std::numbers::sqrt2_v<float>;
    for (size_t i = 0; i < mono.size(); ++i) {
        int64_t f = startFrame + static_cast<int64_t>(i);
        if (loop)
            f = ((f % frames) + frames) % frames;
        else if (f < 0 || f >= frames)
            continue;
        samples[static_cast<size_t>(f) * 2] += mono[i] * left;
        samples[static_cast<size_t>(f) * 2 + 1] += mono[i] * right;
    }
}

// Returns mono samples with gain applied but not pan, which is left for Buffer::Mix. The result
// covers length plus release, so 0.1 s and 0.02 s give about 5292 samples.
std::vector<float> RenderVoice(const Voice& v) {
    const float total = std::max(0.0f, v.length) + std::max(0.0f, v.release);
    const size_t count = static_cast<size_t>(std::ceil(total * kRate));
    std::vector<float> out(count);
    Oscillator osc, second;
    Filter filter;
    Noise noise(v.seed);
    for (size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Measured over the release too, so pitch and cutoff glides reach their end values as the
        // fade ends, not at `length`.
        const float progress = total > 0.0f ? t / total : 0.0f;
        float freq = Glide(v.freqStart, v.freqEnd, progress);
        // Depth in semitones becomes a power of two: a depth of 1 swings the pitch one semitone
        // either way.
        if (v.vibratoDepth > 0.0f)
            freq *= std::pow(2.0f, v.vibratoDepth / 12.0f * std::sin(2.0f * kPi * v.vibratoHz * t));
        float s = 0.0f;
        if (v.wave == Wave::Noise) {
            s = noise.Next();
        } else {
            s = osc.Next(v.wave, freq, v.harmonics);
            // The second oscillator keeps its own phase, so the pair drifts in and out of step and
            // beats. Halving the sum holds the level of one.
            if (v.detune != 0.0f)
                s = 0.5f * (s + second.Next(v.wave, freq * std::pow(2.0f, v.detune / 1200.0f), v.harmonics));
        }
        s = filter.Next(v.filter, s, Glide(v.cutoffStart, v.cutoffEnd, progress), v.resonance);
        float env = v.attack > 0.0f ? std::min(1.0f, t / v.attack) : 1.0f;
        // After one decay time the level is at 37%. The decay goes on through the release, which
        // multiplies whatever level is left, so the fade starts without a jump.
        if (v.decay > 0.0f && t > v.attack) env *= std::exp(-(t - v.attack) / v.decay);
        if (t > v.length) env *= v.release > 0.0f ? std::max(0.0f, 1.0f - (t - v.length) / v.release) : 0.0f;
        out[i] = s * env * v.gain;
    }
    return out;
}

float NoteFrequency(const std::string& name) {
    if (name.size() < 2) return 0.0f;
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return 0.0f;
    int semitone = kSemitone[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#')
        ++semitone, ++i;
    else if (name[i] == 'b')
        --semitone, ++i;
    // The length test comes first, so "A#" fails before its missing digit is examined. Exactly one
    // octave digit from 0 to 8 may follow, so "A10" is refused as well.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return 0.0f;
    const int octave = name[i] - '0';
    // A4 gives (4 + 1) * 12 + 9 = 69, hence 440 Hz. An accidental may cross the octave: Cb4 has
    // semitone -1 and gives 59, the same as B3.
    const int midi = (octave + 1) * 12 + semitone;
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

namespace {

// Adds `part` into `out` from sample `at` on, lengthening `out` to hold it.
void MixInto(std::vector<float>& out, const std::vector<float>& part, size_t at) {
    if (out.size() < at + part.size()) out.resize(at + part.size(), 0.0f);
    for (size_t i = 0; i < part.size(); ++i) out[at + i] += part[i];
}

// One layer of a drum from its start, with the hit's seed.
void Layer(std::vector<float>& out, Voice v, uint32_t seed) {
    v.seed = seed;
    MixInto(out, RenderVoice(v), 0);
}

// A sine falling in pitch for the body, a click of noise for the beater.
void Kick(uint32_t seed, std::vector<float>& out) {
    Layer(out,
          {.wave = Wave::Sine,
           .freqStart = 150.0f,
           .freqEnd = 42.0f,
           .length = 0.42f,
           .attack = 0.001f,
           .decay = 0.16f,
           .release = 0.03f,
           .gain = 1.0f},
          seed);
    // With no decay given, the click holds full level until its release; it is over within 8 ms,
    // under the first moments of the sine.
    Layer(out,
          {.wave = Wave::Noise,
           .length = 0.004f,
           .attack = 0.0005f,
           .release = 0.004f,
           .gain = 0.25f,
           .filter = "highpass",
           .cutoffStart = 2500.0f,
           .cutoffEnd = 2500.0f},
          seed);
}

// Band-passed noise for the wires over a short sine for the shell.
void Snare(uint32_t seed, std::vector<float>& out) {
    Layer(out,
          {.wave = Wave::Noise,
           .length = 0.18f,
           .attack = 0.001f,
           .decay = 0.06f,
           .release = 0.02f,
           .gain = 0.7f,
           .filter = "bandpass",
           .cutoffStart = 2200.0f,
           .cutoffEnd = 1500.0f,
           .resonance = 0.8f},
          seed);
    Layer(out,
          {.wave = Wave::Sine,
           .freqStart = 220.0f,
           .freqEnd = 170.0f,
           .length = 0.08f,
           .attack = 0.001f,
           .decay = 0.04f,
           .release = 0.02f,
           .gain = 0.5f},
          seed);
}

// A clap is a few hands a hair apart: three short bursts, then the room.
void Clap(uint32_t seed, std::vector<float>& out) {
    // Bursts start 485 samples apart, and each lasts about 16 ms, so neighbours overlap. A
    // separate seed for each keeps them from being copies of the same noise.
    for (int burst = 0; burst < 3; ++burst) {
        Voice v{.wave = Wave::Noise,
                .length = 0.012f,
                .attack = 0.0008f,
                .decay = 0.006f,
                .release = 0.004f,
                .gain = 0.8f,
                .filter = "bandpass",
                .cutoffStart = 1300.0f,
                .cutoffEnd = 1100.0f,
                .resonance = 1.2f,
                .seed = seed + static_cast<uint32_t>(burst)};
        MixInto(out, RenderVoice(v), static_cast<size_t>(burst) * static_cast<size_t>(0.011f * kRate));
    }
    Voice tail{.wave = Wave::Noise,
               .length = 0.16f,
               .attack = 0.02f,
               .decay = 0.05f,
               .release = 0.03f,
               .gain = 0.45f,
               .filter = "bandpass",
               .cutoffStart = 1200.0f,
               .cutoffEnd = 900.0f,
               .resonance = 0.9f,
               .seed = seed + 7};
    // The tail enters near sample 882, while the last burst is about to start, and swells over 20
    // ms beneath it.
    MixInto(out, RenderVoice(tail), static_cast<size_t>(0.02f * kRate));
}

// High-passed noise, ringing longer when the hat is open.
void Hat(uint32_t seed, bool open, std::vector<float>& out) {
    Layer(out,
          {.wave = Wave::Noise,
           .length = open ? 0.25f : 0.05f,
           .attack = 0.0005f,
           .decay = open ? 0.09f : 0.018f,
           .release = 0.02f,
           .gain = 0.5f,
           .filter = "highpass",
           .cutoffStart = 7500.0f,
           .cutoffEnd = 7500.0f,
           .resonance = 0.8f},
          seed);
}

// A soft swell of bright noise.
void Shaker(uint32_t seed, std::vector<float>& out) {
    Layer(out,
          {.wave = Wave::Noise,
           .length = 0.07f,
           .attack = 0.015f,
           .decay = 0.03f,
           .release = 0.02f,
           .gain = 0.45f,
           .filter = "bandpass",
           .cutoffStart = 5500.0f,
           .cutoffEnd = 6000.0f,
           .resonance = 0.9f},
          seed);
}

}  // namespace

bool RenderDrum(const std::string& name, uint32_t seed, std::vector<float>& out) {
    // The drums add into `out`, so old content would sound under the new hit. It also means an
    // unknown name leaves `out` empty.
    out.clear();
    if (name == "kick")
        Kick(seed, out);
    else if (name == "snare")
        Snare(seed, out);
    else if (name == "clap")
        Clap(seed, out);
    else if (name == "hat" || name == "openhat")
        Hat(seed, name == "openhat", out);
    else if (name == "shaker")
        Shaker(seed, out);
    else
        return false;
    return true;
}

void Echo(Buffer& buffer, float seconds, float feedback, float mix) {
    const int64_t frames = buffer.Frames();
    const int64_t delay = static_cast<int64_t>(seconds * kRate);
    // A delay that rounds down to nothing, or is as long as the buffer, leaves the sound
    // unchanged. It also ensures that one added buffer length is enough to bring a wrapped index
    // into range.
    if (delay <= 0 || delay >= frames || feedback <= 0.0f) return;
    const std::vector<float> dry = buffer.samples;
    std::vector<float> wet(dry.size(), 0.0f);
    // Around a loop the echo of the end lands at the start; a few turns let the repeats settle into a cycle
    // (each turn adds feedback^n, which is far below hearing after three).
    const int turns = buffer.loop ? 4 : 1;
    for (int turn = 0; turn < turns; ++turn)
        for (int64_t f = 0; f < frames; ++f) {
            int64_t from = f - delay;
            if (from < 0) {
                if (!buffer.loop) continue;
                from += frames;
            }
            // Ping-pong: each channel echoes the other one.
            for (int c = 0; c < 2; ++c) {
                const size_t src = static_cast<size_t>(from) * 2 + static_cast<size_t>(1 - c);
                // Reading wet as well as dry makes the echo repeat, which relies on frames being
                // visited in rising order. With feedback 0.3, a left hit returns right at 0.3,
                // then left at 0.09. Values are overwritten, not summed, so further turns over a
                // loop refine the result without piling up.
                wet[static_cast<size_t>(f) * 2 + static_cast<size_t>(c)] = feedback * (dry[src] + wet[src]);
            }
        }
    for (size_t i = 0; i < dry.size(); ++i) buffer.samples[i] = dry[i] + mix * wet[i];
}

// One linear gain for both channels, so waveform and stereo balance stay as they were. Quiet
// buffers are raised too: a loudest sample of 0.2 with peak 0.8 scales by 4.
void Finish(Buffer& buffer, float peak) {
    float loudest = 0.0f;
    for (float s : buffer.samples) loudest = std::max(loudest, std::abs(s));
    // Silence has no peak to scale and would divide by zero.
    if (loudest <= 0.0f) return;
    const float scale = peak / loudest;
    for (float& s : buffer.samples) s *= scale;
}

}  // namespace assetgen
