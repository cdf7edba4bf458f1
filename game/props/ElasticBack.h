#pragma once
// A handle on a leash: dragged past `i` from its rest point it pulls its parent along (the `stay` objects
// keep their places meanwhile), and let go it springs back to the rest point.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <glm/glm.hpp>

#include <vector>

class CanGet;

class ElasticBack : public engine::Component {
public:
    engine::Ref<CanGet> myCanGet;
    engine::Ref<engine::SceneObject> BackSceneObject;
    std::vector<engine::Ref<engine::SceneObject>> stay;
    std::vector<glm::vec3> stay1;  // where the `stay` objects were when the handle was touched
    float i = 0.0f;                // how far the handle stretches before the parent follows

    void OnStart() override;
    void OnDestroy() override;

    void Touch();
    void Catch();
    void LetItGo();
};
