#pragma once
// The canvas pass: every enabled root canvas, lowest sort order first, drawn over the screen in screen pixels.
// Inside a canvas, graphics are drawn in hierarchy order (parents before children, siblings in order), each
// tinted by its colour and the alpha of its canvas groups, clipped by rect masks. Runs of quads that share a
// texture (and a clip) become one draw call.
#include "engine/core/Engine.h"
#include "engine/render/GpuCache.h"
#include "engine/render/QuadBatch.h"

#include <glm/glm.hpp>

namespace engine {

class CanvasPass {
public:
    CanvasPass(GpuCache& cache, QuadBatch& quads) : m_cache(cache), m_quads(quads) {}

    // Draws into the bound framebuffer, whose size is `screenSize` pixels.
    void Render(Engine& engine, glm::vec2 screenSize);

private:
    GpuCache& m_cache;
    QuadBatch& m_quads;
};

}  // namespace engine
