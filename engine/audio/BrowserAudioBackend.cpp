// The browser build's sound: Web Audio through a small bridge of our own.
//
// A page has no audio thread we could mix on, so the frame mixes ahead instead: each Publish() tops up what is
// queued to about kLead seconds, mixing the voices into one short stereo buffer that the page schedules right
// after the one before. Browsers start an AudioContext suspended until the player touches the page, so the page
// resumes it on the first tap, click or key; it is suspended again while the page is hidden (nothing is mixed
// then) and resumed when the page comes back. The mixing is the desktop's (VoiceMixer).
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMix.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

constexpr double kLead = 0.12;  // seconds queued ahead: about seven frames at 60 a second
constexpr int kChunk = 1024;    // frames in one scheduled buffer, at most

// clang-format off
EM_JS(int, encore_audio_open, (), {
    var Context = typeof window !== 'undefined' && (window.AudioContext || window.webkitAudioContext);
    if (!Context) return 0;
    var audio = Module['encoreAudio'] = {context: new Context(), next: 0, unlocked: false};
    var unlock = function() {
        audio.unlocked = true;
        if (!document.hidden) audio.context.resume();
        ['touchend', 'mouseup', 'keydown'].forEach(function(type) { removeEventListener(type, unlock, true); });
    };
    ['touchend', 'mouseup', 'keydown'].forEach(function(type) { addEventListener(type, unlock, true); });
    document.addEventListener('visibilitychange', function() {
        if (document.hidden) audio.context.suspend();
        else if (audio.unlocked) audio.context.resume();
    });
    return 1;
});

// Seconds of sound scheduled past the context's clock; -1 while the context is not running.
EM_JS(double, encore_audio_queued, (), {
    var audio = Module['encoreAudio'];
    if (!audio || audio.context.state !== 'running') return -1;
    return Math.max(0, audio.next - audio.context.currentTime);
});

EM_JS(void, encore_audio_push, (const float* samples, int frames, int rate), {
    var audio = Module['encoreAudio'];
    var context = audio.context;
    var buffer = context.createBuffer(2, frames, rate);
    var left = buffer.getChannelData(0);
    var right = buffer.getChannelData(1);
    var base = samples >> 2;
    for (var i = 0; i < frames; ++i) {
        left[i] = HEAPF32[base + 2 * i];
        right[i] = HEAPF32[base + 2 * i + 1];
    }
    var source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    var start = Math.max(audio.next, context.currentTime + 0.01);
    source.start(start);
    audio.next = start + frames / rate;
});
// clang-format on

class BrowserAudioBackend : public AudioBackend {
public:
    void Publish(std::vector<VoiceSnapshot> voices) override {
        // Not running (before the first tap, or while the page is hidden, when the game's frames stop too):
        // nothing is mixed, so each voice waits where this output has it and a new one still starts at its first
        // sample once the page runs again.
        const double queued = encore_audio_queued();
        if (queued < 0.0) return;
        int frames = static_cast<int>((kLead - queued) * AudioClip::kSampleRate);
        while (frames > 0) {
            const int chunk = std::min(frames, kChunk);
            m_buffer.assign(static_cast<size_t>(chunk) * AudioClip::kChannels, 0.0f);
            m_mixer.Mix(voices, m_buffer);
            encore_audio_push(m_buffer.data(), chunk, AudioClip::kSampleRate);
            frames -= chunk;
        }
    }
    [[nodiscard]] const char* Name() const override { return "web audio"; }

private:
    // The desktop device's mixing rule: a voice starts at its first sample, runs on between frames on this
    // output's own clock, and an ended one is played out to its last sample.
    VoiceMixer m_mixer;
    std::vector<float> m_buffer;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenDeviceAudioBackend(std::string& error) {
    if (!encore_audio_open()) {
        error = "this browser has no Web Audio";
        return nullptr;
    }
    return std::make_unique<BrowserAudioBackend>();
}

}  // namespace engine
