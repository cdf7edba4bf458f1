#pragma once
// Spins its node about its own depth axis (a glow behind a prize, a loading ring).
#include "engine/core/Component.h"

class RotatePic : public engine::Component {
public:
    float speed = 30.0f;  // degrees per second

    void OnUpdate() override;
};
