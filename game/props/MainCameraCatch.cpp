/*
 * Turns the left mouse button into a pick up, drag and release cycle for one handle at a time.
 * `getSceneObject` carries the held handle from frame to frame, and Held() looks its CanGet up
 * again at each use because handlers may destroy or release it. While dragging, the handle's own
 * catch handlers run first; then a target pose is worked out from the pointer ray and the handle
 * moves towards it at its own speeds.
 */
#include "game/props/MainCameraCatch.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/props/CanGet.h"
#include "game/props/PropMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

using engine::Input;
using engine::Physics;
using engine::RaycastHit;

void MainCameraCatch::OnStart() {
    if (!mainCamera.alive()) mainCamera = GetComponent<engine::Camera>();
}

void MainCameraCatch::OnUpdate() {
    const engine::Camera* camera = mainCamera.get();
    if (!camera) return;
    // A press that finds no handle ends this update; one that finds a handle goes straight on to
    // the first drag in the same frame.
    if (Input::GetMouseButtonDown(0) && !PickUp(*camera)) return;
    if (Input::GetMouseButton(0))
        if (CanGet* handle = Held()) Drag(*camera, *handle);
    if (Input::GetMouseButtonUp(0) && Held()) LetGo();
}

bool MainCameraCatch::PickUp(const engine::Camera& camera) {
    const engine::Ray ray = camera.ScreenPointToRay(glm::vec3(Input::MousePosition(), 0.0f));
    const glm::vec3 eye = camera.GetNode().Position();
    CanGet* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::infinity();
    // Every hit is compared, so the result does not depend on the order of the hits.
    for (const RaycastHit& hit : Physics::RaycastAll(ray)) {
        auto* handle = hit.collider->GetComponent<CanGet>();
        if (!handle) continue;
        // Nearest by where the handle is, not where its collider was hit.
        const float distance = glm::length(handle->GetNode().Position() - eye);
        if (distance < nearestDistance) {
            nearest = handle;
            nearestDistance = distance;
        }
    }
    // A press on empty space, or on things that are no handle, holds nothing.
    if (!nearest) {
        getSceneObject = nullptr;
        return false;
    }
    // Set before Touch() so that touch handlers already see this object as the held one.
    getSceneObject = &nearest->Owner();
    nearest->Touch();
    nearest->bePickedUp = true;
    nearest->master = &Owner();
    return true;
}

void MainCameraCatch::Drag(const engine::Camera& camera, CanGet& handle) {
    const engine::Ray ray = camera.ScreenPointToRay(glm::vec3(Input::MousePosition(), 0.0f));
    handle.Catch();
    // A Catch handler may have destroyed or let go of the handle.
    if (Held() != &handle) return;
    // Worked out after Catch(), so it starts from wherever the handlers left the handle.
    const Pose target = TargetPose(camera, ray, handle);
    engine::Node& node = handle.GetNode();
    const float dt = engine::Time::deltaTime;
    // Covers a share of the remaining way: a `deltaTime` of 0.02 and a speed of 10 give 0.2 of it.
    // The clamp stops a long frame from overshooting, a speed of 0 holds the handle still, and a
    // negative speed jumps to the target.
    if (handle.speedPos >= 0.0f)
        node.SetPosition(glm::mix(node.Position(), target.position, std::clamp(dt * handle.speedPos, 0.0f, 1.0f)));
    else
        node.SetPosition(target.position);
    if (handle.speedRot >= 0.0f) {
        glm::quat to = target.rotation;
        const glm::quat from = node.Rotation();
        if (glm::dot(from, to) < 0.0f) to = -to;  // the short way round
        const float t = std::clamp(dt * handle.speedRot, 0.0f, 1.0f);
        // A weighted sum of two unit quaternions is shorter than one, so it must be normalized
        // before use as a rotation.
        node.SetRotation(glm::normalize(from * (1.0f - t) + to * t));
    } else {
        node.SetRotation(target.rotation);
    }
}

MainCameraCatch::Pose MainCameraCatch::TargetPose(const engine::Camera& camera, const engine::Ray& ray,
                                                  const CanGet& handle) const {
    const engine::Node& node = handle.GetNode();
    Pose pose{node.Position(), node.Rotation()};

    if (const engine::SceneObject* reference = referencePlaneSceneObject.get()) {
        const glm::vec3 normal = reference->GetNode().Right();
        const float along = glm::dot(ray.direction, normal);
        if (std::abs(along) > 1e-6f) {
            // Ray and plane intersection: if the handle lies 4 along the normal from the ray
            // origin and the direction has 0.5 along it, the distance is 8. A ray parallel to the
            // plane, or a plane behind the origin, leaves the position as it was.
            const float distance = glm::dot(node.Position() - ray.origin, normal) / along;
            if (distance >= 0.0f) pose.position = ray.GetPoint(distance);
        }
        return pose;
    }

    // The surface under the pointer nearest to the camera, the held handle left out.
    const glm::vec3 eye = camera.GetNode().Position();
    const RaycastHit* behind = nullptr;
    float behindDistance = std::numeric_limits<float>::infinity();
    // Kept in a named vector because `behind` points into it until the pose is built.
    const std::vector<RaycastHit> hits = Physics::RaycastAll(ray);
    for (const RaycastHit& hit : hits) {
        if (&hit.collider->Owner() == &handle.Owner()) continue;
        const float distance = glm::length(hit.collider->GetNode().Position() - eye);
        if (distance < behindDistance) {
            behind = &hit;
            behindDistance = distance;
        }
    }
    // With no surface to rest on, the handle hangs at `farFromCamera` along the ray and keeps its
    // rotation.
    if (!behind) {
        pose.position = ray.GetPoint(handle.farFromCamera);
        return pose;
    }
    pose.position = behind->point + behind->normal * handle.farFromOther;
    // Face into the surface.
    if (auto facing = props::LookRotation(-behind->normal, glm::vec3(0.0f, 1.0f, 0.0f)))
        pose.rotation = *facing * engine::QuatFromEuler(handle.bePickedUpRotation);
    return pose;
}

void MainCameraCatch::LetGo() {
    if (CanGet* handle = Held()) {
        // Release handlers run while `bePickedUp` and `master` are still set; both are cleared
        // afterwards.
        handle->LetItGo();
        handle->bePickedUp = false;
        handle->master = nullptr;
    }
    getSceneObject = nullptr;
}

CanGet* MainCameraCatch::Held() const {
    const engine::SceneObject* held = getSceneObject.get();
    return held ? held->GetComponent<CanGet>() : nullptr;
}
