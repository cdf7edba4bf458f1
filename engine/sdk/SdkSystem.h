#pragma once
// Runs the current publisher SDK inside the frame: once per Engine::Step, in FramePhase::Sdk (after
// OnLateUpdate, before particles, physics triggers and the canvas layout), it ticks the SDK by the frame's
// unscaled time. A result or event that a component asks for anywhere earlier in the frame (a button's click,
// OnUpdate, a sequence, a tween, OnLateUpdate) and that is due at once reaches its handler before the frame is
// drawn, with no call from the app.
//
// The engine makes it on first use of engine::sdk::Current() (and the app makes it at start-up), so a game or a
// test that talks to the SDK never ticks it by hand.
#include "engine/core/Engine.h"

namespace engine::sdk {

class SdkSystem final : public Subsystem {
public:
    explicit SdkSystem(Engine& engine);
    void Tick(FramePhase phase) override;
};

}  // namespace engine::sdk
