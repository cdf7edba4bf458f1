/*
 * Turns a JSON recipe into rendered sound buffers and encodes a buffer as a 16-bit WAV.
 * RenderSoundRecipe walks the "sounds" and "music" lists: RenderEffect layers voices at given
 * times, while RenderLoop sets up a step clock and passes each track through AddTrack to the drum,
 * note or chord code, all of which mix into one buffer. A single Reader is handed down through
 * these calls and fills the caller's error string with the place and reason of the first failure;
 * each function then returns false up to the top. Keys left out keep the defaults held in the
 * variables being read into.
 */
#include "tools/assetgen/sound/SoundRecipe.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

using nlohmann::json;

// Checks and reads JSON values. The reading methods return true when the key is absent and leave
// the output untouched, so a caller sets its default first and can chain several reads with ||.
struct Reader {
    std::string& error;
    // Returns false in every case so that callers can write `return Fail(...)`. An error already
    // present is kept, which means the string must be empty at the start for a message to be
    // stored.
    bool Fail(const std::string& pointer, const std::string& why) {
        if (error.empty()) error = pointer + ": " + why;
        return false;
    }
    bool Number(const json& parent, const char* key, float& out, const std::string& pointer) {
        if (!parent.contains(key)) return true;
        if (!parent[key].is_number()) return Fail(pointer + "/" + key, "expected a number");
        out = parent[key].get<float>();
        return true;
    }
    // A single number sets both ends, so 440 means a steady 440, while [200, 50] runs from 200
    // down to 50. The order of the two ends is not restricted.
    bool Range(const json& parent, const char* key, float& from, float& to, const std::string& pointer) {
        if (!parent.contains(key)) return true;
        const json& v = parent[key];
        if (v.is_number()) {
            from = to = v.get<float>();
            return true;
        }
        if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
            from = v[0].get<float>();
            to = v[1].get<float>();
            return true;
        }
        return Fail(pointer + "/" + key, "expected a number or [from, to]");
    }

    // Changes `v` in place as it goes, so a voice that fails halfway is partly filled and must be
    // dropped; the callers do this by giving up on the whole sound.
    bool ReadVoice(const json& j, Voice& v, const std::string& pointer) {
        if (!j.is_object()) return Fail(pointer, "a voice is an object");
        if (j.contains("wave")) {
            static const std::pair<const char*, Wave> kWaves[] = {{"sine", Wave::Sine},
                                                                  {"triangle", Wave::Triangle},
                                                                  {"saw", Wave::Saw},
                                                                  {"square", Wave::Square},
                                                                  {"noise", Wave::Noise}};
            // A value that is not a string becomes an empty name, matches nothing in the table and
            // gets the same error as an unknown wave.
            const std::string name = j["wave"].is_string() ? j["wave"].get<std::string>() : "";
            const auto found =
                std::find_if(std::begin(kWaves), std::end(kWaves), [&](const auto& w) { return name == w.first; });
            if (found == std::end(kWaves))
                return Fail(pointer + "/wave", "expected sine, triangle, saw, square or noise");
            v.wave = found->second;
        }
        // Read before "freq", so when a voice has both keys the frequency range replaces the note.
        // A frequency of zero or less is how a name that is not a note is recognised.
        if (j.contains("note")) {
            const float f = j["note"].is_string() ? NoteFrequency(j["note"].get<std::string>()) : 0.0f;
            if (f <= 0.0f) return Fail(pointer + "/note", "expected a note name such as \"A4\" or \"C#3\"");
            v.freqStart = v.freqEnd = f;
        }
        if (!Range(j, "freq", v.freqStart, v.freqEnd, pointer) || !Number(j, "length", v.length, pointer) ||
            !Number(j, "attack", v.attack, pointer) || !Number(j, "decay", v.decay, pointer) ||
            !Number(j, "release", v.release, pointer) || !Number(j, "gain", v.gain, pointer) ||
            !Number(j, "pan", v.pan, pointer) || !Number(j, "detune", v.detune, pointer))
            return false;
        if (v.length < 0.0f || v.length > 60.0f) return Fail(pointer + "/length", "expected 0..60 seconds");
        // Read as a float, cut to a whole number and then limited: 3.7 becomes 3 and 40 becomes
        // 16. Starting from the voice's own value keeps the default when the key is missing.
        float harmonics = static_cast<float>(v.harmonics);
        if (!Number(j, "harmonics", harmonics, pointer)) return false;
        v.harmonics = std::clamp(static_cast<int>(harmonics), 0, 16);
        if (j.contains("vibrato")) {
            // The pair is read as rate and depth and not as a sweep, so [5, 0.1] sets 5 Hz and a
            // depth of 0.1. A lone number would set both to the same value.
            if (!Range(j, "vibrato", v.vibratoHz, v.vibratoDepth, pointer)) return false;
        }
        if (j.contains("seed")) {
            // Negative numbers and numbers written with a decimal point, such as 1.0, are refused
            // here.
            if (!j["seed"].is_number_unsigned()) return Fail(pointer + "/seed", "expected a whole number");
            v.seed = j["seed"].get<uint32_t>();
        }
        if (j.contains("filter")) {
            const json& f = j["filter"];
            // A filter that is not an object, or has no text type, gives an empty type and is
            // rejected below. The reads that follow can therefore count on `f` being an object.
            const std::string type = f.is_object() && f.contains("type") && f["type"].is_string()
                                         ? f["type"].get<std::string>()
                                         : std::string();
            if (type != "lowpass" && type != "highpass" && type != "bandpass")
                return Fail(pointer + "/filter/type", "expected lowpass, highpass or bandpass");
            v.filter = type;
            if (!Range(f, "cutoff", v.cutoffStart, v.cutoffEnd, pointer + "/filter") ||
                !Number(f, "q", v.resonance, pointer + "/filter"))
                return false;
        }
        return true;
    }
};

// Rounds to the nearest frame instead of cutting off, so a time that falls just short of a frame
// through float error still lands on it.
int64_t ToFrames(float seconds) {
    return static_cast<int64_t>(std::llround(seconds * kSampleRate));
}

// Claps scattered over a stretch of time, denser in the middle: an audience applauding.
bool AddCrowd(const json& crowd, Buffer& buffer, Reader& reader, const std::string& pointer) {
    float claps = 30.0f, from = 0.0f, to = 1.5f, seed = 1.0f, gain = 0.5f;
    if (!crowd.is_object()) return reader.Fail(pointer, "expected {\"claps\", \"from\", \"to\", \"seed\"}");
    if (!reader.Number(crowd, "claps", claps, pointer) || !reader.Number(crowd, "from", from, pointer) ||
        !reader.Number(crowd, "to", to, pointer) || !reader.Number(crowd, "seed", seed, pointer) ||
        !reader.Number(crowd, "gain", gain, pointer))
        return false;
    // All of the scatter comes from this one seeded generator, so a recipe gives the same crowd
    // each time. Each clap draws in a fixed order, time, level and then pan; an added or moved
    // draw changes the claps that follow.
    Noise random(static_cast<uint32_t>(seed));
    std::vector<float> clap;
    for (int i = 0; i < static_cast<int>(claps); ++i) {
        // The mean of two uniform draws leans the claps towards the middle of the stretch.
        const float t = from + (to - from) * 0.5f * (random.Unit() + random.Unit());
        // Varies from half of `gain` upwards: with a gain of 0.5, a draw of 0.5 gives 0.375.
        const float level = gain * (0.5f + 0.5f * random.Unit());
        // Each clap has its own seed, so no two in a crowd are the same take. Crowd seed 1 uses
        // 977, 978 and so on, and seed 2 starts at 1954, so crowds with neighbouring seeds stay
        // apart for up to 977 claps.
        RenderDrum("clap", static_cast<uint32_t>(seed) * 977u + static_cast<uint32_t>(i), clap);
        buffer.Mix(clap, ToFrames(t), level, random.Next() * 0.8f);
    }
    return true;
}

// The buffer's length is fixed by "length" before anything is mixed, and does not grow out of the
// voices. A missing "voices" list counts as empty, so a sound can consist of a crowd alone.
bool RenderEffect(const json& s, RenderedSound& out, Reader& reader, const std::string& pointer) {
    float length = 1.0f, peak = 0.7f;
    if (!reader.Number(s, "length", length, pointer) || !reader.Number(s, "peak", peak, pointer)) return false;
    if (length <= 0.0f || length > 30.0f) return reader.Fail(pointer + "/length", "expected 0..30 seconds");
    out.buffer = Buffer(ToFrames(length));
    out.stereo = s.value("stereo", false);
    const json voices = s.value("voices", json::array());
    if (!voices.is_array()) return reader.Fail(pointer + "/voices", "expected a list");
    for (size_t i = 0; i < voices.size(); ++i) {
        const std::string vp = pointer + "/voices/" + std::to_string(i);
        Voice v;
        float start = 0.0f;
        if (!reader.ReadVoice(voices[i], v, vp) || !reader.Number(voices[i], "start", start, vp)) return false;
        // "start" belongs to the effect and not to the voice, which is why it is read separately
        // and applied here, as the position of the mix. The voice's own pan is applied at the same
        // point.
        out.buffer.Mix(RenderVoice(v), ToFrames(start), 1.0f, v.pan);
    }
    if (s.contains("crowd") && !AddCrowd(s["crowd"], out.buffer, reader, pointer + "/crowd")) return false;
    // Comes last so that the peak is set for the sum of voices and crowd, not for one of them.
    Finish(out.buffer, peak);
    return true;
}

// 'x' is a full hit and 'o' a softer one; any other character, such as '.' or a space, is a rest.
float StepGain(char c) {
    return c == 'x' ? 1.0f : c == 'o' ? 0.55f : 0.0f;
}

// Where the sixteenth steps of a loop fall. Off-beat sixteenths come late by `swing` of a step, which gives the
// lounge its lilt.
struct LoopClock {
    // Steps are sixteenths and sixteen make a bar, so four bars are 64 steps.
    int steps = 0;
    double stepSeconds = 0.0;
    float swing = 0.0f;

    int64_t Frame(double step) const {
        // Just the whole part of the step decides, so 3.5 is delayed like 3. At 120 bpm a step
        // lasts 0.125 s; with a swing of 0.2, step 3 falls at 3.2 * 0.125 = 0.4 s instead of 0.375
        // s, while step 4 stays at 0.5 s.
        const double late = (static_cast<int64_t>(step) % 2 == 1) ? swing : 0.0;
        return static_cast<int64_t>(std::llround((step + late) * stepSeconds * kSampleRate));
    }
};

// One track of a loop as read from the recipe: its place in the list, its level, pan and step pattern.
struct LoopTrack {
    // A reference into the track list that RenderLoop holds, so a LoopTrack must not outlive that
    // list.
    const json& j;
    size_t index = 0;
    std::string pointer;
    float gain = 1.0f, pan = 0.0f;
    std::string pattern;
};

// A drum hit on every step the pattern marks, each hit its own take.
bool AddDrumTrack(const LoopTrack& track, const LoopClock& clock, Buffer& buffer, Reader& reader) {
    // Must come before the loop, which takes the step modulo the pattern's length.
    if (track.pattern.empty()) return reader.Fail(track.pointer + "/pattern", "a drum track needs a pattern");
    const std::string drum = track.j["drum"].is_string() ? track.j["drum"].get<std::string>() : "";
    std::vector<float> hit;
    for (int s = 0; s < clock.steps; ++s) {
        // The pattern repeats to fill the loop: "x..." strikes on steps 0, 4, 8 and so on, giving
        // 16 hits in 64 steps.
        const float g = StepGain(track.pattern[static_cast<size_t>(s) % track.pattern.size()]);
        if (g <= 0.0f) continue;
        // The seed joins track and step: track 2 at step 5 uses 2005. A loop has at most 32 * 16 =
        // 512 steps, so the thousand seeds set aside for a track never run into those of the next.
        if (!RenderDrum(drum, static_cast<uint32_t>(track.index * 1000 + static_cast<size_t>(s)), hit))
            return reader.Fail(track.pointer + "/drum", "unknown drum '" + drum + "'");
        buffer.Mix(hit, clock.Frame(s), track.gain * g, track.pan);
    }
    return true;
}

// Plays the notes of a melodic track: its voice at each note's pitch, held for the note's steps.
struct NotePlayer {
    // The settings shared by all notes of the track. Play works on a copy, so one note's pitch and
    // length do not carry over to the next.
    Voice base;
    float gain = 1.0f;
    const LoopClock& clock;
    Buffer& buffer;
    Reader& reader;

    bool Play(const std::string& note, double step, double length, float level, float notePan, const std::string& np) {
        Voice v = base;
        // Both ends are set to the note, so a frequency sweep given in the track's voice has no
        // effect here; the voice's "length" is likewise replaced below.
        v.freqStart = v.freqEnd = NoteFrequency(note);
        if (v.freqStart <= 0.0f) return reader.Fail(np, "'" + note + "' is not a note");
        // Two steps at 120 bpm give 0.25 s. Swing moves a note's start but does not change its
        // length.
        v.length = static_cast<float>(length * clock.stepSeconds);
        buffer.Mix(RenderVoice(v), clock.Frame(step), gain * level, notePan);
        return true;
    }
};

// A phrase of [name, step, steps, gain?] notes, played again every `every` steps.
bool AddNoteTrack(const LoopTrack& track, NotePlayer& player, Reader& reader) {
    const json& notes = track.j["notes"];
    const int steps = player.clock.steps;
    // The default is the whole loop, so without "every" the phrase is played once.
    float every = static_cast<float>(steps);
    if (!notes.is_array()) return reader.Fail(track.pointer + "/notes", "expected a list of notes");
    if (!reader.Number(track.j, "every", every, track.pointer)) return false;
    // Keeps the loop below moving: "every" is cut to a whole number there, and a value under 1
    // would become a step of 0 and never end.
    if (every < 1.0f) return reader.Fail(track.pointer + "/every", "expected 1 step or more");
    // With "every" at 16 in a loop of 64 steps, a note at step 4 sounds at 4, 20, 36 and 52.
    // Nothing ties a note to its phrase, so one placed or held beyond "every" overlaps the next
    // repeat.
    for (int from = 0; from < steps; from += static_cast<int>(every))
        for (size_t ni = 0; ni < notes.size(); ++ni) {
            const json& n = notes[ni];
            const std::string np = track.pointer + "/notes/" + std::to_string(ni);
            if (!n.is_array() || n.size() < 3 || !n[0].is_string() || !n[1].is_number() || !n[2].is_number())
                return reader.Fail(np, "a note is [name, step, steps] or [name, step, steps, gain]");
            // The fourth entry is optional, and one that is not a number counts as 1.
            const float level = n.size() > 3 && n[3].is_number() ? n[3].get<float>() : 1.0f;
            if (!player.Play(n[0].get<std::string>(), from + n[1].get<double>(), n[2].get<double>(), level, track.pan,
                             np))
                return false;
        }
    return true;
}

// One chord a bar, struck on every step the pattern marks and held for `hold` steps.
bool AddChordTrack(const LoopTrack& track, NotePlayer& player, Reader& reader) {
    const json& chords = track.j["chords"];
    float hold = 2.0f;
    // Both lists must hold something, since the bar and the step are taken modulo their lengths.
    if (!chords.is_array() || chords.empty() || track.pattern.empty())
        return reader.Fail(track.pointer, "a chord track needs \"chords\" and a \"pattern\"");
    if (!reader.Number(track.j, "hold", hold, track.pointer)) return false;
    for (int s = 0; s < player.clock.steps; ++s) {
        const float g = StepGain(track.pattern[static_cast<size_t>(s) % track.pattern.size()]);
        if (g <= 0.0f) continue;
        // Two chords over four bars alternate as 0, 1, 0, 1. A rest on the first step of a bar
        // does not shift the chords, because the bar is worked out from the step and not from the
        // number of strikes.
        const size_t bar = static_cast<size_t>(s / 16) % chords.size();
        const json& chord = chords[bar];
        const std::string cp = track.pointer + "/chords/" + std::to_string(bar);
        if (!chord.is_array()) return reader.Fail(cp, "a chord is a list");
        // The chord's notes spread a little across the stereo field, low to the left.
        for (size_t k = 0; k < chord.size(); ++k) {
            // Three notes are placed at -0.3, 0 and +0.3 around the track's pan. A single note
            // stays in the centre, which also avoids dividing by zero.
            const float spread =
                chord.size() > 1 ? (static_cast<float>(k) / static_cast<float>(chord.size() - 1) - 0.5f) * 0.6f : 0.0f;
            const std::string note = chord[k].is_string() ? chord[k].get<std::string>() : "";
            // Dividing by the square root of the note count keeps large chords from standing out:
            // each of four notes plays at half level.
            if (!player.Play(note, s, hold, g / std::sqrt(static_cast<float>(chord.size())), track.pan + spread,
                             cp + "/" + std::to_string(k)))
                return false;
        }
    }
    return true;
}

// One track of a loop: its level and pan, then its drum hits or the notes its voice plays.
bool AddTrack(const json& t, size_t index, const std::string& tp, const LoopClock& clock, Buffer& buffer,
              Reader& reader) {
    LoopTrack track{t, index, tp};
    // Has to precede the reads below, because `value` throws when it is called on something that
    // is not an object.
    if (!t.is_object()) return reader.Fail(tp, "a track is an object");
    if (!reader.Number(t, "gain", track.gain, tp) || !reader.Number(t, "pan", track.pan, tp)) return false;
    track.pattern = t.value("pattern", std::string());
    // When a track has more than one of these keys, "drum" wins over the others and "notes" wins
    // over "chords".
    if (t.contains("drum")) return AddDrumTrack(track, clock, buffer, reader);
    if (!t.contains("notes") && !t.contains("chords"))
        return reader.Fail(tp, "a track has a \"drum\", \"notes\" or \"chords\"");
    // Starts with a default voice, which is used as it is when the track has no "voice".
    NotePlayer player{{}, track.gain, clock, buffer, reader};
    if (t.contains("voice") && !reader.ReadVoice(t["voice"], player.base, tp + "/voice")) return false;
    return t.contains("notes") ? AddNoteTrack(track, player, reader) : AddChordTrack(track, player, reader);
}

// An echo `beats` after the sound, its feedback kept to 0.9 or less so that it dies away.
bool AddLoopEcho(const json& e, float bpm, Buffer& buffer, Reader& reader, const std::string& pointer) {
    float beats = 0.75f, feedback = 0.3f, mix = 0.3f;
    if (!e.is_object()) return reader.Fail(pointer, "an echo is an object of \"beats\", \"feedback\" and \"mix\"");
    if (!reader.Number(e, "beats", beats, pointer) || !reader.Number(e, "feedback", feedback, pointer) ||
        !reader.Number(e, "mix", mix, pointer))
        return false;
    // Measuring the delay in beats ties it to the tempo: the default 0.75 beats at 100 bpm is 0.45
    // s.
    Echo(buffer, static_cast<float>(beats * 60.0 / bpm), std::clamp(feedback, 0.0f, 0.9f), mix);
    return true;
}

// A loop of music: the tempo and length, then every track mixed in, an optional echo, the level brought to `peak`.
bool RenderLoop(const json& m, RenderedSound& out, Reader& reader, const std::string& pointer) {
    float bpm = 100.0f, bars = 4.0f, swing = 0.0f, peak = 0.8f;
    if (!reader.Number(m, "bpm", bpm, pointer) || !reader.Number(m, "bars", bars, pointer) ||
        !reader.Number(m, "swing", swing, pointer) || !reader.Number(m, "peak", peak, pointer))
        return false;
    // Besides limiting the tempo, this keeps `bpm` away from zero before it is used as a divisor.
    if (bpm < 40.0f || bpm > 240.0f) return reader.Fail(pointer + "/bpm", "expected 40..240");
    if (bars < 1.0f || bars > 32.0f) return reader.Fail(pointer + "/bars", "expected 1..32");
    // A step is a quarter of a beat: at 100 bpm it lasts 0.15 s, so four bars of 64 steps run 9.6
    // s. Bars are cut to a whole number, 4.5 counting as 4.
    const LoopClock clock{static_cast<int>(bars) * 16, 60.0 / bpm / 4.0, swing};
    out.buffer = Buffer(static_cast<int64_t>(std::llround(clock.steps * clock.stepSeconds * kSampleRate)), true);
    // Loops are marked stereo regardless of the recipe, unlike effects, which have a "stereo" key.
    out.stereo = true;

    const json tracks = m.value("tracks", json::array());
    if (!tracks.is_array() || tracks.empty()) return reader.Fail(pointer + "/tracks", "expected a list of tracks");
    for (size_t ti = 0; ti < tracks.size(); ++ti)
        if (!AddTrack(tracks[ti], ti, pointer + "/tracks/" + std::to_string(ti), clock, out.buffer, reader))
            return false;
    // The echo works on the finished mix of all tracks and comes before Finish, so the peak also
    // takes in what the echo adds.
    if (m.contains("echo") && !AddLoopEcho(m["echo"], bpm, out.buffer, reader, pointer + "/echo")) return false;
    Finish(out.buffer, peak);
    return true;
}

// Writes the lowest byte first, the order WAV files use: 0x1234 in two bytes comes out as 34 12.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

// Appends to `out` as it goes, so on failure the sounds rendered before the bad entry are still
// there, while the failed one is not added. Errors name their place by path, for example
// "/sounds/3/voices/0/freq". Either list may be missing.
bool RenderSoundRecipe(const json& recipe, std::vector<RenderedSound>& out, std::string& error) {
    Reader reader{error};
    if (!recipe.is_object()) return reader.Fail("", "the recipe is an object");
    for (const char* list : {"sounds", "music"}) {
        if (!recipe.contains(list)) continue;
        const json& entries = recipe[list];
        if (!entries.is_array()) return reader.Fail(std::string("/") + list, "expected a list");
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string pointer = std::string("/") + list + "/" + std::to_string(i);
            const json& e = entries[i];
            if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty())
                return reader.Fail(pointer, "needs a \"name\"");
            RenderedSound sound;
            sound.name = e["name"].get<std::string>();
            // Looks through everything rendered so far, so a name may not appear in both "sounds"
            // and "music" either.
            if (std::any_of(out.begin(), out.end(), [&](const RenderedSound& r) { return r.name == sound.name; }))
                return reader.Fail(pointer, "'" + sound.name + "' is listed twice");
            const bool ok = std::string(list) == "sounds" ? RenderEffect(e, sound, reader, pointer)
                                                          : RenderLoop(e, sound, reader, pointer);
            if (!ok) return false;
            out.push_back(std::move(sound));
        }
    }
    return true;
}

// The buffer holds left and right samples in turn whatever `stereo` says; the flag decides whether
// both are written or averaged into one channel.
std::vector<uint8_t> EncodeWav(const Buffer& buffer, bool stereo) {
    const uint32_t channels = stereo ? 2 : 1;
    const uint32_t frames = static_cast<uint32_t>(buffer.Frames());
    const uint32_t dataBytes = frames * channels * 2;
    std::vector<uint8_t> out;
    // The header is 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk and 8 for the start of
    // the data chunk.
    out.reserve(44 + dataBytes);
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out the first eight bytes, the tag and the size itself, hence 44 - 8 =
    // 36 plus the data.
    PutLe(out, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // integer PCM
    PutLe(out, channels, 2);
    PutLe(out, kSampleRate, 4);
    // Bytes per second, followed by bytes per frame and bits per sample; the first two follow from
    // two bytes per sample and must agree with the channel count.
    PutLe(out, kSampleRate * channels * 2, 4);
    PutLe(out, channels * 2, 2);
    PutLe(out, 16, 2);
    tag("data");
    PutLe(out, dataBytes, 4);
    auto put = [&](float s) {
        // Limiting first keeps a sample beyond full scale from wrapping round to the opposite
        // sign. Full scale is symmetric, so -1 becomes -32767.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        PutLe(out, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xFFFFu, 2);
    };
    for (uint32_t f = 0; f < frames; ++f) {
        const float l = buffer.samples[static_cast<size_t>(f) * 2], r = buffer.samples[static_cast<size_t>(f) * 2 + 1];
        if (stereo) {
            put(l);
            put(r);
        } else {
            // Averaging keeps the result within the range of its inputs: 0.5 and 0.1 give 0.3.
            put(0.5f * (l + r));
        }
    }
    return out;
}

}  // namespace assetgen
