// Builds without a sound device of their own (the web build until it has one): the game plays silently, its
// playback still advancing with the frames through the null backend.
#include "engine/audio/AudioBackend.h"

namespace engine {

std::unique_ptr<AudioBackend> OpenDeviceAudioBackend(std::string& error) {
    error = "this build has no sound device";
    return nullptr;
}

}  // namespace engine
