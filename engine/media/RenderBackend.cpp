#include "engine/media/RenderBackend.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
RenderBackend* g_backend = nullptr;
}

void SetRenderBackend(RenderBackend* backend) {
    g_backend = backend;
}
RenderBackend* GetRenderBackend() {
    return g_backend;
}

}  // namespace engine
