#pragma once
// A sound decoded once to float PCM at the mixer's format: 44100 Hz, two interleaved channels.
// Loaded from WAV (8/16/24/32-bit integer or 32-bit float PCM, any rate and channel count) or Ogg Vorbis;
// mono is played on both channels, channels past the second are dropped, other rates are resampled.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr std::array<std::string_view, 2> kExtensions{".wav", ".ogg"};

    // nullptr and one error line naming the file when it cannot be read.
    static std::shared_ptr<AudioClip> LoadFromFile(const std::filesystem::path& file);
    // From a file's bytes; `format` is "wav" or "ogg". `label` names the source in error lines.
    static std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, std::string_view format,
                                             const std::string& label);
    // From samples already at the mixer's format (generated sounds, tests).
    AudioClip(std::string name, std::vector<float> interleavedStereo);

    [[nodiscard]] const std::string& Name() const { return m_name; }
    // Seconds.
    [[nodiscard]] float Length() const { return static_cast<float>(Frames()) / kSampleRate; }
    [[nodiscard]] int64_t Frames() const { return static_cast<int64_t>(m_samples.size() / kChannels); }
    [[nodiscard]] const std::vector<float>& Samples() const { return m_samples; }

private:
    std::string m_name;
    std::vector<float> m_samples;
};

}  // namespace engine
