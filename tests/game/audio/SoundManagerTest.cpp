// The layered sound manager: which record and audio source each sound gets, what stops what, the mixer, and
// the singleton it lives in. Headless, so playback advances with the frames.
#include "game/audio/ScreenMusic.h"
#include "game/audio/SingletonTool.h"
#include "game/audio/SoundManagerPlayer.h"
#include "tests/support/Frames.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

namespace {

using fixture::kFrame;
// The tests' waits are picked against these lengths: 0.1 s falls inside the tap, while 0.6 s is
// past the end of both tap and coin. A fixture clip of another length would change what those
// waits prove.
const std::string kTap = "sounds/tap";    // 0.25 s
const std::string kCoin = "sounds/coin";  // 0.5 s
const std::string kLoop = "sounds/loop";  // 1 s

// Members are initialised in the order they are declared, and the tests depend on it: the resource
// root is set first, the log capture is in place before the engine starts, and the manager is
// fetched last, once there is an engine to hold it.
class Sound : public ::testing::Test {
protected:
    struct Root {
        Root() { engine::Resources::SetRoot(ENCORE_TEST_FIXTURES); }
    } root;
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one: 0.25 s gives 15.5, cut to 15 steps.
    void Seconds(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) engine.Step(kFrame);
    }
    // Counts the sources on the manager's object whatever their layer and whether or not they
    // play, so an unchanged count means a source was reused.
    [[nodiscard]] size_t SourceCount() const { return player->Owner().GetComponents<engine::AudioSource>().size(); }

    engine::LogCapture log;
    engine::Engine engine;
    SoundManagerPlayer* player = SoundManagerPlayer::Instance();
};

// At 0.1 s the 0.25 s tap is still sounding. The second call gets a record of its own but the same
// source, which then holds two one-shots.
TEST_F(Sound, TheSameClipWhileItPlaysSharesItsSourceAndBothAreHeard) {
    SoundManagerClip* first = player->PlaySound(kTap, SoundType::SFX);
    Seconds(0.1f);
    SoundManagerClip* second = player->PlaySound(kTap, SoundType::SFX);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->_audiSource, second->_audiSource);
    EXPECT_EQ(SourceCount(), 1u);
    EXPECT_EQ(first->_audiSource->OneShots().size(), 2u);
    EXPECT_EQ(log.Count("SetAudioGroup to: SFX"), 2) << "once per new record";
}

TEST_F(Sound, ADifferentClipWhileTheOnlySourceIsBusyAddsASource) {
    SoundManagerClip* tap = player->PlaySound(kTap, SoundType::SFX);
    SoundManagerClip* coin = player->PlaySound(kCoin, SoundType::SFX);
    EXPECT_NE(tap->_audiSource, coin->_audiSource);
    EXPECT_EQ(SourceCount(), 2u);
    EXPECT_EQ(coin->_audiSource->outputAudioMixerGroup->Name(), "SFX");
    EXPECT_FALSE(coin->_audiSource->playOnAwake);

    Seconds(0.6f);  // both over: the oldest free record is handed out again
    // The record that played the tap now serves the coin, so a free record is not tied to its
    // first clip.
    EXPECT_EQ(player->PlaySound(kCoin, SoundType::SFX), tap);
    EXPECT_EQ(SourceCount(), 2u);
}

TEST_F(Sound, APausedRecordIsNeverReusedAndPlaysOnOnceResumed) {
    SoundManagerClip* paused = player->PlaySound(kCoin, SoundType::SFX);
    paused->PauseClip();
    // Twice the coin's length: had the pause not held its position, the clip would be over and its
    // record free for reuse.
    Seconds(1.0f);
    EXPECT_FALSE(player->IsPlaying(kCoin, SoundType::SFX));

    SoundManagerClip* fresh = player->PlaySound(kCoin, SoundType::SFX);
    EXPECT_NE(fresh, paused);
    EXPECT_NE(fresh->_audiSource, paused->_audiSource) << "a new sound must not wait on a paused source";
    EXPECT_TRUE(fresh->_audiSource->IsPlaying());
    EXPECT_FALSE(paused->_audiSource->IsPlaying());

    paused->UnPauseClip();
    EXPECT_TRUE(paused->_audiSource->IsPlaying());
    EXPECT_FALSE(paused->_isPaused);
}

TEST_F(Sound, ClipLengthIsTheLastRecordsAndZeroForAPathNeverPlayed) {
    // The coin exists as a resource, yet its length is 0 here, because the answer comes from a
    // record on that layer and not from the file.
    EXPECT_EQ(player->GetClipLength(kCoin, SoundType::SFX), 0.0f);
    player->PlaySound(kCoin, SoundType::SFX);
    EXPECT_NEAR(player->GetClipLength(kCoin, SoundType::SFX), 0.5f, 1e-4f);
    EXPECT_EQ(player->GetClipLength(kCoin, SoundType::BGM), 0.0f) << "layers keep their own records";
    EXPECT_EQ(player->GetClipLength("sounds/missing", SoundType::SFX), 0.0f);
}

// The tap plays on both layers, so a stop that matched by path alone would also silence the BGM
// one. No frame is stepped, so no clip can have ended by itself.
TEST_F(Sound, StopSfxStopsOnlyThatClipOnTheEffectsLayer) {
    player->PlaySound(kLoop, SoundType::BGM, true);
    player->PlaySound(kTap, SoundType::BGM);
    player->PlaySound(kTap, SoundType::SFX);
    player->PlaySound(kCoin, SoundType::SFX);
    player->StopSFX(kTap);
    EXPECT_FALSE(player->IsPlaying(kTap, SoundType::SFX));
    EXPECT_TRUE(player->IsPlaying(kCoin, SoundType::SFX));
    EXPECT_TRUE(player->IsPlaying(kTap, SoundType::BGM));
    EXPECT_TRUE(player->IsPlaying(kLoop, SoundType::BGM));
}

TEST_F(Sound, LoopsRepeatUntilStoppedAndStopLoopSfxLeavesOneShots) {
    player->PlaySound(kLoop, SoundType::SFX, true);
    player->PlaySound(kLoop, SoundType::BGM, true);
    player->PlaySound(kCoin, SoundType::SFX);
    Seconds(0.25f);
    player->StopLoopSFX();
    EXPECT_FALSE(player->IsPlaying(kLoop, SoundType::SFX));
    EXPECT_TRUE(player->IsPlaying(kCoin, SoundType::SFX));
    // With the 0.25 s before, 2.75 s have passed, more than two full runs of the 1 s clip, so a
    // sound still playing must have repeated.
    Seconds(2.5f);
    EXPECT_TRUE(player->IsPlaying(kLoop, SoundType::BGM));
    player->StopAllSoundsOnLayer(SoundType::BGM);
    EXPECT_FALSE(player->IsPlaying(kLoop, SoundType::BGM));
}

TEST_F(Sound, LayerVolumeSetsTheMixersParameterAsGiven) {
    player->SetLayerVolume(SoundType::SFX, -80.0f);
    player->SetLayerVolume(SoundType::BGM, -6.5f);
    const auto mixer = engine::Resources::Load<engine::AudioMixer>("AudioMixer");
    float sfx = 0.0f, bgm = 0.0f;
    ASSERT_TRUE(mixer->GetFloat("SFX_Volume", sfx));
    ASSERT_TRUE(mixer->GetFloat("BGM_Volume", bgm));
    EXPECT_EQ(sfx, -80.0f);
    EXPECT_EQ(bgm, -6.5f);
    SoundManagerClip* tap = player->PlaySound(kTap, SoundType::SFX);
    EXPECT_EQ(tap->_audiSource->Gain(), 0.0f) << "-80 dB is silence";
    // Takes the overrides off again, so that a later user of the same loaded mixer does not start
    // with silent effects.
    mixer->ClearFloat("SFX_Volume");
    mixer->ClearFloat("BGM_Volume");
}

TEST_F(Sound, TheManagerMakesItselfOnceAndOutlivesSceneChanges) {
    EXPECT_EQ(player->Owner().Name(), "SoundManagerPlayer");
    EXPECT_EQ(SoundManagerPlayer::Instance(), player);
    engine.UnloadScene();
    EXPECT_EQ(SoundManagerPlayer::Instance(), player);
}

// With the living manager destroyed, Instance() could only make a new one or return null. The
// child exits with 0 only if it returns null and the quit flag is set.
TEST_F(Sound, AfterQuitTheManagerIsNotMadeAgain) {
    // The quit flag lasts for the process, so the game quits in a child of its own.
    EXPECT_EXIT(
        {
            engine.Quit();
            engine.DestroyImmediate(&player->Owner());
            const bool none = SoundManagerPlayer::Instance() == nullptr && SoundManagerPlayer::ApplicationIsQuitting();
            std::exit(none ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

struct Counter : SingletonTool<Counter> {
    int inits = 0;
    void Init() override { ++inits; }
};

TEST(SingletonTool, MakesItsInstanceOnFirstUseAndInitialisesItOnce) {
    Counter& first = Counter::GetInstance();
    // This second call comes before the count is read, so a count of 1 also shows that it did not
    // run Init again.
    EXPECT_EQ(&Counter::GetInstance(), &first);
    EXPECT_EQ(first.inits, 1);
}

}  // namespace

namespace {

class Music : public Sound {
protected:
    ScreenMusic& Screen(const std::string& name, const std::string& clip) {
        engine::SceneObject& object = engine.CreateObject(name);
        // Inactive before the component is added, so the clip is set by the time the screen is
        // activated, and the test decides when that happens.
        object.SetActive(false);
        ScreenMusic& music = object.AddComponent<ScreenMusic>();
        music.clip = clip;
        return music;
    }
    // Looks at the sources themselves, not the manager's records, and tells the layer by mixer
    // group. A source without a group is skipped before its name is read.
    [[nodiscard]] std::vector<const engine::AudioSource*> PlayingBgm() const {
        std::vector<const engine::AudioSource*> playing;
        for (const engine::AudioSource* source : player->Owner().GetComponents<engine::AudioSource>())
            if (source->IsPlaying() && source->outputAudioMixerGroup && source->outputAudioMixerGroup->Name() == "BGM")
                playing.push_back(source);
        return playing;
    }
};

TEST_F(Music, EachScreenBringsItsLoopAndTheSameLoopRunsOnUnbroken) {
    ScreenMusic& dressing = Screen("Dressing", kLoop);
    ScreenMusic& builder = Screen("Builder", kLoop);
    ScreenMusic& show = Screen("Show", kCoin);

    dressing.Owner().SetActive(true);
    Seconds(0.5f);
    ASSERT_EQ(PlayingBgm().size(), 1u);
    // About 0.5 s into the 1 s loop; 0.25 s later it is near 0.75 s, so the comparison below does
    // not cross the loop's wrap to zero.
    const float before = PlayingBgm().front()->Time();
    dressing.Owner().SetActive(false);
    builder.Owner().SetActive(true);
    Seconds(0.25f);
    ASSERT_EQ(PlayingBgm().size(), 1u);
    EXPECT_NEAR(PlayingBgm().front()->Time(), before + 0.25f, 0.02f) << "not restarted";

    // Builder is still active here, so the new screen's clip must replace the running loop without
    // the old screen closing first.
    show.Owner().SetActive(true);
    EXPECT_TRUE(player->IsPlaying(kCoin, SoundType::BGM));
    EXPECT_FALSE(player->IsPlaying(kLoop, SoundType::BGM));
    EXPECT_EQ(PlayingBgm().size(), 1u);
}

TEST_F(Music, AMissingLoopIsAWarningAndSilence) {
    // Starts a real loop first, so the silence checked below shows that the missing clip also
    // ended the music already playing.
    Screen("Dressing", kLoop).Owner().SetActive(true);
    Screen("Show", "music/missing").Owner().SetActive(true);
    EXPECT_TRUE(PlayingBgm().empty());
    EXPECT_EQ(log.Count("ScreenMusic on 'Show': no music 'music/missing'"), 1);
}

}  // namespace
