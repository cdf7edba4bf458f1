#pragma once
// On the camera: a press picks up the handle (CanGet) under the pointer nearest to the camera, holding drags
// it along with the pointer, and the release lets it go.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/media/Camera.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>


class CanGet;

class MainCameraCatch : public engine::Component {
public:
    engine::Ref<engine::Camera> mainCamera;
    // The handle held now, or none.
    engine::Ref<engine::SceneObject> getSceneObject;
    // When set, a held handle slides in the plane through it across this object's right direction.
    engine::Ref<engine::SceneObject> referencePlaneSceneObject;

    void OnStart() override;
    void OnUpdate() override;

private:
    struct Pose {
        glm::vec3 position;
        glm::quat rotation;
    };
    // The handle under the pointer nearest to the camera; false when the press found nothing to hold.
    bool PickUp(const engine::Camera& camera);
    void Drag(const engine::Camera& camera, CanGet& handle);
    [[nodiscard]] Pose TargetPose(const engine::Camera& camera, const engine::Ray& ray, const CanGet& handle) const;
    void LetGo();
    [[nodiscard]] CanGet* Held() const;
};
