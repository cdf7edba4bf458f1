// A display that draws: the desktop's SDL window (or the offscreen driver), or the browser's canvas, with the
// renderer and the device's own pointer (the mouse and fingers).
#include "app/Display.h"

#include "engine/core/Log.h"
#include "engine/input/DeviceInputBackend.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

#include <fmt/format.h>

#include <optional>

namespace {

// The renderer and the input backend belong to the engine and are only pointed to here, so the
// engine has to outlive this display. Methods other than the window's own use m_renderer without a
// null check, which holds because Open hands out only a display whose window opened.
class WindowDisplay final : public Display {
public:
    WindowDisplay(engine::Engine& engine, const DisplayOptions& options)
        : m_window({.width = options.width, .height = options.height, .headless = options.headless}),
          m_headless(options.headless) {
        // A constructor has no return value to report failure with, so it stops here with
        // m_renderer still null, and Open then asks IsOpen.
        if (!m_window.IsOpen()) return;
        m_renderer = &engine.GetSubsystem<engine::Renderer>();
        m_renderer->Attach(m_window);
        m_renderer->showFps = options.showFps;
        // Without player input no backend is added and m_input stays null. The size comes from the
        // opened window, not from the requested options.
        if (options.playerInput)
            m_input = &engine.GetSubsystem<engine::InputSystem>().AddBackend(
                std::make_unique<engine::DeviceInputBackend>(m_window.Size().x, m_window.Size().y));
    }

    [[nodiscard]] bool IsOpen() const { return m_window.IsOpen(); }
    [[nodiscard]] const std::string& Error() const { return m_window.Error(); }

    bool Headless() const override { return m_headless; }
    bool QuitRequested() const override { return m_window.QuitRequested(); }
    void PollEvents() override {
        // The window is polled even when m_input is null; only the handing on of events to the
        // game is skipped.
        m_window.PollEvents([this](const SDL_Event& event) {
            if (m_input) m_input->HandleEvent(event);
        });
    }
    void PrepareFirstFrame() override {
        if (m_renderer->drawFrames) m_renderer->PrepareFirstFrame();
    }
    void Present() override { m_window.Present(); }
    bool SaveScreenshot(const std::filesystem::path& file) override { return m_renderer->SaveScreenshot(file); }
    void StartScreenshotSeries(const std::filesystem::path& file, double intervalSeconds) override {
        m_series.emplace(file, intervalSeconds);
    }
    void AfterFrame(double realtime) override {
        if (m_series) m_series->Update(*m_renderer, realtime);
    }
    // This only sets a flag, so it must come before the engine step it is meant for. When a window
    // has three steps due, the frame loop passes false, false, true, and only the third draws.
    void DrawFrames(bool draw) override { m_renderer->drawFrames = draw; }
    void Resize(int width, int height) override { m_window.SetSize(width, height); }
    void OnResized(std::function<void(int, int)> handler) override {
        // The handler is moved into the window's event and outlives this call, so whatever it
        // captures must stay alive as long as the window can change size.
        m_window.resized.Add([handler = std::move(handler)](glm::ivec2 size) { handler(size.x, size.y); });
    }
    bool Draws() const override { return true; }
    std::string FrameTimes() const override {
        const engine::FrameTimer& timer = m_renderer->Timer();
        // A frame at 60 Hz has 16.7 ms.
        return fmt::format(
            "Frames: {}, mean {:.2f} ms, 99th percentile {:.2f} ms, worst {:.2f} ms, {} of 16.7 ms or more",
            timer.Frames(), timer.MeanSeconds() * 1000.0, timer.PercentileSeconds(0.99) * 1000.0f,
            timer.WorstSeconds() * 1000.0f, timer.FramesTakingAtLeast(1.0f / 60.0f));
    }
    std::string FirstFrame() const override {
        // Tested before use, since there is no record until a first frame has been drawn.
        const auto& first = m_renderer->FirstFrame();
        return first ? engine::Describe(*first) : std::string();
    }
    std::vector<std::string> SlowestFrames() const override {
        std::vector<std::string> lines;
        for (const engine::FrameRecord& record : m_renderer->Slowest().Frames())
            lines.push_back(engine::Describe(record));
        return lines;
    }

private:
    engine::Window m_window;
    bool m_headless;
    engine::Renderer* m_renderer = nullptr;
    engine::DeviceInputBackend* m_input = nullptr;
    std::optional<engine::ScreenshotSeries> m_series;
};

}  // namespace

std::unique_ptr<Display> Display::Open(engine::Engine& engine, const DisplayOptions& options) {
    auto display = std::make_unique<WindowDisplay>(engine, options);
    if (!display->IsOpen()) {
        // The message is read from the display before the return destroys it; RunGame turns the
        // nullptr into exit status 1.
        engine::Log::Error("cannot open the game's window: {}", display->Error());
        return nullptr;
    }
    return display;
}
