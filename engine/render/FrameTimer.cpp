/*
 * Collects the time between ticks into running totals, a histogram and a frame-rate window. Tick
 * does all the writing; the two queries walk the histogram, so their cost does not grow with the
 * length of the run.
 */
#include "engine/render/FrameTimer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void FrameTimer::Tick(Clock::time_point now) {
    // The first tick has no earlier one to measure from, so it only starts the clocks.
    if (!m_started) {
        m_started = true;
        m_last = m_windowStart = now;
        return;
    }
    m_lastFrame = std::chrono::duration<float>(now - m_last).count();
    m_last = now;
    ++m_frames;
    m_totalSeconds += m_lastFrame;
    m_worst = std::max(m_worst, m_lastFrame);
    const auto step = static_cast<size_t>(std::max(0.0f, m_lastFrame) / kStepSeconds);
    // The last step gathers every frame too long for the others.
    ++m_histogram[std::min(step, kSteps - 1)];
    ++m_windowFrames;
    const float window = std::chrono::duration<float>(now - m_windowStart).count();
    if (window >= kWindowSeconds) {
        // Divides by the real window length, which can overshoot: 30 frames in 0.6 s give 50.
        m_fps = static_cast<float>(m_windowFrames) / window;
        m_windowFrames = 0;
        m_windowStart = now;
    }
}

std::int64_t FrameTimer::FramesTakingAtLeast(float seconds) const {
    // Rounds because a float division may land just under a whole step, and truncation would then
    // count from the step below.
    const auto first = static_cast<size_t>(std::max(0.0f, std::round(seconds / kStepSeconds)));
    std::int64_t count = 0;
    for (size_t step = std::min(first, kSteps - 1); step < kSteps; ++step) count += m_histogram[step];
    return count;
}

float FrameTimer::PercentileSeconds(double fraction) const {
    if (m_frames == 0) return 0.0f;
    const auto wanted = static_cast<std::int64_t>(std::ceil(std::clamp(fraction, 0.0, 1.0) * m_frames));
    std::int64_t seen = 0;
    for (size_t step = 0; step < kSteps; ++step) {
        seen += m_histogram[step];
        // At least one frame is required, otherwise a fraction of 0 would stop at an empty first
        // step.
        if (seen < std::max<std::int64_t>(wanted, 1)) continue;
        // Frames past the histogram's end are only known by the worst of them.
        if (step == kSteps - 1) return m_worst;
        // Gives the step's upper edge, but not more than the worst frame really took.
        return std::min(static_cast<float>(step + 1) * kStepSeconds, m_worst);
    }
    return m_worst;
}

}  // namespace engine
