#pragma once
// Bounds the frames the driver holds: each frame ends with a fence, and the frame before it must have been
// finished by then (at most one frame in flight while the next one is built).
//
// Without a bound a driver that draws on threads of its own (a software rasteriser, or a GPU behind a deep
// queue) lets frames pile up, each holding its vertex stores and command buffers: memory grows with how far the
// game runs ahead, and the frames the player sees lag behind the input.
//
//     queue.EndFrame();   // after the frame's last draw, before the swap
//     queue.Drain();      // before the context goes (or a capture needs the frame done)

namespace engine {

class FrameQueue {
public:
    // A fence still pending when the queue goes is left to its context (Drain first while the context is current).
    FrameQueue() = default;
    ~FrameQueue() = default;
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    // Hands the frame to the driver with a fence behind it, then waits for the previous frame's fence.
    void EndFrame();
    // Waits for every frame handed over and forgets their fences.
    void Drain();

    // Frames handed over whose end the CPU has not seen yet (0 or 1 between frames).
    [[nodiscard]] int InFlight() const { return m_pending != nullptr ? 1 : 0; }
    // Frames that were not done when the next one ended (the CPU waited on the GPU).
    [[nodiscard]] long Waits() const { return m_waits; }

private:
    void Wait(void* fence);

    void* m_pending = nullptr;  // the last frame's fence (a GLsync)
    long m_waits = 0;
};

}  // namespace engine
