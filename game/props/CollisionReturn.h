#pragma once
// Keeps an object out of things: every frame a short ray from it along `rayVector` looks for anything in the
// way; when it finds something the object goes back to its last free place.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

class CollisionReturn : public engine::Component {
public:
    glm::vec3 rayVector{0.0f};  // world direction
    glm::vec3 lastpos_w{0.0f};  // the last free world position
    float dCollision = 0.0f;    // ray length

    void OnStart() override;
    void OnUpdate() override;
};
