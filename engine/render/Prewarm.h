#pragma once
// Readies the driver, before the first frame, for every way the renderer draws: each mesh program is built,
// and every program is drawn once in each state the passes draw it with (opaque, blended, the canvas's blended
// and opaque quads, particles), from each vertex layout and each kind of texture it may read (sizes that are and
// are not powers of two, clamped and repeated). The draws are triangles of no area: they colour nothing.
//
// A driver that finishes compiling a shader on the first draw that uses it in a new state (llvmpipe turns each
// such combination into machine code; phone drivers do likewise) would otherwise stall on the frame that first
// shows a screen: the game's first frame took 24 ms to draw, and 2 ms drawn again.
namespace engine {

class GpuCache;
class QuadBatch;
class ScenePass;

struct PrewarmResult {
    int programs = 0;  // mesh programs built
    int draws = 0;     // warming draws made
};

// Draws into the bound framebuffer (the window's, whose format the frames use) and leaves the GL state as the
// passes expect to find it.
PrewarmResult PrewarmDriver(ScenePass& scene, QuadBatch& quads, GpuCache& cache);

}  // namespace engine
