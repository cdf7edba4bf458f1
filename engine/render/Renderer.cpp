/*
 * Turns the engine's phase ticks into drawn and measured frames: the Input tick starts the clock
 * once, and the Render tick uploads waiting assets, draws cameras, canvases and overlay, then
 * records the cost. The scene and canvas passes share one GpuCache and one QuadBatch, built in
 * Attach and destroyed in Detach, so a non-null m_window also means that these four exist.
 * m_screenFramebuffer says where the screen currently is; a capture sends the same drawing path to
 * an offscreen target and reads that back with ReadPixels. Screenshots and the timed series build
 * on captures and make no GL calls of their own.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/media/Camera.h"
#include "engine/media/Font.h"
#include "engine/platform/Platform.h"
#include "engine/render/CanvasPass.h"
#include "engine/render/GlyphRun.h"
#include "engine/render/GpuCache.h"
#include "engine/render/Prewarm.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/ScenePass.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Window.h"
#include "engine/resources/Resources.h"

#include <epoxy/gl.h>
#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace engine {

Renderer::Renderer(Engine& engine) : m_engine(engine) {
    // The input phase opens every frame: the first frame is timed from there, its step included.
    engine.Schedule(FramePhase::Input, this);
    engine.Schedule(FramePhase::Render, this);
}

Renderer::~Renderer() {
    // Detach goes first because it needs the window's context to free GPU objects; Unschedule then
    // keeps the engine from ticking a destroyed renderer.
    Detach();
    m_engine.Unschedule(this);
}

// Attaching the same window again keeps all GPU copies. Attaching another one detaches first, so
// when that attempt fails the renderer ends up with no window, not with the old one.
bool Renderer::Attach(Window& window) {
    if (m_window == &window) return true;
    Detach();
    if (!window.IsOpen()) {
        Log::Error("Renderer: the window has no GL context ({})", window.Error());
        return false;
    }
    window.MakeCurrent();
    // The passes hold references to the cache and the batch, so these two are made first, and both
    // teardown paths reset the passes before them.
    m_cache = std::make_unique<GpuCache>();
    m_quads = std::make_unique<QuadBatch>();
    m_scene = std::make_unique<ScenePass>(*m_cache, *m_quads);
    m_canvas = std::make_unique<CanvasPass>(*m_cache, *m_quads);
    if (!m_quads->Init() || !m_scene->Init()) {
        Log::Error("Renderer: the shaders do not build on this GPU; nothing will be drawn");
        m_scene.reset();
        m_canvas.reset();
        m_quads.reset();
        m_cache.reset();
        return false;
    }
    m_window = &window;
    // A new cache brings its own upload totals, so the baseline is taken again here; otherwise the
    // next frame's difference would be measured against the totals of the previous cache.
    m_workBefore = WorkSoFar();
    // The handler captures this, so the token is kept for Detach to remove it before the renderer
    // goes away.
    m_closingToken = window.closing.Add([this] { OnWindowClosing(); });
    SetRenderBackend(this);
    return true;
}

// Does nothing when already detached, so the destructor, a closing window and Attach may all call
// it. The context is made current before anything is freed, since GL deletes objects of the
// current context, and the queued frames are drained while the objects they use still exist. The
// timer and the frame records are kept for a later window.
void Renderer::Detach() {
    if (m_window == nullptr) return;
    m_window->MakeCurrent();
    m_window->closing.Remove(m_closingToken);
    m_frames.Drain();
    m_waitingTextures.clear();
    m_waitingMeshes.clear();
    m_prewarmed = false;
    m_canvas.reset();
    m_scene.reset();
    m_quads.reset();
    m_cache.reset();
    m_window = nullptr;
    // Another renderer may have installed itself since; its registration is left alone.
    if (GetRenderBackend() == this) SetRenderBackend(nullptr);
}

void Renderer::OnWindowClosing() {
    Detach();
}

void Renderer::Tick(FramePhase phase) {
    if (phase == FramePhase::Input && !m_timing && m_window != nullptr && drawFrames) {
        // The game's first frame (its scene starting up) counts as a frame like the others.
        m_timing = true;
        m_timer.Tick();
        m_workBefore = WorkSoFar();
    }
    if (phase == FramePhase::Render && drawFrames) RenderFrame();
}

void Renderer::RenderFrame() {
    if (m_window == nullptr) return;
    const FrameTimer::Clock::time_point begin = FrameTimer::Clock::now();
    m_window->MakeCurrent();
    // Must come before any quad of the frame is added, so that the batch moves on to vertex stores
    // the driver has finished with.
    if (m_quads) m_quads->BeginFrame();
    UploadWaiting();
    FrameStats stats;
    DrawFrame(0, stats);
    // The scene goes to the driver in one piece at the frame's end, and the frame before must be done by then:
    // a driver that draws on its own threads (llvmpipe) otherwise lets frames pile up, each holding the vertex
    // stores it reads, and memory grows with how far the game runs ahead of it.
    m_frames.EndFrame();
    // Copied only once the frame is complete, so LastFrameStats never shows half-counted numbers.
    m_stats = stats;

    // Taken after EndFrame, so time spent there counts as render time. If the last frame ended at
    // 100 ms, this one begins at 110 and ends at 116, the record says 16 ms for the frame and 6 ms
    // for rendering.
    const FrameTimer::Clock::time_point end = FrameTimer::Clock::now();
    // Reached when no Input tick has started the timer, for example when RenderFrame is called
    // directly; the first frame is then timed from its own beginning.
    if (!m_timing) {
        m_timing = true;
        m_timer.Tick(begin);
    }
    m_timer.Tick(end);
    const FrameWork work = WorkSoFar();
    const FrameRecord record{.frame = Time::frameCount,
                             .seconds = m_timer.LastFrameSeconds(),
                             .renderSeconds = std::chrono::duration<float>(end - begin).count(),
                             .work = work.Since(m_workBefore)};
    if (!m_firstFrame) m_firstFrame = record;
    m_slowest.Offer(record);
    m_workBefore = work;
}

// Gives running totals, which callers subtract to get one frame's work. The build and file counts
// are static and outlive a window, while the upload counts belong to the current cache and keep
// their defaults when there is none.
FrameWork Renderer::WorkSoFar() const {
    FrameWork work;
    work.programsBuilt = ShaderProgram::BuildCount();
    work.filesRead = Resources::FilesRead();
    if (m_cache) {
        const GpuCache::Uploads& uploads = m_cache->UploadsSoFar();
        work.texturesUploaded = uploads.textures;
        work.textureBytes = uploads.textureBytes;
        work.meshesUploaded = uploads.meshes;
        work.meshBytes = uploads.meshBytes;
        work.targetsMade = uploads.targets;
    }
    return work;
}

// Leaves the timer, the statistics and the slowest-frame list alone. If timing has not begun, the
// first Input tick takes a new baseline, so the work done here is not charged to the first frame.
void Renderer::PrepareFirstFrame() {
    if (m_window == nullptr) return;
    m_window->MakeCurrent();
    m_quads->BeginFrame();
    // The warming draws and the scene both go to the window's back buffer, which nothing here
    // presents.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!m_prewarmed) {
        const ScreenSize screen = Platform::GetScreenSize();
        glViewport(0, 0, screen.width, screen.height);
        const PrewarmResult warmed = PrewarmDriver(*m_scene, *m_quads, *m_cache);
        Log::Info("Renderer: {} mesh programs built, {} warming draws", warmed.programs, warmed.draws);
        m_prewarmed = true;
    }
    UploadWaiting();
    FrameStats stats;
    DrawFrame(0, stats);
    m_frames.EndFrame();
}

// The queue holds weak pointers, so waiting does not keep an asset alive; one that is dropped
// before its turn is skipped. Requests made while detached are ignored, as there is no cache to
// fill.
void Renderer::UploadAhead(std::shared_ptr<const Texture> texture) {
    if (m_window != nullptr && texture) m_waitingTextures.push_back(texture);
}

void Renderer::UploadAhead(std::shared_ptr<const Mesh> mesh) {
    if (m_window != nullptr && mesh) m_waitingMeshes.push_back(mesh);
}

// A bounded piece a frame: at most kBytesPerFrame of what waits (always at least one, however large), meshes
// first (a model's meshes are wanted with it).
void Renderer::UploadWaiting() {
    constexpr std::int64_t kBytesPerFrame = 512 * 1024;
    std::int64_t bytes = 0;
    bool any = false;
    // One loop serves both queues, which share the budget; the member pointer selects the byte
    // counter to watch. The cost is the growth of that counter, so an asset that needs no upload
    // costs nothing. The budget is tested before each upload: after a 300 KiB mesh a second one
    // still goes (300 is below 512), and at 600 KiB both queues stop until the next frame.
    const auto uploadFrom = [&](auto& waiting, std::int64_t GpuCache::Uploads::*sent, auto upload) {
        while (!waiting.empty() && (!any || bytes < kBytesPerFrame)) {
            const auto asset = waiting.front().lock();
            waiting.pop_front();
            // An expired entry leaves the queue without setting any, so it does not use up the one
            // upload a frame is promised.
            if (!asset) continue;
            const std::int64_t before = m_cache->UploadsSoFar().*sent;
            upload(*asset);
            bytes += m_cache->UploadsSoFar().*sent - before;
            any = true;
        }
    };
    uploadFrom(m_waitingMeshes, &GpuCache::Uploads::meshBytes, [&](const Mesh& mesh) { (void)m_cache->MeshFor(mesh); });
    uploadFrom(m_waitingTextures, &GpuCache::Uploads::textureBytes,
               [&](const Texture& texture) { (void)m_cache->TextureFor(texture); });
}

// Shared by the window's frames, the warm-up and captures, which differ in the framebuffer and in
// where the counts go. Layout runs once before the cameras, because DrawCamera already draws
// canvases.
void Renderer::DrawFrame(unsigned screenFramebuffer, FrameStats& stats) {
    m_cache->CollectReleased();
    // These two members let RenderCamera, when called during this frame, return to the right
    // framebuffer and add to the same counts. The framebuffer stays set on return, so a caller
    // that passed a temporary one has to put it back.
    m_screenFramebuffer = screenFramebuffer;
    m_frameStats = &stats;
    CanvasPass::UpdateLayout(m_engine);

    std::vector<Camera*> cameras = Camera::AllCameras();
    // Cameras that draw into textures go first, so that screen cameras can show what they drew.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        const bool aTexture = a->targetTexture != nullptr;
        const bool bTexture = b->targetTexture != nullptr;
        if (aTexture != bTexture) return aTexture;
        // Stable sorting keeps cameras of equal depth in the order AllCameras gave. A texture
        // camera at depth 5 still precedes a screen camera at depth -1, since depth is compared
        // only within the same kind.
        return a->depth < b->depth;
    });

    const ScreenSize screen = Platform::GetScreenSize();
    glBindFramebuffer(GL_FRAMEBUFFER, screenFramebuffer);
    // The screen is cleared unless a camera clears all of it anyway.
    const bool screenCovered = std::any_of(cameras.begin(), cameras.end(), [](const Camera* c) {
        // A camera over the left half has xMax 0.5 and does not count as covering; neither does
        // one with any other clear flag, as it would leave old pixels showing.
        return !c->targetTexture && c->clearFlags == CameraClearFlags::SolidColor && c->rect.x <= 0.0f &&
               c->rect.y <= 0.0f && c->rect.xMax() >= 1.0f && c->rect.yMax() >= 1.0f;
    });
    if (!screenCovered) {
        glViewport(0, 0, screen.width, screen.height);
        // glClear obeys the scissor box and the depth mask, and earlier passes may have left
        // either set; without these two lines part of the old colour or depth could survive.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(screenClearColor.r, screenClearColor.g, screenClearColor.b, screenClearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | DepthClearBits());
    }

    for (Camera* camera : cameras) DrawCamera(*camera, stats);

    glBindFramebuffer(GL_FRAMEBUFFER, screenFramebuffer);
    const Rect whole{0.0f, 0.0f, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    DrawCanvases(nullptr, whole, whole, stats);
    if (showFps) DrawFpsOverlay();
    // The pointer refers to the caller's local counts and must not outlive this call.
    m_frameStats = nullptr;
}

void Renderer::DrawCamera(Camera& camera, FrameStats& stats) {
    GpuTarget* target = nullptr;
    if (camera.targetTexture) {
        target = m_cache->TargetFor(*camera.targetTexture);
        // Without a target the camera is skipped whole and is not counted in the statistics.
        if (target == nullptr) return;
        glBindFramebuffer(GL_FRAMEBUFFER, target->DrawFramebuffer());
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, m_screenFramebuffer);
    }
    SceneStats scene;
    const Rect viewport = camera.PixelRect();
    m_scene->Render(camera, viewport, scene);
    // Its camera-mode canvases: laid out on the screen, drawn where the camera's view lands in the target.
    const ScreenSize screen = Platform::GetScreenSize();
    const Rect r = camera.rect;
    // Clamping the edges, not the size, keeps the visible part in place: on a 1280 pixel wide
    // screen, x 0.5 with width 0.75 reaches 1.25, is cut to 1, and gives a region from 640 that is
    // 640 wide.
    const float x0 = std::clamp(r.xMin(), 0.0f, 1.0f), x1 = std::clamp(r.xMax(), 0.0f, 1.0f);
    const float y0 = std::clamp(r.yMin(), 0.0f, 1.0f), y1 = std::clamp(r.yMax(), 0.0f, 1.0f);
    const auto w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    DrawCanvases(&camera, Rect{x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h}, viewport, stats);
    // Resolved after the canvases, so that the readable side of the target includes them too.
    if (target != nullptr) GpuCache::Resolve(*target);
    glBindFramebuffer(GL_FRAMEBUFFER, m_screenFramebuffer);
    stats.sceneDrawCalls += scene.drawCalls;
    stats.drawCalls += scene.drawCalls;
    stats.triangles += scene.triangles;
    ++stats.cameras;
}

void Renderer::DrawCanvases(const Camera* camera, const Rect& screenRect, const Rect& viewport, FrameStats& stats) {
    // The batch's counter keeps running and is used by other drawing as well, so the canvases'
    // share is a difference: 12 before and 17 after make 5 draws.
    const int before = m_quads->DrawCalls();
    m_canvas->Render(m_engine, camera, screenRect, viewport);
    const int drawn = m_quads->DrawCalls() - before;
    stats.canvasDrawCalls += drawn;
    stats.drawCalls += drawn;
}

void Renderer::RenderCamera(Camera& camera) {
    if (m_window == nullptr) return;
    m_window->MakeCurrent();
    m_cache->CollectReleased();
    FrameStats scratch;
    // Inside a frame the camera's draws join that frame's totals; outside one they go to a scratch
    // object and are dropped, leaving LastFrameStats as it was.
    DrawCamera(camera, m_frameStats != nullptr ? *m_frameStats : scratch);
}

// Changes only the CPU pixels of the destination; CaptureFrame, for one, calls Apply afterwards. A
// null source means the current screen, which is the offscreen target while a capture is being
// read.
void Renderer::ReadPixels(const RenderTexture* source, const Rect& rect, Texture& into, int destX, int destY) {
    if (m_window == nullptr) return;
    m_window->MakeCurrent();
    unsigned framebuffer = m_screenFramebuffer;
    glm::ivec2 sourceSize(Platform::ScreenWidth(), Platform::ScreenHeight());
    if (source != nullptr) {
        // Reading a render texture that was never drawn into gives its cleared (transparent) pixels.
        GpuTarget* target = m_cache->TargetFor(const_cast<RenderTexture&>(*source));
        if (target == nullptr) return;
        // Reads from the resolved framebuffer, whereas drawing goes to DrawFramebuffer.
        framebuffer = target->framebuffer;
        sourceSize = {target->width, target->height};
    }
    // Whole pixels, truncated like every rectangle made from floats; then clipped to both sides.
    int x = static_cast<int>(rect.x), y = static_cast<int>(rect.y);
    int width = static_cast<int>(rect.width), height = static_cast<int>(rect.height);
    int dx = destX, dy = destY;
    // Cutting one side moves the other by the same amount, so pixels keep their places. With start
    // -10, length 100, dest 0, a source of 1280 and a destination of 64, the first line gives
    // length 90, dest 10, start 0, and the last cuts the length to 54. A rectangle wholly outside
    // ends with a length of zero or less, and nothing is written.
    const auto clip = [](int& start, int& length, int& dest, int limitSource, int limitDest) {
        if (start < 0) length += start, dest -= start, start = 0;
        if (dest < 0) length += dest, start -= dest, dest = 0;
        length = std::min({length, limitSource - start, limitDest - dest});
    };
    clip(x, width, dx, sourceSize.x, into.Width());
    clip(y, height, dy, sourceSize.y, into.Height());
    if (width <= 0 || height <= 0) return;

    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Rows are indexed below with no padding between them, so the packing is set here whatever
    // value was in force.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_screenFramebuffer);

    std::vector<std::uint8_t>& data = into.RawData();
    // The destination holds four bytes per pixel even for RGB24, so rows are copied whole and the
    // unused fourth byte is forced to 255. Row 0 is the bottom one on both sides, so there is no
    // flip.
    const bool opaque = into.Format() == TextureFormat::RGB24;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* from = &pixels[static_cast<size_t>(row) * static_cast<size_t>(width) * 4];
        std::uint8_t* to =
            &data[(static_cast<size_t>(dy + row) * static_cast<size_t>(into.Width()) + static_cast<size_t>(dx)) * 4];
        std::copy(from, from + static_cast<size_t>(width) * 4, to);
        if (opaque)
            for (int i = 0; i < width; ++i) to[i * 4 + 3] = 255;
    }
}

// Copies by drawing one quad over the whole target: the projection spans 0 to 1 on both axes, as
// the quad does, so sizes need not match. Blending is off so that the source's alpha is written as
// it is, not mixed with old contents.
void Renderer::Blit(const Texture& source, RenderTexture& target) {
    if (m_window == nullptr) return;
    m_window->MakeCurrent();
    GpuTarget* gpu = m_cache->TargetFor(target);
    if (gpu == nullptr) return;
    glBindFramebuffer(GL_FRAMEBUFFER, gpu->DrawFramebuffer());
    glViewport(0, 0, gpu->width, gpu->height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    m_quads->Begin(glm::ortho(0.0f, 1.0f, 0.0f, 1.0f));
    m_quads->AddRect(m_cache->TextureFor(source), Rect{0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f},
                     glm::vec4(1.0f));
    // Quads are only collected until Flush, so it has to come before the resolve.
    m_quads->Flush();
    GpuCache::Resolve(*gpu);
    glBindFramebuffer(GL_FRAMEBUFFER, m_screenFramebuffer);
}

void Renderer::DrawFpsOverlay() {
    const std::shared_ptr<const Font> font = Resources::Load<Font>("fonts/DejaVuSans");
    if (!font) {
        if (!m_warnedFont) Log::Warning("Renderer: fonts/DejaVuSans is missing; the FPS overlay is not drawn");
        m_warnedFont = true;
        return;
    }
    const ScreenSize screen = Platform::GetScreenSize();
    // A height of 1080 gives 27 pixels and 720 gives 18; at 400 the result, 10, is raised to the
    // minimum of 12.
    const int pixelSize = std::clamp(screen.height / 40, 12, 48);
    // Until the first averaging window has passed, the last frame alone gives the figure.
    const float last = m_timer.LastFrameSeconds();
    const float fps = m_timer.Fps() > 0.0f ? m_timer.Fps() : (last > 0.0f ? 1.0f / last : 0.0f);
    const std::string text = fmt::format("{:.1f} FPS  {:.1f} ms", fps, last * 1000.0f);
    const std::u32string line = Font::DecodeUtf8(text);
    const FontMetrics metrics = font->Metrics(pixelSize);
    const float width = font->MeasureLine(line, pixelSize);
    const float margin = static_cast<float>(pixelSize) * 0.4f;
    const float top = static_cast<float>(screen.height) - margin;
    // At a height of 800 the text size is 20 and the margin 8, so the box's top edge is at 792.
    // The text starts at x 16, 8 inside the box, and the extra margin in the box's height is split
    // into 4 above and 4 below the line.
    const Rect backdrop{margin, top - metrics.lineHeight - margin, width + margin * 2.0f, metrics.lineHeight + margin};

    // Everything the overlay relies on is set here: the passes before it leave what they last drew with (a
    // camera's viewport, back faces culled when no canvas drew after the scene).
    glViewport(0, 0, screen.width, screen.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque screen stays opaque: the 0.6 backdrop over alpha
    // 1 gives 0.6 + 0.4 = 1, while the colour factors would give 0.36 + 0.4 = 0.76.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Requests the whole line's glyphs before any quad is added; the results are dropped because
    // only the effect on the font is wanted.
    for (char32_t c : line) (void)font->GetGlyph(c, pixelSize);
    m_quads->Begin(glm::ortho(0.0f, static_cast<float>(screen.width), 0.0f, static_cast<float>(screen.height)));
    m_quads->AddRect(m_cache->WhiteTexture(), backdrop, {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.6f});
    AddGlyphRun(*m_quads, *m_cache, *font, line, pixelSize, {margin * 2.0f, top - metrics.ascent - margin * 0.5f}, 1.0f,
                {1.0f, 1.0f, 0.4f, 1.0f});
    m_quads->Flush();
    glDisable(GL_BLEND);
}

// Draws with its own counts and no timing, so a capture does not alter the frame statistics or
// records. The target is a local outside the cache and is destroyed by hand once its pixels are
// read.
std::shared_ptr<Texture> Renderer::CaptureFrame() {
    if (m_window == nullptr) return nullptr;
    m_window->MakeCurrent();
    const ScreenSize screen = Platform::GetScreenSize();
    GpuTarget target;
    if (!GpuCache::CreateTarget(target, screen.width, screen.height, 24, 1)) return nullptr;
    FrameStats stats;
    DrawFrame(target.framebuffer, stats);
    auto frame = std::make_shared<Texture>(screen.width, screen.height, TextureFormat::RGBA32);
    // ReadPixels with a null source reads this framebuffer. It returns to 0 before the target is
    // destroyed, or later calls would bind a framebuffer that no longer exists.
    m_screenFramebuffer = target.framebuffer;
    ReadPixels(nullptr, Rect{0.0f, 0.0f, static_cast<float>(screen.width), static_cast<float>(screen.height)}, *frame,
               0, 0);
    m_screenFramebuffer = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GpuCache::DestroyTarget(target);
    frame->Apply();
    return frame;
}

bool Renderer::SaveScreenshot(const std::filesystem::path& file) {
    const std::shared_ptr<Texture> frame = CaptureFrame();
    if (!frame) {
        Log::Error("Screenshot {}: no frame to capture (the renderer is not attached to a window)", file.string());
        return false;
    }
    // The screen has no transparency: saved as RGB.
    Texture rgb(frame->Width(), frame->Height(), TextureFormat::RGB24);
    // Both textures have the same size and four bytes per pixel, so the buffer is copied whole;
    // the loop then sets each fourth byte, starting at index 3.
    rgb.RawData() = frame->RawData();
    for (size_t i = 3; i < rgb.RawData().size(); i += 4) rgb.RawData()[i] = 255;
    const std::vector<std::uint8_t> png = rgb.EncodeToPNG();
    std::error_code error;
    // The error is not examined here: if the folder could not be made, opening the file fails and
    // the single message below covers it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (png.empty() || !out) {
        Log::Error("Screenshot {}: cannot write the file", file.string());
        return false;
    }
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
        Log::Error("Screenshot {}: cannot write the file", file.string());
        return false;
    }
    Log::Info("Screenshot {} ({}x{})", file.string(), frame->Width(), frame->Height());
    return true;
}

// The folder is kept and a missing extension becomes .png: "shots/run" with 12 gives
// "shots/run-0012.png". Four digits are a minimum, so 12345 is written in full.
std::filesystem::path NumberedScreenshotPath(const std::filesystem::path& file, int index) {
    std::filesystem::path numbered = file;
    const std::string extension = file.has_extension() ? file.extension().string() : std::string(".png");
    numbered.replace_filename(fmt::format("{}-{:04d}{}", file.stem().string(), index, extension));
    return numbered;
}

ScreenshotSeries::ScreenshotSeries(std::filesystem::path file, double intervalSeconds)
    : m_file(std::move(file)), m_interval(intervalSeconds) {
    // Written as a negated comparison so that NaN is refused as well; an interval of 0 then marks
    // the series as off, which Advance tests.
    if (!(m_interval > 0.0) || !std::isfinite(m_interval)) {
        Log::Error("Screenshot interval {} s is not a positive number; taking none", intervalSeconds);
        m_interval = 0.0;
    }
}

// With an interval of 0.5, a time of 0.49 reaches 0 intervals and gives false, and 0.5 reaches 1
// and gives true. A jump to 1.7 reaches 3 and gives one true, with the next due at 2.0. Negative,
// NaN or earlier times give false and leave the count unchanged.
bool ScreenshotSeries::Advance(double elapsedSeconds) {
    if (m_interval <= 0.0 || !(elapsedSeconds >= 0.0)) return false;
    // Counted, never accumulated: the count of intervals reached is computed afresh from the time, so a tiny
    // interval cannot stall it the way adding it to a large sum does. The small slack absorbs the rounding of
    // summed frame steps (0.5 s reached after 30 steps of 1/60).
    constexpr double kSlack = 1e-6;
    constexpr double kMaxCount = 9.0e18;  // below INT64_MAX, for intervals far below a frame
    // The cap comes before the conversion to an integer, which is undefined for a double outside
    // the 64-bit range.
    const double reached = std::min(std::floor(elapsedSeconds / m_interval + kSlack), kMaxCount);
    if (!(reached > static_cast<double>(m_reached))) return false;
    m_reached = static_cast<std::int64_t>(reached);
    return true;
}

void ScreenshotSeries::Update(Renderer& renderer, double elapsedSeconds) {
    if (!Advance(elapsedSeconds)) return;
    // Numbers follow the shots attempted, not the intervals passed or the files written: if the
    // second save fails, the files are 0001 and 0003 and Saved() is 2.
    ++m_taken;
    if (renderer.SaveScreenshot(NumberedScreenshotPath(m_file, m_taken))) ++m_saved;
}

}  // namespace engine
