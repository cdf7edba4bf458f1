#pragma once
// The frame clock. Engine::Step advances it; everything else reads it.
//
// The running totals are doubles: a float stops moving when 1/60 s is added to it after about six days
// (524,288 s) and runs visibly fast long before that. A frame's own length stays a float.

namespace engine {

struct Time {
    static inline float deltaTime = 0.0f;          // scaled seconds of this frame
    static inline float unscaledDeltaTime = 0.0f;  // seconds of this frame, ignoring timeScale
    static inline double time = 0.0;               // scaled seconds since the engine started
    static inline double realtime = 0.0;           // unscaled seconds since the engine started
    static inline float timeScale = 1.0f;
    static inline int frameCount = 0;

    static void Reset() {
        deltaTime = unscaledDeltaTime = 0.0f;
        time = realtime = 0.0;
        timeScale = 1.0f;
        frameCount = 0;
    }
};

}  // namespace engine
