#pragma once
// Advances the animation controllers and clip players in the animation phase, before the skin matrices.
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {

class AnimationController;
class AnimationPlayer;

class AnimationSystem : public Subsystem {
public:
    explicit AnimationSystem(Engine& engine);
    void Tick(FramePhase phase) override;

    std::vector<Ref<AnimationController>> controllers;
    std::vector<Ref<AnimationPlayer>> players;
};

}  // namespace engine
