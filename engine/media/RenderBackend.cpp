/*
 * Keeps the one process-wide renderer pointer and forwards blits and early uploads to it, so media
 * code can make these calls whether or not a renderer is installed.
 */
#include "engine/media/RenderBackend.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
// Not owned: nothing here deletes it, so whoever installs a backend must set nullptr before
// destroying it.
RenderBackend* g_backend = nullptr;
}

void SetRenderBackend(RenderBackend* backend) {
    g_backend = backend;
}
RenderBackend* GetRenderBackend() {
    return g_backend;
}

void Blit(const Texture& source, RenderTexture& target) {
    if (g_backend) {
        g_backend->Blit(source, target);
        return;
    }
    static bool warned = false;
    if (!warned) Log::Warning("Blit: no renderer, the render texture keeps its pixels");
    warned = true;
}

void UploadAhead(std::shared_ptr<const Texture> texture) {
    if (g_backend && texture) g_backend->UploadAhead(std::move(texture));
}
void UploadAhead(std::shared_ptr<const Mesh> mesh) {
    if (g_backend && mesh) g_backend->UploadAhead(std::move(mesh));
}

}  // namespace engine
