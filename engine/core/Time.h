#pragma once
// The frame clock. Engine::Step advances it; everything else reads it.

namespace engine {

struct Time {
    static inline float deltaTime = 0.0f;          // scaled seconds of this frame
    static inline float unscaledDeltaTime = 0.0f;  // seconds of this frame, ignoring timeScale
    static inline float time = 0.0f;               // scaled seconds since the engine started
    static inline float realtime = 0.0f;           // unscaled seconds since the engine started
    static inline float timeScale = 1.0f;
    static inline int frameCount = 0;

    static void Reset() {
        deltaTime = unscaledDeltaTime = time = realtime = 0.0f;
        timeScale = 1.0f;
        frameCount = 0;
    }
};

}  // namespace engine
