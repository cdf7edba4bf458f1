// A build with no display of its own (the web build run under node): nothing is drawn and no window sends
// events; the frame loop steps a fixed 1/60 s like any headless run, and the scripted pointer plays.
#include "app/Display.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

namespace {

class NoDisplay final : public Display {
public:
    bool Headless() const override { return true; }
    bool QuitRequested() const override { return false; }
    void PollEvents() override {}
    void Present() override {}
    bool SaveScreenshot(const std::filesystem::path& file) override {
        engine::Log::Error("cannot write the screenshot {}: this build draws nothing", file.string());
        return false;
    }
    void StartScreenshotSeries(const std::filesystem::path& file, double) override { SaveScreenshot(file); }
    // The wall time between the ends of two frames: what a frame of the game costs with nothing drawn.
    void AfterFrame(double) override {
        const auto now = std::chrono::steady_clock::now();
        if (m_last) {
            const double seconds = std::chrono::duration<double>(now - *m_last).count();
            m_totalSeconds += seconds;
            m_worstSeconds = std::max(m_worstSeconds, seconds);
            ++m_frames;
        }
        m_last = now;
    }
    void DrawFrames(bool) override {}
    void Resize(int width, int height) override { engine::Platform::SetScreenSize(width, height); }
    void OnResized(std::function<void(int, int)>) override {}
    bool Draws() const override { return false; }
    std::string FrameTimes() const override {
        if (m_frames == 0) return {};
        return fmt::format("Frames: {} (not drawn), {:.4f} s in all, mean {:.4f} ms, worst {:.2f} ms", m_frames,
                           m_totalSeconds, m_totalSeconds / static_cast<double>(m_frames) * 1000.0,
                           m_worstSeconds * 1000.0);
    }

private:
    std::optional<std::chrono::steady_clock::time_point> m_last;
    std::int64_t m_frames = 0;
    double m_totalSeconds = 0.0;
    double m_worstSeconds = 0.0;
};

}  // namespace

std::unique_ptr<Display> Display::Open(engine::Engine&, const DisplayOptions&) {
    return std::make_unique<NoDisplay>();
}
