#pragma once
// An idle bounce for a button that wants attention: its scale swings between 1 and 1 + _magnitude.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class AnimatedButtonViewL : public engine::Component {
public:
    float _frequency = 5.0f;  // radians of the swing per second of game time
    float _magnitude = 0.15f;

    void OnCreate() override;
    void OnUpdate() override;

private:
    engine::Ref<engine::Node> _transformCached;
};
