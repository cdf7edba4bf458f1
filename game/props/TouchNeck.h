#pragma once
// A neck handle: dragging it turns its parent (the head) to face along the handle, with the parent's up
// toward the handle, while the `dontMoves` objects keep their world poses.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

class CanGet;

class TouchNeck : public engine::Component {
public:
    engine::Ref<CanGet> myCanGet;
    std::vector<engine::Ref<engine::SceneObject>> dontMoves;
    // Their world poses when the handle was touched.
    std::vector<glm::vec3> dontMoves_wps;
    std::vector<glm::quat> dontMoves_wrs;

    void OnStart() override;
    void OnDestroy() override;

    void Touch();
    void Catch();
};
