#pragma once
// Where the mixed sound goes. The main thread publishes the playing voices once per frame.
#include "engine/audio/AudioMix.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Publish(std::vector<VoiceSnapshot> voices) = 0;
    [[nodiscard]] virtual const char* Name() const = 0;
};

// No device: playback still advances with the frames, nothing is heard.
class NullAudioBackend : public AudioBackend {
public:
    void Publish(std::vector<VoiceSnapshot>) override {}
    [[nodiscard]] const char* Name() const override { return "null"; }
};

// The platform's sound device (SDL's on the desktop), or nullptr with the reason in `error` when there is none.
// Which device a build has is chosen by the build (engine/audio/CMakeLists.txt).
std::unique_ptr<AudioBackend> OpenDeviceAudioBackend(std::string& error);

}  // namespace engine
