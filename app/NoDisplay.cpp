// A build with no display of its own (the web build run under node): nothing is drawn and no window sends
// events; the frame loop steps a fixed 1/60 s like any headless run, and the scripted pointer plays.
#include "app/Display.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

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
    void AfterFrame(double) override {}
    void DrawFrames(bool) override {}
    void Resize(int width, int height) override { engine::Platform::SetScreenSize(width, height); }
    void OnResized(std::function<void(int, int)>) override {}
    bool Draws() const override { return false; }
    std::string FrameTimes() const override { return {}; }
};

}  // namespace

std::unique_ptr<Display> Display::Open(engine::Engine&, const DisplayOptions&) {
    return std::make_unique<NoDisplay>();
}
