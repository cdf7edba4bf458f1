/*
 * Holds the settings of an offscreen target, corrected to supported values, and the one active
 * target of the process. Changing the sample count or releasing a created target bumps the
 * revision.
 */
#include "engine/media/RenderTexture.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

namespace {
RenderTexture* g_active = nullptr;
}

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_depthBits(depthBits), m_format(format) {
    if (width < 1 || height < 1)
        Log::Error("render texture size {}x{} is too small; using at least 1x1", width, height);
    // Unsupported depths snap to a supported one: 8 becomes 16, 32 becomes 24 and -1 becomes 0.
    if (depthBits != 0 && depthBits != 16 && depthBits != 24)
        m_depthBits = depthBits > 16 ? 24 : (depthBits > 0 ? 16 : 0);
}

RenderTexture::~RenderTexture() {
    // The active pointer does not own its texture and would dangle without this.
    if (g_active == this) g_active = nullptr;
}

void RenderTexture::SetAntiAliasing(int samples) {
    m_antiAliasing = (samples == 2 || samples == 4 || samples == 8) ? samples : 1;
    BumpRevision();
}

void RenderTexture::Release() {
    if (!m_created) return;
    m_created = false;
    BumpRevision();
}

RenderTexture* RenderTexture::Active() {
    return g_active;
}
void RenderTexture::SetActive(RenderTexture* texture) {
    g_active = texture;
}

}  // namespace engine
