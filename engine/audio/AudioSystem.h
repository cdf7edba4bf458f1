#pragma once
// Plays the audio sources of an engine: advances their playback once per frame (FramePhase::Render) by the
// frame's unscaled time (sound does not slow down with Time::timeScale) and hands the playing voices to the
// backend: the null backend (the default: headless runs and tests) or the SDL device.
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

#include <memory>
#include <vector>

namespace engine {

class AudioSystem : public Subsystem {
public:
    explicit AudioSystem(Engine& engine);
    void Tick(FramePhase phase) override;

    // Opens the default device; without one, keeps the null backend and says so in one info line.
    bool UseDeviceBackend();
    void UseNullBackend();
    // Any other output (a capture in tests); nullptr goes back to the null backend.
    AudioBackend& UseBackend(std::unique_ptr<AudioBackend> backend);
    [[nodiscard]] const char* BackendName() const { return m_backend->Name(); }

    // Mixes `frames` frames of what plays now, from where the main thread has each sound, into interleaved stereo
    // (nothing moves on). What a player hears is what an output mixes from the published voices, which start at
    // their first sample: see CaptureAudioBackend.
    [[nodiscard]] std::vector<float> RenderMix(int frames) const;
    // The voices as they would be published now.
    [[nodiscard]] std::vector<VoiceSnapshot> Snapshot() const;

    // Sources call these when they become enabled and active, and when they stop.
    void Add(AudioSource& source);
    void Remove(AudioSource& source);

private:
    // Seconds an ended sound stays listed: longer than any output's buffer.
    static constexpr double kEndingListed = 0.5;
    struct Ending {
        VoiceSnapshot voice;
        double left = 0.0;
    };
    // Appends the voices of the playing sources; `gains` holds each source's gain in m_sources order (nullptr:
    // worked out here).
    void AddVoices(std::vector<VoiceSnapshot>& voices, const float* gains) const;

    std::unique_ptr<AudioBackend> m_backend;
    std::vector<Ref<AudioSource>> m_sources;
    std::vector<Ending> m_ending;
    // Kept between frames so that a frame allocates only the list it hands over, at about last frame's size.
    std::vector<float> m_gains;
    std::vector<AudioSource::Voice> m_endedVoices;
    size_t m_voicesLastFrame = 0;
};

}  // namespace engine
