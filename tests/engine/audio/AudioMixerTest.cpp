/*
 * Checks mixer files from parsing to sound. The first tests parse JSON directly and look at group
 * lookup, gains and error messages. The last one loads the mixer through Resources, plays two
 * sources routed to different groups, and reads the result with RenderMix. The groups found belong
 * to the mixer that exposes the parameters, so a SetFloat on it changes sources that are already
 * playing.
 */
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/resources/Resources.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// Parents come before their children, which the parser insists on. The UI group has no parameter
// of its own, so changes in its gain must come from the groups above it.
constexpr const char* kMixer = R"({
  "groups": [ {"path": "Master"}, {"path": "Master/BGM"}, {"path": "Master/SFX"}, {"path": "Master/SFX/UI"} ],
  "exposedParameters": [ {"name": "BGM_Volume", "group": "Master/BGM"},
                         {"name": "SFX_Volume", "group": "Master/SFX"},
                         {"name": "Master_Volume", "group": "Master"} ]
})";

// Keeps the order of the groups, so comparing the result checks the order as well as the set.
std::vector<std::string> Paths(const std::vector<std::shared_ptr<const AudioMixerGroup>>& groups) {
    std::vector<std::string> paths;
    for (const auto& g : groups) paths.push_back(g->Path());
    return paths;
}

TEST(AudioMixerGroups, FoundByPathOrName) {
    const auto mixer = AudioMixer::Parse(kMixer, "test.mixer.json");
    ASSERT_TRUE(mixer);
    using Paths_ = std::vector<std::string>;
    // A match brings in the groups below it, so SFX also yields SFX/UI, and Master or an empty
    // string yields all four.
    EXPECT_EQ(Paths(mixer->FindMatchingGroups("SFX")), (Paths_{"Master/SFX", "Master/SFX/UI"}));
    EXPECT_EQ(Paths(mixer->FindMatchingGroups("Master/SFX")), (Paths_{"Master/SFX", "Master/SFX/UI"}));
    EXPECT_EQ(Paths(mixer->FindMatchingGroups("BGM")), (Paths_{"Master/BGM"}));
    EXPECT_EQ(mixer->FindMatchingGroups("Master").size(), 4u);
    EXPECT_EQ(mixer->FindMatchingGroups("").size(), 4u);
    EXPECT_TRUE(mixer->FindMatchingGroups("FX").empty());  // whole names only
    // Both names exist, but as siblings, so they do not form a path.
    EXPECT_TRUE(mixer->FindMatchingGroups("BGM/SFX").empty());
    // The matched group comes before its descendants, so front() is SFX itself and not UI.
    const auto sfx = mixer->FindMatchingGroups("SFX").front();
    EXPECT_EQ(sfx->Name(), "SFX");
    EXPECT_EQ(sfx->Parent()->Name(), "Master");
    EXPECT_EQ(&sfx->Mixer(), mixer.get());
}

TEST(AudioMixerGroups, ParametersInDecibelsMultiplyDownThePath) {
    const auto mixer = AudioMixer::Parse(kMixer, "test.mixer.json");
    ASSERT_TRUE(mixer);
    const auto ui = mixer->FindMatchingGroups("UI").front();
    EXPECT_FLOAT_EQ(ui->Gain(), 1.0f);
    EXPECT_TRUE(mixer->SetFloat("SFX_Volume", -6.0f));
    EXPECT_TRUE(mixer->SetFloat("Master_Volume", -6.0f));
    // -6 dB is 10^(-6/20) = 0.5012. UI lies under both SFX and Master, so it gets 0.5012 x 0.5012
    // = 0.2512, while BGM below gets Master's factor alone.
    EXPECT_NEAR(ui->Gain(), 0.2512f, 1e-3f);
    EXPECT_NEAR(mixer->FindMatchingGroups("BGM").front()->Gain(), 0.5012f, 1e-3f);
    float value = 0.0f;
    EXPECT_TRUE(mixer->GetFloat("SFX_Volume", value));
    EXPECT_EQ(value, -6.0f);
    EXPECT_TRUE(mixer->SetFloat("SFX_Volume", -80.0f));
    // Exactly zero: the plain formula would give 0.0001 at -80 dB, so this level is treated as
    // silence.
    EXPECT_EQ(ui->Gain(), 0.0f);
    EXPECT_TRUE(mixer->ClearFloat("SFX_Volume"));
    EXPECT_TRUE(mixer->GetFloat("SFX_Volume", value));
    // Clearing takes the parameter back to 0 dB, the level it had before the first SetFloat.
    EXPECT_EQ(value, 0.0f);

    // A parameter the mixer does not expose changes nothing.
    EXPECT_FALSE(mixer->SetFloat("Voice_Volume", -80.0f));
    EXPECT_FALSE(mixer->GetFloat("Voice_Volume", value));
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(AudioMixer::DecibelsToGain(-100.0f), 0.0f);
    // Without the cap, 40 dB would be a gain of 100; at 20 dB it is 10.
    EXPECT_NEAR(AudioMixer::DecibelsToGain(40.0f), 10.0f, 1e-4f);  // +20 dB at most
}

TEST(AudioMixerFile, MalformedMixersAreRefusedWithTheirPlace) {
    // Each text breaks one rule, and the message names the spot as a JSON pointer with indexes
    // from 0, so /groups/1 is the second group. "Master/A/B" fails because its parent must be
    // listed earlier.
    const std::pair<const char*, const char*> cases[] = {
        {"{",
         "not valid JSON: parse error at line 1, column 2: syntax error while parsing object key - unexpected end of "
         "input; expected string literal"},
        {R"({"groups": []})", "/groups: expected a non-empty array"},
        {R"({"groups": [{"path": "Root"}]})",
         "/groups/0/path: 'Root': the first group is \"Master\", every other one is below it"},
        {R"({"groups": [{"path": "Master"}, {"path": "Master/A/B"}]})",
         "/groups/1/path: 'Master/A/B': no group 'Master/A' before it"},
        {R"({"groups": [{"path": "Master"}, {"path": "Master//B"}]})",
         "/groups/1/path: 'Master//B' is not a group path"},
        {R"({"groups": [{"path": "Master", "volume": "loud"}]})", "/groups/0/volume: expected a number (dB)"},
        {R"({"groups": [{"path": "Master"}], "exposedParameters": [{"name": "V", "group": "Master/SFX"}]})",
         "/exposedParameters/0/group: 'Master/SFX' is not a group of this mixer"},
    };
    for (const auto& [json, why] : cases) {
        SCOPED_TRACE(json);
        LogCapture log;
        EXPECT_EQ(AudioMixer::Parse(json, "AudioMixer.mixer.json"), nullptr);
        // Comparing the whole list means exactly one error line, prefixed with the file name
        // passed to Parse.
        EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{std::string("AudioMixer.mixer.json: ") + why});
    }
}

// Sources routed to the two groups, each playing a constant clip; the mix is the sum of what each group lets through.
TEST(AudioMixerRouting, SilencedGroupDropsOutOfTheMixOnly) {
    // Declared before the engine, so it is destroyed after it.
    const fixture::TempDir dir("encore-audio-mixer");
    const auto& root = dir.Path();
    std::ofstream(root / "AudioMixer.mixer.json") << kMixer;
    Engine engine;
    Resources::SetRoot(root);
    const auto mixer = Resources::Load<AudioMixer>("AudioMixer");
    ASSERT_TRUE(mixer);
    EXPECT_EQ(mixer->Name(), "AudioMixer");

    // One second of interleaved stereo at 44100 Hz. With the same value in each sample, the mix
    // can be predicted at any index.
    auto constant = [](float v) { return std::make_shared<AudioClip>("c", std::vector<float>(44100 * 2, v)); };
    SceneObject& o = engine.CreateObject("sound");
    auto& bgm = o.AddComponent<AudioSource>();
    bgm.outputAudioMixerGroup = mixer->FindMatchingGroups("BGM").front();
    bgm.clip = constant(0.25f);
    bgm.loop = true;
    bgm.Play();
    auto& sfx = o.AddComponent<AudioSource>();
    sfx.outputAudioMixerGroup = mixer->FindMatchingGroups("SFX").front();
    sfx.volume = 0.5f;
    sfx.PlayOneShot(constant(0.5f), 2.0f);  // 0.5 x volume 0.5 x scale 2

    AudioSystem& audio = engine.GetSubsystem<AudioSystem>();
    EXPECT_STREQ(audio.BackendName(), "null");
    auto mix = audio.RenderMix(64);
    // The looped clip gives 0.25 and the one-shot 0.5 x 0.5 x 2 = 0.5, which add up to 0.75.
    EXPECT_NEAR(mix[0], 0.75f, 1e-5f);
    // 64 stereo frames are 128 values, so this is the right channel of the last frame.
    EXPECT_NEAR(mix[127], 0.75f, 1e-5f);

    ASSERT_TRUE(mixer->SetFloat("SFX_Volume", -80.0f));
    mix = audio.RenderMix(64);
    // SFX now adds nothing, and BGM's 0.25 comes through unchanged.
    EXPECT_NEAR(mix[0], 0.25f, 1e-5f);
    EXPECT_NEAR(mix[1], 0.25f, 1e-5f);
    ASSERT_TRUE(mixer->SetFloat("BGM_Volume", -80.0f));
    // ASSERT stops at the first bad sample instead of reporting up to 128 of them.
    for (float s : audio.RenderMix(64)) ASSERT_EQ(s, 0.0f);
    // The three renders use 192 of the one-shot's 44100 frames, so it cannot have reached its end
    // yet.
    EXPECT_TRUE(sfx.IsPlaying());  // silenced, not stopped
}

}  // namespace
