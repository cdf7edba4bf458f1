#pragma once
// The default audio device through SDL. SDL's audio thread runs the mixing callback; it only reads the voice
// snapshot the main thread last published, under a lock, and mixes it with a play position of its own per voice
// (VoiceMixer), so that sounds run on smoothly between frames and start at their first sample.
#include "engine/audio/AudioBackend.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    // The open device, or nullptr (with the reason in `error`) when there is none.
    static std::unique_ptr<SdlAudioBackend> Open(std::string& error);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    void Publish(std::vector<VoiceSnapshot> voices) override;
    [[nodiscard]] const char* Name() const override { return "sdl"; }

private:
    SdlAudioBackend() = default;
    static void Callback(void* self, uint8_t* stream, int bytes);
    void Fill(float* out, int frames);

    uint32_t m_device = 0;
    std::mutex m_mutex;
    std::shared_ptr<const std::vector<VoiceSnapshot>> m_published;  // guarded by m_mutex
    VoiceMixer m_mixer;                                             // device thread only
};

}  // namespace engine
