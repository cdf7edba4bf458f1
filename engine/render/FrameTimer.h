#pragma once
// Wall-clock frame timing for the FPS overlay and the benchmarks: frames per second averaged over half a
// second, and the time of the last frame.
#include <chrono>

namespace engine {

class FrameTimer {
public:
    using Clock = std::chrono::steady_clock;

    // Marks the start of a frame.
    void Tick() { Tick(Clock::now()); }
    void Tick(Clock::time_point now);

    // Averaged over the last full window (0 until one has passed).
    [[nodiscard]] float Fps() const { return m_fps; }
    // Seconds between the last two ticks.
    [[nodiscard]] float LastFrameSeconds() const { return m_lastFrame; }

private:
    static constexpr float kWindowSeconds = 0.5f;
    bool m_started = false;
    Clock::time_point m_last{};
    Clock::time_point m_windowStart{};
    int m_windowFrames = 0;
    float m_fps = 0.0f;
    float m_lastFrame = 0.0f;
};

}  // namespace engine
