#pragma once
// Wall-clock frame timing for the FPS overlay, the benchmarks and the end of an autoplay run: frames per second
// averaged over half a second, the time of the last frame, and over every frame so far the mean, the worst and
// a percentile (from a histogram of 0.1 ms steps up to kLongestCounted; a percentile that falls past it gives the
// worst).
#include <array>
#include <chrono>
#include <cstdint>

namespace engine {

class FrameTimer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr float kLongestCounted = 0.25f;

    // Marks the start of a frame.
    void Tick() { Tick(Clock::now()); }
    void Tick(Clock::time_point now);

    // Averaged over the last full window (0 until one has passed).
    [[nodiscard]] float Fps() const { return m_fps; }
    // Seconds between the last two ticks.
    [[nodiscard]] float LastFrameSeconds() const { return m_lastFrame; }

    // Frames timed so far (ticks after the first).
    [[nodiscard]] std::int64_t Frames() const { return m_frames; }
    [[nodiscard]] double MeanSeconds() const { return m_frames > 0 ? m_totalSeconds / m_frames : 0.0; }
    [[nodiscard]] float WorstSeconds() const { return m_worst; }
    // The time that `fraction` (0.99: the 99th percentile) of the frames took at most, to the step above.
    [[nodiscard]] float PercentileSeconds(double fraction) const;
    // Frames that took `seconds` or longer, to the histogram's step (0.1 ms).
    [[nodiscard]] std::int64_t FramesTakingAtLeast(float seconds) const;

private:
    static constexpr float kWindowSeconds = 0.5f;
    static constexpr float kStepSeconds = 0.0001f;
    static constexpr size_t kSteps = static_cast<size_t>(kLongestCounted / kStepSeconds) + 1;

    bool m_started = false;
    Clock::time_point m_last{};
    Clock::time_point m_windowStart{};
    int m_windowFrames = 0;
    float m_fps = 0.0f;
    float m_lastFrame = 0.0f;
    std::int64_t m_frames = 0;
    double m_totalSeconds = 0.0;
    float m_worst = 0.0f;
    std::array<std::uint32_t, kSteps> m_histogram{};
};

}  // namespace engine
