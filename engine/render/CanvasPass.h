#pragma once
// The canvas pass: what the UI layer's draw lists hold (quads in screen pixels, back to front, canvas-group
// alpha included) drawn with the quad batcher. Overlay canvases go over the finished screen; a camera-mode
// canvas is drawn right after its camera, into that camera's target. Consecutive commands that share a
// texture and a clip are one draw call, across canvases too; quads of an opaque texture in opaque colours are
// written without blending (a run of them is a draw call of its own).
#include "engine/core/Engine.h"
#include "engine/render/GpuCache.h"
#include "engine/render/QuadBatch.h"
#include "engine/ui/UiDrawList.h"

#include <glm/glm.hpp>

#include <optional>

namespace engine {

class Camera;

class CanvasPass {
public:
    CanvasPass(GpuCache& cache, QuadBatch& quads) : m_cache(cache), m_quads(quads) {}

    // Lays the canvases out (cheap when nothing changed), once before a frame is drawn.
    static void UpdateLayout(Engine& engine);

    // Draws the canvases of `camera` (nullptr: the overlays) into the bound framebuffer. `screenRect` is the
    // part of the screen, in screen pixels, that lands on `viewport` (pixels of the bound framebuffer).
    void Render(Engine& engine, const Camera* camera, const Rect& screenRect, const Rect& viewport);

private:
    // Cuts what is drawn from now on to m_clip (nothing when none).
    void ApplyClip();
    // Blends the quads added from now on, or writes them as they are.
    void SetBlending(bool blending);

    GpuCache& m_cache;
    QuadBatch& m_quads;
    UiDrawList m_list;
    // The clip of the quads batched so far, in screen pixels.
    std::optional<Rect> m_clip;
    bool m_blending = true;
    Rect m_screenRect;
    Rect m_viewport;
};

}  // namespace engine
