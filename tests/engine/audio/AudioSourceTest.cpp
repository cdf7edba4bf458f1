/*
 * Plays sounds through an AudioSource on a real engine and checks them in two ways: by the
 * source's own state and by what RenderMix and Snapshot give for the same moment. Clips hold one
 * constant value, so the first mixed sample is a sum of clip value times volume and needs no
 * waveform to compare. Time moves only through engine steps of 1/60 s, so clip lengths turn into
 * exact frame counts. The last tests turn to the system itself: choosing a backend, and
 * registering the component's fields.
 */
#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "tests/support/Frames.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

using fixture::kFrame;

// The buffer holds left and right interleaved, hence the factor 2. Rounding rather than truncating
// keeps a length such as 0.1 s from losing a sample frame to float error.
std::shared_ptr<const AudioClip> Constant(float seconds, float value = 0.5f) {
    return std::make_shared<AudioClip>(
        "c", std::vector<float>(static_cast<size_t>(std::lround(seconds * AudioClip::kSampleRate)) * 2, value));
}

class Sources : public ::testing::Test {
protected:
    Engine engine;
    AudioSource& source = engine.CreateObject("speaker").AddComponent<AudioSource>();
    AudioSystem& audio = engine.GetSubsystem<AudioSystem>();

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }
};

TEST_F(Sources, OneShotsOverlapAndEachPlaysToItsEnd) {
    const auto tap = Constant(0.5f, 0.25f);  // 30 frames
    source.PlayOneShot(tap);
    Frames(10);
    source.PlayOneShot(tap);
    EXPECT_EQ(source.OneShots().size(), 2u);
    // Two voices of 0.25 add up to 0.5.
    EXPECT_NEAR(audio.RenderMix(1)[0], 0.5f, 1e-6f);  // both heard at once
    // 10 + 19 = 29 frames, one short of the first tap's end.
    Frames(19);
    EXPECT_EQ(source.OneShots().size(), 2u);
    Frames(1);  // 30 frames: the first has ended
    EXPECT_EQ(source.OneShots().size(), 1u);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(audio.RenderMix(1)[0], 0.25f, 1e-6f);
    // The second tap began 10 frames late, so it ends at frame 40; this stops at 39.
    Frames(9);
    EXPECT_TRUE(source.IsPlaying());
    Frames(1);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(audio.RenderMix(1)[0], 0.0f);

    // A null clip must add no voice, or the source would count as playing.
    source.PlayOneShot(nullptr);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(Sources, PauseHoldsAndResumesWhereItWas) {
    source.clip = Constant(1.0f);
    source.Play();
    Frames(30);
    EXPECT_NEAR(source.Time(), 0.5f, 1e-4f);
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.IsPaused());
    Frames(60);
    EXPECT_NEAR(source.Time(), 0.5f, 1e-4f);
    // A paused source keeps its position but publishes no voice, so the mixer has nothing to
    // advance.
    EXPECT_TRUE(audio.Snapshot().empty());
    source.UnPause();
    EXPECT_TRUE(source.IsPlaying());
    Frames(15);
    EXPECT_NEAR(source.Time(), 0.75f, 1e-4f);

    // Play on a paused source resumes it rather than starting over.
    source.Pause();
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.75f, 1e-4f);
    Frames(15);
    // 45 frames were played before the second pause; 15 more reach the clip's full second. Ending
    // naturally also rewinds to 0.
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0.0f);
}

TEST_F(Sources, LoopStopAndRestart) {
    source.clip = Constant(0.25f);
    source.loop = true;
    source.Play();
    Frames(40);  // 0.667 s: wrapped twice
    EXPECT_TRUE(source.IsPlaying());
    // 40 frames are 0.6667 s; less two loops of 0.25 s leaves 0.1667 s.
    EXPECT_NEAR(source.Time(), 40 * kFrame - 0.5f, 1e-3f);
    // Long enough to be still sounding, so only Stop can have emptied the list.
    source.PlayOneShot(Constant(1.0f));
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.OneShots().empty());
    EXPECT_EQ(source.Time(), 0.0f);
    source.Play();
    Frames(3);
    // The source is playing, not paused, so Play rewinds here instead of resuming.
    source.Play();  // from the start again
    EXPECT_EQ(source.Time(), 0.0f);

    // Mute silences the mix without ending playback.
    source.mute = true;
    EXPECT_EQ(audio.RenderMix(1)[0], 0.0f);
    EXPECT_TRUE(source.IsPlaying());
    source.mute = false;
    source.volume = 0.5f;
    EXPECT_NEAR(audio.RenderMix(1)[0], 0.25f, 1e-6f);
}

TEST_F(Sources, PlayOnAwakeAndDisablingStops) {
    SceneObject& o = engine.CreateObject("music");
    // Inactive while it is being set up, so the clips and the playOnAwake flag are in place before
    // activation reads them.
    o.SetActive(false);
    auto& music = o.AddComponent<AudioSource>();
    music.clip = Constant(1.0f);
    auto& quiet = o.AddComponent<AudioSource>();
    quiet.clip = music.clip;
    quiet.playOnAwake = false;
    o.SetActive(true);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_FALSE(quiet.IsPlaying());
    o.SetActive(false);
    EXPECT_FALSE(music.IsPlaying());

    // A copy takes the settings, not the playback.
    o.SetActive(true);
    SceneObject& copy = engine.Instantiate(o);
    auto* copied = copy.GetComponent<AudioSource>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->clip, music.clip);
    EXPECT_TRUE(copied->IsPlaying());  // its own play-on-awake, from the start
    EXPECT_EQ(copied->Time(), 0.0f);
    music.SetEnabled(false);
    EXPECT_FALSE(music.IsPlaying());
}

TEST_F(Sources, PlaybackIgnoresTimeScale) {
    source.clip = Constant(1.0f);
    source.Play();
    Time::timeScale = 0.0f;
    Frames(30);
    // The scale is shared by the whole program, so it goes back to 1 as soon as the frames have
    // run.
    Time::timeScale = 1.0f;
    EXPECT_NEAR(source.Time(), 0.5f, 1e-4f);
}

TEST(AudioSystemBackend, DeviceFallsBackOrOpens) {
    Engine engine;
    LogCapture log;
    AudioSystem& audio = engine.GetSubsystem<AudioSystem>();
    const bool opened = audio.UseDeviceBackend();
    // Whether a device opens depends on the machine, so both outcomes are accepted, each with its
    // own checks.
    if (opened) {
        EXPECT_STREQ(audio.BackendName(), "sdl");
        auto& s = engine.CreateObject("s").AddComponent<AudioSource>();
        s.PlayOneShot(Constant(0.1f));
        // The clip lasts 6 frames; 10 steps leave room for it to end.
        for (int i = 0; i < 10; ++i) engine.Step(kFrame);
        EXPECT_FALSE(s.IsPlaying());
    } else {
        EXPECT_STREQ(audio.BackendName(), "null");
        EXPECT_EQ(log.CountContaining("Audio: no output device ("), 1);
    }
    audio.UseNullBackend();
    EXPECT_STREQ(audio.BackendName(), "null");
}

TEST(AudioRegistration, AudioSourceFields) {
    // Registering twice on purpose: a repeat must leave the type and its fields intact.
    RegisterAudioComponents();
    RegisterAudioComponents();
    const ComponentType* type = ComponentRegistry::Find("AudioSource");
    ASSERT_NE(type, nullptr);
    for (const char* field : {"clip", "loop", "mute", "volume", "outputAudioMixerGroup", "playOnAwake"})
        EXPECT_NE(type->Field(field), nullptr) << field;
}

}  // namespace
