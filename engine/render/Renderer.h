#pragma once
// The renderer: draws the scene and the canvases into a Window every frame (FramePhase::Render), and serves
// the media layer's render backend (Camera::Render, Texture::ReadPixels, blits into render textures).
//
// Each frame: the canvases are laid out; cameras with a target texture draw into it, then the cameras of the
// screen, each list in depth order (lower first), each clearing as its clear flags say and followed by its
// camera-mode canvases; then the overlay canvases are drawn over the screen (see CanvasPass.h), then the FPS
// overlay when it is on. Without an attached window the renderer does nothing, so
// game logic and its tests never need a GPU.
//
// App flow (see Window.h for the loop):
//     auto& renderer = engine.GetSubsystem<engine::Renderer>();
//     if (!renderer.Attach(window)) ...;        // also installs the render backend
//     renderer.showFps = true;                   // optional
//     ... loop: PollEvents, engine.Step(dt), window.Present() ...
//     renderer.SaveScreenshot("shot.png");       // the frame as last drawn
#include "engine/core/Engine.h"
#include "engine/media/RenderBackend.h"
#include "engine/media/Texture.h"
#include "engine/render/FrameQueue.h"
#include "engine/render/FrameReport.h"
#include "engine/render/FrameTimer.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>

namespace engine {

class CanvasPass;
class Camera;
class GpuCache;
class QuadBatch;
class ScenePass;
class Window;
struct GpuTarget;

struct FrameStats {
    int drawCalls = 0;        // every draw call of the frame but the FPS overlay's
    int sceneDrawCalls = 0;   // meshes and particles of every camera
    int canvasDrawCalls = 0;  // canvas images and texts (the FPS overlay is not counted)
    int triangles = 0;
    int cameras = 0;
};

class Renderer : public Subsystem, public RenderBackend {
public:
    explicit Renderer(Engine& engine);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws into `window` from now on and becomes the render backend. False (with one error line) when the
    // window has no GL context or the shaders do not build; the renderer then stays detached.
    bool Attach(Window& window);
    // Frees every GPU copy and stops drawing; also happens when the window closes.
    void Detach();
    [[nodiscard]] bool IsAttached() const { return m_window != nullptr; }
    [[nodiscard]] Window* AttachedWindow() const { return m_window; }

    void Tick(FramePhase phase) override;
    // The whole frame into the window's back buffer (what Tick does in the render phase).
    void RenderFrame();
    // Start-up, after the scene is loaded and before the first frame: builds every mesh program and has the
    // driver compile each program for every state the passes use (see Prewarm.h), then draws the loaded scene
    // once, unseen, so that its textures, meshes and texts' glyphs are ready too. The first frame then costs what
    // the next ones do, less its scene's start. Once per attached window; later calls only draw.
    void PrepareFirstFrame();

    // The current frame drawn again offscreen at the window's size, as an RGBA texture (bottom row first);
    // nullptr when detached. Nothing changes between a frame's end and the next Step, so this is the frame
    // the player last saw.
    [[nodiscard]] std::shared_ptr<Texture> CaptureFrame();
    // CaptureFrame() written as a PNG file (folders are made). False with one error line on failure.
    bool SaveScreenshot(const std::filesystem::path& file);

    // Draws the frames per second and the frame time in the top-left corner.
    bool showFps = false;
    // Off: the render phase draws nothing, and only CaptureFrame and SaveScreenshot draw (a headless replay draws
    // just the frames it saves; a window that steps several frames at once draws the last one).
    bool drawFrames = true;
    // What the screen shows where no camera draws.
    glm::vec4 screenClearColor{0.0f, 0.0f, 0.0f, 1.0f};

    [[nodiscard]] const FrameStats& LastFrameStats() const { return m_stats; }
    // Frames are timed from the end of one render to the end of the next.
    [[nodiscard]] const FrameTimer& Timer() const { return m_timer; }
    // The slowest frames drawn so far, with what each did for the first time.
    [[nodiscard]] const SlowestFrames& Slowest() const { return m_slowest; }
    // The first frame drawn (the game's start: its step runs every component's start), once there was one.
    [[nodiscard]] const std::optional<FrameRecord>& FirstFrame() const { return m_firstFrame; }
    // What the renderer (and the game's asset loads) have done so far, in running totals.
    [[nodiscard]] FrameWork WorkSoFar() const;
    [[nodiscard]] GpuCache* Cache() const { return m_cache.get(); }
    // The frames handed to the driver and not yet seen done (at most one between frames).
    [[nodiscard]] const FrameQueue& Frames() const { return m_frames; }

    // RenderBackend.
    void RenderCamera(Camera& camera) override;
    void ReadPixels(const RenderTexture* source, const Rect& rect, Texture& into, int destX, int destY) override;
    void Blit(const Texture& source, RenderTexture& target) override;
    void UploadAhead(std::shared_ptr<const Texture> texture) override;
    void UploadAhead(std::shared_ptr<const Mesh> mesh) override;
    // What waits to be uploaded ahead.
    [[nodiscard]] size_t UploadsWaiting() const { return m_waitingTextures.size() + m_waitingMeshes.size(); }

private:
    void DrawFrame(unsigned screenFramebuffer, FrameStats& stats);
    void DrawCamera(Camera& camera, FrameStats& stats);
    void DrawCanvases(const Camera* camera, const Rect& screenRect, const Rect& viewport, FrameStats& stats);
    void DrawFpsOverlay();
    void UploadWaiting();
    void OnWindowClosing();

    Engine& m_engine;
    Window* m_window = nullptr;
    unsigned m_closingToken = 0;
    std::unique_ptr<GpuCache> m_cache;
    std::unique_ptr<QuadBatch> m_quads;
    std::unique_ptr<ScenePass> m_scene;
    std::unique_ptr<CanvasPass> m_canvas;
    // Where "the screen" is while drawing: the window's framebuffer, or the capture target.
    unsigned m_screenFramebuffer = 0;
    FrameStats* m_frameStats = nullptr;
    FrameStats m_stats;
    FrameTimer m_timer;
    SlowestFrames m_slowest;
    std::optional<FrameRecord> m_firstFrame;
    FrameWork m_workBefore;  // the totals at the end of the last frame
    bool m_timing = false;   // the timer has been started
    bool m_prewarmed = false;
    std::deque<std::weak_ptr<const Texture>> m_waitingTextures;
    std::deque<std::weak_ptr<const Mesh>> m_waitingMeshes;
    FrameQueue m_frames;
    bool m_warnedFont = false;
};

// "shots/run.png" and 3 give "shots/run-0003.png" (for --screenshot-every).
[[nodiscard]] std::filesystem::path NumberedScreenshotPath(const std::filesystem::path& file, int index);

// Saves a numbered screenshot every `intervalSeconds` of the time given to Update (the app passes the time
// since start): name-0001.png at the first interval, name-0002.png at the next...
class ScreenshotSeries {
public:
    ScreenshotSeries(std::filesystem::path file, double intervalSeconds);
    // Saves at most one shot per call, when the next interval has been reached.
    void Update(Renderer& renderer, double elapsedSeconds);
    // True when a shot is due at `elapsedSeconds`; the series then counts every interval reached by then, so a
    // long frame (or an interval shorter than a frame) gives one shot, and the next is an interval ahead.
    [[nodiscard]] bool Advance(double elapsedSeconds);
    // Shots written so far.
    [[nodiscard]] int Saved() const { return m_saved; }

private:
    std::filesystem::path m_file;
    double m_interval;
    std::int64_t m_reached = 0;  // whole intervals reached so far
    int m_taken = 0;
    int m_saved = 0;
};

}  // namespace engine
