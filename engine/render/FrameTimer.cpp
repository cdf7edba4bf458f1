/*
 * Derives the last frame's length and a windowed frame rate from tick times; the first tick only
 * sets the starting point.
 */
#include "engine/render/FrameTimer.h"

namespace engine {

void FrameTimer::Tick(Clock::time_point now) {
    if (!m_started) {
        m_started = true;
        m_last = m_windowStart = now;
        return;
    }
    m_lastFrame = std::chrono::duration<float>(now - m_last).count();
    m_last = now;
    ++m_windowFrames;
    const float window = std::chrono::duration<float>(now - m_windowStart).count();
    // 31 frames in 0.51 s give about 60.8.
    if (window >= kWindowSeconds) {
        m_fps = static_cast<float>(m_windowFrames) / window;
        m_windowFrames = 0;
        m_windowStart = now;
    }
}

}  // namespace engine
