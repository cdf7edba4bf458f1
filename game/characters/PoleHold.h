#pragma once
// Keeps a raised dancer on the pole: once her model stands higher than the floor (the show lifts her up the pole),
// both hands take the pole above her head and the feet that the move leaves near the floor grip it under her, so
// she climbs and hangs on it instead of floating beside it. At the floor the move's own pose is left as it is.
//
// The pole is her model's vertical axis (every clip places her round it) and the floor is at height 0.
#include "engine/anim/AnimationController.h"
#include "engine/core/Component.h"

class PoleHold : public engine::Component, public engine::IkListener {
public:
    // Heights of her model above the floor between which the hold fades in.
    float startHeight = 0.04f;
    float fullHeight = 0.2f;

    void OnAnimatorIk(engine::AnimationController& controller, int layer) override;

    // How much of the hold a model raised this far above the floor takes, 0 to 1.
    [[nodiscard]] float WeightAt(float height) const;
};
