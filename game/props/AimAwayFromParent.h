#pragma once
// Turns the object about its own right axis so that it points away from its parent.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <glm/glm.hpp>

class AimAwayFromParent : public engine::Component {
public:
    engine::Ref<engine::SceneObject> A;  // the parent object unless set
    glm::vec3 eulerOffset{0.0f};         // turn added after aiming (Euler degrees)

    void OnStart() override;
    void OnUpdate() override;
};
