/*
 * Feeds small JSON recipes to RenderSoundRecipe and measures the samples that come back, then
 * checks EncodeWav byte by byte on a hand-made buffer. Render turns text into buffers or an error,
 * and Energy reduces a stretch of frames to one number, so timing is tested by where sound is and
 * is not. The recipes are written inline, so expected times can be worked out from the tempo and
 * step numbers beside them.
 */
#include "tools/assetgen/sound/SoundRecipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace assetgen {
namespace {

// An empty result stands for failure, with the reason in error: anything rendered before the fault
// is dropped. The text must be well-formed JSON, as parse throws otherwise.
std::vector<RenderedSound> Render(const std::string& text, std::string& error) {
    std::vector<RenderedSound> out;
    if (!RenderSoundRecipe(nlohmann::json::parse(text), out, error)) out.clear();
    return out;
}

// Sums the absolute values of the first channel over frames from up to but not including to; the
// samples are interleaved in pairs, hence the factor 2. It is a sum, not a mean, so thresholds
// depend on the window's length.
float Energy(const Buffer& b, int64_t from, int64_t to) {
    float e = 0.0f;
    for (int64_t f = from; f < to; ++f) e += std::abs(b.samples[static_cast<size_t>(f) * 2]);
    return e;
}

TEST(SoundRecipeLoops, ANoteOverTheEndOfALoopWrapsToItsStartButAnEffectIsCut) {
    // One bar at 120 beats a minute is 2 s; a note on the last sixteenth held for four steps runs 0.375 s past it.
    std::string error;
    const auto loop = Render(R"({"music": [{"name": "m", "bpm": 120, "bars": 1,
        "tracks": [{"notes": [["A4", 15, 4]], "voice": {"wave": "sine", "release": 0.01}}]}]})",
                             error);
    ASSERT_EQ(loop.size(), 1u) << error;
    const Buffer& b = loop[0].buffer;
    EXPECT_EQ(b.Frames(), 2 * kSampleRate);
    EXPECT_GT(Energy(b, 0, kSampleRate / 10), 100.0f);  // the held note goes on at the start
    // The wrapped part ends at 0.375 s and its release at about 0.385 s, so from 0.5 s there must
    // be exact silence.
    EXPECT_EQ(Energy(b, kSampleRate / 2, kSampleRate), 0.0f);

    const auto effect = Render(R"({"sounds": [{"name": "s", "length": 0.5,
        "voices": [{"note": "A4", "start": 0.45, "length": 0.3}]}]})",
                               error);
    ASSERT_EQ(effect.size(), 1u) << error;
    // The voice would run to 0.75 s in a 0.5 s sound. Were it wrapped like a loop, its last 0.25 s
    // would be heard at the start.
    EXPECT_EQ(Energy(effect[0].buffer, 0, kSampleRate * 4 / 10), 0.0f);
    EXPECT_GT(Energy(effect[0].buffer, kSampleRate * 46 / 100, kSampleRate / 2), 10.0f);
}

TEST(SoundRecipeLoops, NotesAndPatternsLandOnTheirSixteenths) {
    std::string error;
    // 150 beats a minute: a sixteenth is 0.1 s. A kick on steps 0 and 8 only.
    const auto loop = Render(
        R"({"music": [{"name": "m", "bpm": 150, "bars": 1, "tracks": [{"drum": "kick", "pattern": "x.......x......."}]}]})",
        error);
    ASSERT_EQ(loop.size(), 1u) << error;
    const Buffer& b = loop[0].buffer;
    const int64_t step = kSampleRate / 10;
    // Measures the first quarter of a step, 25 ms. Step 4 has no hit and holds at most the first
    // kick's tail, so it is the quiet reference.
    auto onset = [&](int64_t at) { return Energy(b, at, at + step / 4); };
    EXPECT_GT(onset(0), 10.0f * onset(4 * step));
    EXPECT_GT(onset(8 * step), 10.0f * onset(4 * step));
    EXPECT_GT(onset(8 * step), 0.8f * onset(0));  // the same hit both times
}

TEST(SoundRecipeErrors, EachFaultNamesItsPlace) {
    const struct {
        const char* recipe;
        const char* message;
    } cases[] = {
        {R"({"sounds": [{"length": 1}]})", "/sounds/0: needs a \"name\""},
        {R"({"sounds": [{"name": "a"}, {"name": "a"}]})", "/sounds/1: 'a' is listed twice"},
        {R"({"sounds": [{"name": "a", "length": -1}]})", "/sounds/0/length"},
        {R"({"sounds": [{"name": "a", "voices": [{"wave": "piano"}]}]})", "/sounds/0/voices/0/wave"},
        {R"({"sounds": [{"name": "a", "voices": [{"note": "H2"}]}]})", "/sounds/0/voices/0/note"},
        {R"({"sounds": [{"name": "a", "voices": [{"filter": {"type": "comb"}}]}]})", "/sounds/0/voices/0/filter/type"},
        {R"({"sounds": [{"name": "a", "voices": [{"gain": "loud"}]}]})", "/sounds/0/voices/0/gain"},
        {R"({"music": [{"name": "m", "bpm": 10, "tracks": []}]})", "/music/0/bpm"},
        {R"({"music": [{"name": "m", "tracks": []}]})", "/music/0/tracks"},
        {R"({"music": [{"name": "m", "tracks": [{"drum": "cowbell", "pattern": "x"}]}]})", "/music/0/tracks/0/drum"},
        {R"({"music": [{"name": "m", "tracks": [{"notes": [["A4", 0]]}]}]})", "/music/0/tracks/0/notes/0"},
        {R"({"music": [{"name": "m", "tracks": [{"chords": [["A4", "Q"]], "pattern": "x"}]}]})",
         "/music/0/tracks/0/chords/0/1: 'Q' is not a note"},
        {R"({"music": [{"name": "m", "tracks": [{"notes": 5}]}]})", "/music/0/tracks/0/notes: expected a list"},
        {R"({"music": [{"name": "m", "tracks": [7]}]})", "/music/0/tracks/0: a track is an object"},
        {R"({"music": [{"name": "m", "tracks": [{"drum": "kick", "pattern": "x"}], "echo": 2}]})",
         "/music/0/echo: an echo is an object"},
    };
    // The expected text may be just the start of the message, so it is searched for within the
    // error. Positions count from zero: /sounds/1 is the second sound.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(Render(c.recipe, error).empty()) << c.recipe;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.recipe << "\n  gave: " << error;
    }
}

TEST(SoundRecipeWav, HeaderAndSamplesAreLittleEndianPcm) {
    Buffer b(3);
    b.samples = {1.0f, -1.0f, 0.5f, 0.5f, 0.0f, 0.0f};
    const auto mono = EncodeWav(b, false);
    // A 44-byte header, then three frames of one 16-bit sample each.
    ASSERT_EQ(mono.size(), 44u + 6u);
    EXPECT_EQ(std::string(mono.begin(), mono.begin() + 4), "RIFF");
    EXPECT_EQ(mono[22], 1);  // channels
    // Mono is the mean of the channels: 0, then 0.5 (16384 = 0x4000), then 0.
    EXPECT_EQ(mono[44], 0);
    EXPECT_EQ(mono[45], 0);
    // Half of 32767 is 16383.5, so this needs rounding up to 16384; truncation would give 0x3FFF
    // and 0xFF here.
    EXPECT_EQ(mono[46], 0x00);
    EXPECT_EQ(mono[47], 0x40);
    const auto stereo = EncodeWav(b, true);
    EXPECT_EQ(stereo[22], 2);
    // Stereo keeps the channels apart: bytes 44 and 45 are the first frame's left sample, 46 and
    // 47 its right.
    EXPECT_EQ(stereo[44], 0xFF);  // +1 -> 32767 = 0x7FFF
    EXPECT_EQ(stereo[45], 0x7F);
    EXPECT_EQ(stereo[46], 0x01);  // -1 -> -32767 = 0x8001
    EXPECT_EQ(stereo[47], 0x80);
}

}  // namespace
}  // namespace assetgen
