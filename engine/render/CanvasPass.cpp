/*
 * Feeds the quads of the canvas draw lists to the shared batcher under the GL state the UI needs.
 * Render walks the canvases of one camera in draw order and rebuilds m_list for each. m_clip and
 * m_blending mirror the scissor and blend state of GL, so the batcher is flushed before either
 * changes: quads still queued must be drawn under the state they were added with.
 */
#include "engine/render/CanvasPass.h"

#include "engine/media/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace engine {

void CanvasPass::UpdateLayout(Engine& engine) {
    if (auto* canvases = engine.FindSubsystem<CanvasSystem>()) canvases->UpdateLayout();
}

void CanvasPass::Render(Engine& engine, const Camera* camera, const Rect& screenRect, const Rect& viewport) {
    auto* system = engine.FindSubsystem<CanvasSystem>();
    // ApplyClip divides by the width and height of this rectangle, so an empty one must stop here.
    if (system == nullptr || screenRect.width <= 0.0f || screenRect.height <= 0.0f) return;
    m_screenRect = screenRect;
    m_viewport = viewport;
    // The scissor test is off after a finished Render, so a clip remembered from that call would
    // no longer match GL.
    m_clip.reset();
    bool begun = false;
    for (Canvas* canvas : system->CanvasesInDrawOrder()) {
        if (canvas->RenderCamera() != camera) continue;
        system->BuildDrawList(*canvas, m_list);
        if (m_list.commands.empty()) continue;
        // State is set at the first list that has commands; a camera without visible UI leaves GL
        // and the batcher untouched.
        if (!begun) {
            begun = true;
            glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
                       static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glDepthMask(GL_FALSE);
            glEnable(GL_BLEND);
            // Alpha has a source factor of one so that the target gathers coverage: alpha 0.5 over
            // an empty target stores 0.5, where GL_SRC_ALPHA would store 0.25.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            m_blending = true;
            m_quads.Begin(glm::ortho(screenRect.xMin(), screenRect.xMax(), screenRect.yMin(), screenRect.yMax()));
            ApplyClip();
        }
        for (const UiDrawCommand& command : m_list.commands) {
            if (command.clip != m_clip) {
                m_quads.Flush();
                m_clip = command.clip;
                ApplyClip();
            }
            const unsigned texture = command.texture ? m_cache.TextureFor(*command.texture) : m_cache.WhiteTexture();
            const bool opaqueTexture = !command.texture || m_cache.TextureIsOpaque(*command.texture);
            // The end is held to the vertices that exist, and the loop takes whole quads only:
            // first vertex 8 with a count of 6 draws vertices 8 to 11 and skips the last two.
            const size_t end = std::min<size_t>(command.firstVertex + command.vertexCount, m_list.vertices.size());
            for (size_t v = command.firstVertex; v + 3 < end; v += 4) {
                std::array<QuadVertex, 4> corners;
                bool opaque = opaqueTexture;
                for (size_t c = 0; c < 4; ++c) {
                    const UiVertex& from = m_list.vertices[v + c];
                    corners[c] = {{from.position, 0.0f}, from.uv, QuadBatch::PackColor(from.color)};
                    // One corner below 255 is enough to need blending, since alpha is interpolated
                    // across the quad.
                    opaque = opaque && corners[c].color.a == 255;
                }
                SetBlending(!opaque);
                m_quads.Add(texture, corners);
            }
        }
    }
    // Without a Begin there is nothing to flush and no state to put back.
    if (!begun) return;
    m_quads.Flush();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// A quad whose texture and colours are fully opaque writes its pixels as they are: blending it would give the same
// colour (and alpha 1) for the cost of reading every pixel under it. A change ends the run of quads.
void CanvasPass::SetBlending(bool blending) {
    if (blending == m_blending) return;
    m_quads.Flush();
    if (blending)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    m_blending = blending;
}

void CanvasPass::ApplyClip() {
    if (!m_clip) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // The clip is in screen pixels; the framebuffer may show the screen at another scale.
    const float sx = m_viewport.width / m_screenRect.width;
    const float sy = m_viewport.height / m_screenRect.height;
    // Edges round outwards so that partly covered pixels stay visible: at half scale with both
    // origins at 0, a clip from x 101 to 203 maps to 50.5 and 101.5, giving a scissor from 50 to
    // 102.
    const float x0 = std::floor(m_viewport.x + (m_clip->xMin() - m_screenRect.x) * sx);
    const float y0 = std::floor(m_viewport.y + (m_clip->yMin() - m_screenRect.y) * sy);
    const float x1 = std::ceil(m_viewport.x + (m_clip->xMax() - m_screenRect.x) * sx);
    const float y1 = std::ceil(m_viewport.y + (m_clip->yMax() - m_screenRect.y) * sy);
    glEnable(GL_SCISSOR_TEST);
    // glScissor rejects a negative size, so an inverted clip becomes an empty one that hides
    // everything.
    glScissor(static_cast<GLint>(x0), static_cast<GLint>(y0), static_cast<GLsizei>(std::max(0.0f, x1 - x0)),
              static_cast<GLsizei>(std::max(0.0f, y1 - y0)));
}

}  // namespace engine
