#pragma once
// The sound recipe: short effects as lists of voices, and music loops as drum patterns, note lines and chords on
// a grid of sixteenth notes.
//
//   {"sounds": [{"name": "sounds/coin", "length": 0.5, "peak": 0.7,
//                "voices": [{"note": "B5", "start": 0, "length": 0.07, "decay": 0.1, "harmonics": 3}, ...],
//                "crowd": {"claps": 40, "from": 0.05, "to": 1.6, "seed": 3}}],          (optional: scattered claps)
//    "music":  [{"name": "music/club", "bpm": 100, "bars": 4, "swing": 0, "peak": 0.8,
//                "echo": {"beats": 0.75, "feedback": 0.3, "mix": 0.3},
//                "tracks": [{"drum": "kick", "pattern": "x...x...x...x...", "gain": 0.9},
//                           {"notes": [["A1", 0, 2], ...], "every": 16, "voice": {...}},  [note, step, steps]
//                           {"chords": [["A3", "C4", "E4"], ...], "pattern": "x..x..x.", "hold": 2,
//                            "voice": {...}}]}]}                                           (one chord a bar)
//
// A voice: "wave" (sine, triangle, saw, square, noise), "freq" (Hz, or [from, to] for a glide) or "note",
// "start", "length", "attack", "decay", "release" (seconds), "gain", "pan", "vibrato" [Hz, semitones], "detune"
// (cents), "harmonics", "filter" {"type": lowpass|highpass|bandpass, "cutoff": Hz or [from, to], "q"}, "seed".
// Pattern steps: "x" a hit, "o" a soft hit, "." a rest; a pattern repeats along the loop. Music loops wrap
// every note and echo around their end, so they play on without a seam.
#include "tools/assetgen/sound/Synth.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace assetgen {

struct RenderedSound {
    std::string name;
    Buffer buffer{0};
    bool stereo = false;
};

// Every sound and loop of the recipe, rendered. False and the reason (with the JSON pointer) in `error`.
bool RenderSoundRecipe(const nlohmann::json& recipe, std::vector<RenderedSound>& out, std::string& error);

// 16-bit PCM WAV bytes of a buffer (mono is the mean of the channels).
[[nodiscard]] std::vector<uint8_t> EncodeWav(const Buffer& buffer, bool stereo);

}  // namespace assetgen
