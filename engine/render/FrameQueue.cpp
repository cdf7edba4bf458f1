#include "engine/render/FrameQueue.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace engine {
namespace {

// Long enough for any real frame; a lost context must not hang the game.
constexpr std::uint64_t kWaitNanoseconds = 1'000'000'000;

}  // namespace

void FrameQueue::EndFrame() {
#ifdef __EMSCRIPTEN__
    // The browser takes the frame when the frame callback returns and paces the next one itself; WebGL cannot
    // block on a fence anyway.
#else
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The whole frame goes to the driver now (a headless surface's swap hands it nothing).
    glFlush();
    Wait(m_pending);
    m_pending = fence;
#endif
}

void FrameQueue::Drain() {
    Wait(m_pending);
    m_pending = nullptr;
}

void FrameQueue::Wait(void* fence) {
    if (fence == nullptr) return;
    auto* sync = static_cast<GLsync>(fence);
    if (glClientWaitSync(sync, 0, 0) == GL_TIMEOUT_EXPIRED) {
        ++m_waits;
        (void)glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNanoseconds);
    }
    glDeleteSync(sync);
}

}  // namespace engine
