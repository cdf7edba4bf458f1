#pragma once
// What the game is shown on, chosen by the build (app/CMakeLists.txt): the desktop's window (or SDL's offscreen
// surface when headless) with the renderer and the SDL mouse and fingers, or no display at all in a build that
// has none yet (the web build run under node), where the game plays exactly the same without drawing.
#include "engine/core/Engine.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct DisplayOptions {
    int width = 540;
    int height = 960;
    bool headless = false;
    bool showFps = false;
    // False: the window's mouse and fingers play no part (a replay's input is its file's alone).
    bool playerInput = true;
};

class Display {
public:
    // The platform's display attached to `engine`, or nullptr after one error line saying why.
    static std::unique_ptr<Display> Open(engine::Engine& engine, const DisplayOptions& options);
    virtual ~Display() = default;

    // Nobody watches in real time: the frame loop steps a fixed 1/60 s, as fast as it can.
    [[nodiscard]] virtual bool Headless() const = 0;
    // The player closed the window.
    [[nodiscard]] virtual bool QuitRequested() const = 0;
    // Hands the pending window events to the input system.
    virtual void PollEvents() = 0;
    // Gets what the loaded scene draws ready before the first frame (a display that draws draws it once, unseen).
    virtual void PrepareFirstFrame() {}
    // Shows what was drawn this frame.
    virtual void Present() = 0;
    // Writes the frame as last drawn; false after an error line.
    virtual bool SaveScreenshot(const std::filesystem::path& file) = 0;
    // With --screenshot-every: a numbered shot every `intervalSeconds`; the frame loop calls AfterFrame.
    virtual void StartScreenshotSeries(const std::filesystem::path& file, double intervalSeconds) = 0;
    virtual void AfterFrame(double realtime) = 0;
    // Off: steps draw nothing and only SaveScreenshot draws (a headless replay; a window stepping several frames
    // at once draws the last).
    virtual void DrawFrames(bool draw) = 0;
    // The screen becomes this size (a replay's recorded resize).
    virtual void Resize(int width, int height) = 0;
    // Called with the new size whenever the screen changes size (a recording writes it down).
    virtual void OnResized(std::function<void(int width, int height)> handler) = 0;
    // Whether this display draws at all (screenshots need it).
    [[nodiscard]] virtual bool Draws() const = 0;
    // One line on what the drawn frames cost ("Frames: N, mean ... ms, ..."), or empty when nothing was drawn.
    [[nodiscard]] virtual std::string FrameTimes() const = 0;
    // The slowest drawn frames, slowest first, each with what it did for the first time (one line each).
    [[nodiscard]] virtual std::vector<std::string> SlowestFrames() const { return {}; }
    // The first drawn frame (the game's start) on one line, or empty.
    [[nodiscard]] virtual std::string FirstFrame() const { return {}; }
};
