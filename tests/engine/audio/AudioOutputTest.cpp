// What an output mixes from the voices the main thread publishes: a sound starts at its first sample in the very
// next buffer, keeps every sample to its end whatever the frame rate and the device's pace, and falls silent at
// once when stopped.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/CaptureAudioBackend.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// A click-like sound whose every sample differs: a decaying ramp, left and right apart.
std::shared_ptr<const AudioClip> Click(float seconds) {
    const auto frames = static_cast<size_t>(std::lround(seconds * AudioClip::kSampleRate));
    std::vector<float> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const float fade = 1.0f - static_cast<float>(i) / static_cast<float>(frames);
        samples[i * 2] = 0.5f * fade;
        samples[i * 2 + 1] = -0.25f * fade;
    }
    return std::make_shared<AudioClip>("click", std::move(samples));
}

double Energy(std::span<const float> samples) {
    double sum = 0.0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return sum;
}

class Output : public ::testing::Test {
protected:
    Engine engine;
    AudioSource& source = engine.CreateObject("speaker").AddComponent<AudioSource>();
    AudioSystem& audio = engine.GetSubsystem<AudioSystem>();

    CaptureAudioBackend& Capture(int framesPerPublish) {
        return static_cast<CaptureAudioBackend&>(
            audio.UseBackend(std::make_unique<CaptureAudioBackend>(framesPerPublish)));
    }
};

TEST_F(Output, NewSoundStartsAtItsFirstSampleInTheNextBuffer) {
    auto& capture = Capture(735);  // a device pulling 1/60 s per frame
    engine.Step(1.0f / 60.0f);
    capture.Clear();
    const auto click = Click(0.08f);
    source.PlayOneShot(click, 0.5f);
    engine.Step(1.0f / 60.0f);
    const std::vector<float>& out = capture.Output();
    ASSERT_EQ(out.size(), 735u * 2);
    for (size_t i : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{200}, size_t{1469}})
        EXPECT_FLOAT_EQ(out[i], click->Samples()[i] * 0.5f) << "sample " << i;
}

// However the frames and the device's buffers fall, the whole sound comes out once: nothing lost at its start,
// nothing cut from its tail, nothing played twice.
TEST(OutputPace, EverySampleIsHeardAtAnyPace) {
    const struct {
        float frame;
        int devicePull;  // 0: in step with the frames; else the device's own buffer, pulled on its own clock
        float clipSeconds;
    } cases[] = {
        {1.0f / 60.0f, 0, 0.08f},    {1.0f / 30.0f, 0, 0.08f},   {1.0f / 60.0f, 1024, 0.08f},
        {1.0f / 30.0f, 1024, 0.08f}, {1.0f / 60.0f, 0, 0.005f},  {1.0f / 30.0f, 1024, 0.005f},
        {1.0f / 60.0f, 512, 0.6f},   {1.0f / 20.0f, 2048, 0.6f},
    };
    for (const auto& c : cases) {
        Engine fresh;
        AudioSource& source = fresh.CreateObject("speaker").AddComponent<AudioSource>();
        const int inStep = static_cast<int>(std::lround(c.frame * AudioClip::kSampleRate));
        auto& capture = static_cast<CaptureAudioBackend&>(fresh.GetSubsystem<AudioSystem>().UseBackend(
            std::make_unique<CaptureAudioBackend>(c.devicePull == 0 ? inStep : 0)));
        const auto click = Click(c.clipSeconds);
        double pulled = 0.0;  // sample frames the device is due, by the game's clock
        for (int frame = 0; frame < 60; ++frame) {
            if (frame == 3) source.PlayOneShot(click);
            fresh.Step(c.frame);
            pulled += c.frame * AudioClip::kSampleRate;
            while (c.devicePull > 0 && capture.FramesCaptured() + c.devicePull <= pulled) capture.Pull(c.devicePull);
        }
        const std::string where = "frame " + std::to_string(c.frame) + " pull " + std::to_string(c.devicePull) +
                                  " clip " + std::to_string(c.clipSeconds);
        EXPECT_FALSE(source.IsPlaying()) << where;
        EXPECT_NEAR(Energy(capture.Output()), Energy(click->Samples()), 1e-6 * Energy(click->Samples())) << where;
        // The first sample heard is the sound's first sample.
        const auto& out = capture.Output();
        const auto first = std::ranges::find_if(out, [](float s) { return s != 0.0f; });
        ASSERT_NE(first, out.end()) << where;
        EXPECT_FLOAT_EQ(*first, click->Samples()[0]) << where;
    }
}

TEST_F(Output, StoppedFallsSilentAndResumedGoesOnWhereItWasHeld) {
    auto& capture = Capture(735);
    source.clip = Click(1.0f);
    source.loop = true;
    source.Play();
    for (int i = 0; i < 10; ++i) engine.Step(1.0f / 60.0f);
    source.Pause();
    engine.Step(1.0f / 60.0f);
    const size_t held = capture.Output().size();
    EXPECT_EQ(Energy(std::span<const float>(capture.Output()).subspan(held - 735 * 2)), 0.0);
    source.UnPause();
    engine.Step(1.0f / 60.0f);
    // Ten frames were heard before the pause; the eleventh frame of the sound comes next, not the first.
    EXPECT_FLOAT_EQ(capture.Output()[held], source.clip->Samples()[735 * 10 * 2]);
    source.Stop();
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(Energy(std::span<const float>(capture.Output()).subspan(capture.Output().size() - 735 * 2)), 0.0);
}

}  // namespace
