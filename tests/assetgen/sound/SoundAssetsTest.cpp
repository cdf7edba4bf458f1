// The built sounds: each one the game names decodes and is heard, the music loops join without a click, the
// mixer routes them, and synthesis is repeatable to the byte.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "tests/support/SameFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::AudioClip;

const fs::path kAssets = ENCORE_ASSETS_DIR;

float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

TEST(SoundAssets, EverySoundDecodesIsHeardAndStartsAndEndsInSilence) {
    const struct {
        const char* name;
        float minSeconds, maxSeconds;
    } cases[] = {
        {"sounds/tap", 0.03f, 0.2f},  {"sounds/coin", 0.2f, 1.0f},    {"sounds/whoosh", 0.3f, 1.2f},
        {"sounds/cheer", 1.0f, 4.0f}, {"sounds/fanfare", 1.0f, 3.0f}, {"sounds/pop", 0.05f, 0.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto clip = AudioClip::LoadFromFile(kAssets / (std::string(c.name) + ".wav"));
        ASSERT_NE(clip, nullptr);
        EXPECT_GE(clip->Length(), c.minSeconds);
        EXPECT_LE(clip->Length(), c.maxSeconds);
        const auto& s = clip->Samples();
        const float peak = Peak(s);
        EXPECT_GT(peak, 0.2f);
        EXPECT_LT(peak, 0.99f);  // headroom: nothing clips
        // No click when the sound starts or is cut at its end.
        EXPECT_LT(std::abs(s.front()), 0.01f);
        EXPECT_LT(std::abs(s.back()), 0.01f);
    }
}

TEST(SoundAssets, MusicLoopsAreBarsAtAHundredBeatsAMinuteAndJoinWithoutAClick) {
    for (const char* name : {"music/lounge", "music/club"}) {
        SCOPED_TRACE(name);
        const auto clip = AudioClip::LoadFromFile(kAssets / (std::string(name) + ".wav"));
        ASSERT_NE(clip, nullptr);
        // A whole number of 4/4 bars at 95..105 beats a minute.
        const float beats = clip->Length() * 100.0f / 60.0f;
        const float bars = std::round(beats / 4.0f);
        EXPECT_GE(bars, 2.0f);
        EXPECT_NEAR(beats, bars * 4.0f, bars * 4.0f * 0.05f);
        const auto& s = clip->Samples();
        EXPECT_GT(Peak(s), 0.3f);
        // The seam: last frame to first frame, per channel, is a step no bigger than ordinary neighbours take.
        std::vector<float> steps;
        for (size_t i = 2; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 2]));
        std::sort(steps.begin(), steps.end());
        const float ordinary = steps[steps.size() * 999 / 1000];
        for (size_t c = 0; c < 2; ++c) {
            const float seam = std::abs(s[c] - s[s.size() - 2 + c]);
            EXPECT_LT(seam, 0.02f) << "channel " << c;
            EXPECT_LE(seam, ordinary) << "channel " << c;
        }
    }
}

TEST(SoundAssets, TheMixerRoutesMusicAndEffectsWithTheirVolumes) {
    const auto mixer = engine::AudioMixer::LoadFromFile(kAssets / "AudioMixer.mixer.json");
    ASSERT_NE(mixer, nullptr);
    EXPECT_FALSE(mixer->FindMatchingGroups("BGM").empty());
    EXPECT_FALSE(mixer->FindMatchingGroups("SFX").empty());
    EXPECT_TRUE(mixer->SetFloat("BGM_Volume", -10.0f));
    EXPECT_TRUE(mixer->SetFloat("SFX_Volume", -10.0f));
}

TEST(SoundAssets, SynthesisingTwiceGivesTheSameBytesAsTheBuild) {
    const fixture::TempDir dir("encore-sound");
    const fs::path& base = dir.Path();
    for (const char* run : {"a", "b"}) {
        const std::string command = std::string("\"") + ASSETGEN_SOUND + "\" --recipe \"" + SOUND_RECIPE +
                                    "\" --out \"" + (base / run).string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const size_t files = fixture::ExpectSameFiles(base / "a", base / "b", kAssets);
    EXPECT_EQ(files, 8u);
}

}  // namespace
