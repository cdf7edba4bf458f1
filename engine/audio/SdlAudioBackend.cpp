/*
 * Plays the published voices through SDL, with the mixing done in the device's callback. Publish
 * swaps in a new read-only list and Fill takes a shared reference to it, so the mutex covers only
 * a pointer swap or copy, never the mixing. The same list is mixed by each callback until another
 * replaces it.
 */
#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>

namespace engine {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Created before the device is opened because the callback gets its address; it stays on the
    // heap, so returning the pointer does not move it.
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    SDL_AudioSpec want{};
    want.freq = AudioClip::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioClip::kChannels;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = backend.get();
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the device really takes.
    backend->m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (backend->m_device == 0) {
        error = SDL_GetError();
        // m_device is still 0 here, so the destructor will not undo SDL_InitSubSystem; it has to
        // be done now.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens a device paused; the callbacks begin with this call.
    SDL_PauseAudioDevice(backend->m_device, 0);
    return backend;
}

std::unique_ptr<AudioBackend> OpenDeviceAudioBackend(std::string& error) {
    return SdlAudioBackend::Open(error);
}

SdlAudioBackend::~SdlAudioBackend() {
    if (m_device) {
        SDL_CloseAudioDevice(m_device);  // waits for a running callback to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioBackend::Publish(std::vector<VoiceSnapshot> voices) {
    // Declared before the lock, so it is destroyed after the unlock and the callback need not wait
    // while a list is freed.
    auto snapshot = std::make_shared<const std::vector<VoiceSnapshot>>(std::move(voices));
    std::lock_guard lock(m_mutex);
    m_published.swap(snapshot);
    // The old snapshot is released here, outside the device thread's reach.
}

void SdlAudioBackend::Callback(void* self, uint8_t* stream, int bytes) {
    // With two channels of 4-byte floats, 8192 bytes make 1024 frames.
    static_cast<SdlAudioBackend*>(self)->Fill(reinterpret_cast<float*>(stream),
                                              bytes / static_cast<int>(sizeof(float) * AudioClip::kChannels));
}

void SdlAudioBackend::Fill(float* out, int frames) {
    std::shared_ptr<const std::vector<VoiceSnapshot>> voices;
    {
        std::lock_guard lock(m_mutex);
        voices = m_published;
    }
    std::span<float> buffer(out, static_cast<size_t>(frames) * AudioClip::kChannels);
    m_mixer.Mix(voices ? std::span<const VoiceSnapshot>(*voices) : std::span<const VoiceSnapshot>(), buffer);
}

}  // namespace engine
