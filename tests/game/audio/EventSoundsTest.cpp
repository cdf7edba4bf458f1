// A whole first day played by the autoplay bot, headless, with an output that keeps what it mixes: every tap of a
// button, every screen change, the result, the unlock panel, every score popping in and the coins landing are heard in
// the mixed output, each sound from its first sample in the buffer of the frame it happened in (or the next), and a
// stream of coins is thinned to a few landings a second.
#include "engine/audio/AudioSystem.h"
#include "engine/audio/CaptureAudioBackend.h"
#include "engine/resources/Resources.h"
#include "game/audio/SoundManagerPlayer.h"
#include "game/autoplay/AutoPlay.h"
#include "game/autoplay/HeadlessGame.h"
#include "game/ui/CreatePoleDanceUIView.h"
#include "game/ui/LockPanel.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/OnShowUIView.h"
#include "game/ui/ResultUIView.h"
#include "game/ui/SelectOutfitUIVIew.h"
#include "game/ui/SelectShoesUIView.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::AudioClip;

namespace {

constexpr int kFramesPerStep = 735;  // 1/60 s at 44100 Hz
constexpr int kWindow = 8820;        // the first 0.2 s of a sound is what is compared

struct StartedSound {
    std::string path;
    std::shared_ptr<const AudioClip> clip;
    int64_t frame = 0;  // sample frame of the whole run at which its first sample is due
    float gain = 0.0f;
};

// What is left of the output over a sound's first stretch once every effect heard then is taken out, each from
// its first sample at its due frame, as a share of that sound's own energy there: near 0 when the mix is
// exactly those sounds, each started on time and whole; about 1 or more when a start is late or lost.
double Unexplained(const std::vector<float>& out, int64_t outStart, const StartedSound& sound,
                   const std::vector<StartedSound>& effects) {
    const int64_t frames = std::min<int64_t>(sound.clip->Frames(), kWindow);
    double rest = 0.0, own = 0.0;
    for (int64_t i = 0; i < frames; ++i) {
        const int64_t at = sound.frame + i;
        for (int ch = 0; ch < 2; ++ch) {
            double expected = 0.0;
            for (const StartedSound& e : effects) {
                const int64_t offset = at - e.frame;
                if (offset < 0 || offset >= e.clip->Frames()) continue;
                expected += static_cast<double>(e.clip->Samples()[static_cast<size_t>(offset * 2 + ch)]) * e.gain;
            }
            const double mine =
                static_cast<double>(sound.clip->Samples()[static_cast<size_t>(i * 2 + ch)]) * sound.gain;
            const double d = out[static_cast<size_t>((at - outStart) * 2 + ch)] - expected;
            rest += d * d;
            own += mine * mine;
        }
    }
    return own > 0.0 ? rest / own : 1.0;
}

struct Heard {
    std::string sound;
    int64_t frame = 0;  // sample frame of the whole run
    float gain = 0.0f;
    double unexplained = 0.0;
};

struct Event {
    std::string what;
    std::string sound;
    int64_t frame = 0;  // the first sample frame mixed in the step it happened in
};

class EventSounds : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("encore-eventsounds-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(EventSounds, EveryEventOfADayIsHeardFromItsFirstSample) {
    HeadlessGame game(ENCORE_ASSETS_DIR, folder, 11);
    ASSERT_TRUE(game.Loaded());
    auto& capture =
        static_cast<engine::CaptureAudioBackend&>(game.GetEngine().GetSubsystem<engine::AudioSystem>().UseBackend(
            std::make_unique<engine::CaptureAudioBackend>(kFramesPerStep)));
    std::map<std::string, std::string> soundOf;  // clip name -> resource path
    for (const char* path : {"sounds/whoosh", "sounds/cheer", "sounds/fanfare", "sounds/pop", "sounds/coin",
                             "sounds/tap", "music/lounge", "music/club"}) {
        const auto clip = engine::Resources::Load<AudioClip>(path);
        ASSERT_NE(clip, nullptr) << path;
        soundOf[clip->Name()] = path;
    }

    // The music would blur the comparison; the effects are what is measured here.
    SoundManagerPlayer::Instance()->SetLayerVolume(SoundType::BGM, -80.0f);
    AutoPlay bot(game.Pointer(), AutoPlay::Options{4, 0}, [](const std::string&) {});
    std::vector<Event> events;
    std::vector<Heard> heard;
    std::vector<StartedSound> effects;  // every sound started on the SFX layer, music left out
    int64_t base = 0;                   // sample frames dropped from the capture so far
    size_t checked = 0;                 // effects compared with the mix
    size_t logged = 0;                  // the capture's starts taken into effects
    std::map<const engine::SceneObject*, bool> wasOn;
    std::string scoresShown[3];
    int coinsLanded = 0;

    // Once the bot is done, a few more frames mix what its last events started.
    for (int step = 0, after = 0; step < 60 * 600 && after < 12; ++step) {
        const int64_t at = base + capture.FramesCaptured();
        game.Step();
        if (bot.Done())
            ++after;
        else
            bot.Update();

        UIManager* ui = UIManager::Instance;
        ASSERT_NE(ui, nullptr);
        const std::pair<const engine::Component*, const char*> screens[] = {
            {ui->mainSceneUIView.get(), "sounds/whoosh"},    {ui->createPoleDanceUIView.get(), "sounds/whoosh"},
            {ui->selectOutfitUIVIew.get(), "sounds/whoosh"}, {ui->selectShoesUIView.get(), "sounds/whoosh"},
            {ui->onShowUIView.get(), "sounds/whoosh"},       {ui->resultUIView.get(), "sounds/cheer"},
            {ui->lockPanel.get(), "sounds/fanfare"}};
        for (const auto& [screen, sound] : screens) {
            const bool on = screen->Owner().ActiveSelf();
            if (on && !wasOn[&screen->Owner()]) events.push_back({screen->Owner().Name() + " opens", sound, at});
            wasOn[&screen->Owner()] = on;
        }
        const engine::Ref<engine::Text> scores[3] = {ui->resultUIView->Score1, ui->resultUIView->Score2,
                                                     ui->resultUIView->Score3};
        for (int i = 0; i < 3; ++i) {
            const std::string& text = scores[i]->text;
            if (!text.empty() && scoresShown[i].empty()) events.push_back({"a score pops", "sounds/pop", at});
            scoresShown[i] = text;
        }
        const int landed = ui->onShowUIView->CoinsLanded();
        for (int i = coinsLanded; i < landed; ++i) events.push_back({"a coin lands", "sounds/coin", at});
        coinsLanded = landed;

        // Every sound that has started so far, and each one compared with the mix once its first stretch is out
        // (by then every other sound that overlaps that stretch has started too).
        const std::vector<float>& out = capture.Output();
        const auto& starts = capture.Starts();
        for (; logged < starts.size(); ++logged) {
            const auto& s = starts[logged];
            const std::string path = soundOf.count(s.clip->Name()) ? soundOf[s.clip->Name()] : s.clip->Name();
            if (!path.starts_with("music/")) effects.push_back({path, s.clip, base + s.frame, s.gain});
        }
        const int64_t mixed = base + capture.FramesCaptured();
        for (; checked < effects.size(); ++checked) {
            const StartedSound& e = effects[checked];
            if (e.frame + std::min<int64_t>(e.clip->Frames(), kWindow) > mixed) break;
            heard.push_back({e.path, e.frame, e.gain, Unexplained(out, base, e, effects)});
        }
        if (checked == effects.size() && logged == starts.size()) {
            base += capture.FramesCaptured();
            capture.Clear();
            logged = 0;
        }
    }
    ASSERT_TRUE(bot.Done()) << "the bot stopped in phase " << AutoPlay::PhaseName(bot.CurrentPhase());

    std::map<std::string, int> eventCount;
    for (const Event& e : events) ++eventCount[e.sound];
    for (const char* sound : {"sounds/whoosh", "sounds/cheer", "sounds/fanfare", "sounds/pop", "sounds/coin"})
        EXPECT_GT(eventCount[sound], 0) << "no event played " << sound;

    const double gap = 0.25 * AudioClip::kSampleRate;
    for (const Event& e : events) {
        // A landing coin is heard when one was heard less than a gap before; every other event has a sound of
        // its own, starting in its frame's buffer or, for what happens after the frame's mix, in the next.
        const bool thinned = e.sound == "sounds/coin";
        const auto found = std::ranges::find_if(heard, [&](const Heard& h) {
            if (h.sound != e.sound) return false;
            if (thinned) return h.frame <= e.frame + kFramesPerStep && e.frame - h.frame < gap + kFramesPerStep;
            return h.frame == e.frame || h.frame == e.frame + kFramesPerStep;
        });
        ASSERT_NE(found, heard.end()) << e.what << " at sample frame " << e.frame << ": no " << e.sound;
        EXPECT_GE(found->gain, 0.5f) << e.what;
        EXPECT_LT(found->unexplained, 0.01) << e.what << ": " << e.sound << " not in the mix from its first sample";
    }

    // Every button answers a tap with its click, whole from its first sample. A level takes at least nine taps
    // (start, four moves, three nexts, Get), so four levels give at least 36 clicks.
    size_t clicks = 0;
    for (const Heard& h : heard) {
        if (h.sound != "sounds/tap") continue;
        ++clicks;
        EXPECT_GE(h.gain, 0.5f) << "a tap's click at sample frame " << h.frame;
        EXPECT_LT(h.unexplained, 0.01) << "a tap's click at sample frame " << h.frame << " lost its start";
    }
    EXPECT_GE(clicks, 36u);

    // The coins' stream: one sound at most every gap, far fewer sounds than coins.
    std::vector<int64_t> coinSounds;
    for (const Heard& h : heard)
        if (h.sound == "sounds/coin") coinSounds.push_back(h.frame);
    for (size_t i = 1; i < coinSounds.size(); ++i)
        EXPECT_GE(static_cast<double>(coinSounds[i] - coinSounds[i - 1]), gap - kFramesPerStep);
    EXPECT_LE(coinSounds.size() * 2, static_cast<size_t>(coinsLanded));
}

}  // namespace
