/*
 * Computes a camera's viewport, view and projection from its public fields and its node, and
 * converts points between world, viewport and screen space. Nothing is cached: each call starts
 * again from the current target size, so a resized target takes effect at once. Screen conversions
 * go through viewport space, and both projection directions share Aspect and the same widened
 * field of view or half height, which keeps them inverse to each other. Enabling and disabling a
 * camera adds it to and removes it from the MediaSystem list that AllCameras and Main read.
 */
#include "engine/media/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/MediaSystem.h"
#include "engine/media/RenderBackend.h"
#include "engine/platform/Platform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

glm::ivec2 Camera::TargetSize() const {
    if (targetTexture) return {targetTexture->Width(), targetTexture->Height()};
    const ScreenSize screen = Platform::GetScreenSize();
    return {screen.width, screen.height};
}

Rect Camera::PixelRect() const {
    const glm::vec2 size(TargetSize());
    // The far edges are clamped to start no earlier than the near ones, so a rect outside the
    // target gives zero size, never a negative one.
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect.xMax(), x0, 1.0f), y1 = std::clamp(rect.yMax(), y0, 1.0f);
    return Rect{x0 * size.x, y0 * size.y, (x1 - x0) * size.x, (y1 - y0) * size.y};
}

float Camera::Aspect() const {
    const Rect pixels = PixelRect();
    // An empty viewport counts as square, which spares the callers a division by zero.
    return pixels.width > 0.0f && pixels.height > 0.0f ? pixels.width / pixels.height : 1.0f;
}

namespace {

// How many times taller than designed the view is on this aspect: 1 on the design aspect and wider (or with no
// design aspect), designAspect / aspect on a narrower viewport. A viewport within a hair of the design aspect
// counts as it, so the round-off of an aspect written in a scene file leaves the design screen untouched.
float NarrowScreenStretch(float designAspect, float aspect) {
    // Written as !(x > 0) so that NaN is turned away along with zero and negative values.
    if (!(designAspect > 0.0f) || !std::isfinite(designAspect) || !(aspect > 0.0f)) return 1.0f;
    const float stretch = designAspect / aspect;
    return stretch > 1.0f + 1e-5f ? stretch : 1.0f;
}

// Staying below 180 degrees matters because the tangent of half the angle grows without bound
// there.
float ClampedFov(float degrees) {
    return std::clamp(degrees, 1e-3f, 179.0f);
}

}  // namespace

float Camera::VerticalFieldOfView() const {
    const float fov = ClampedFov(fieldOfView);
    const float stretch = NarrowScreenStretch(designAspect, Aspect());
    if (stretch == 1.0f) return fov;
    // The horizontal half extent is tan(fov / 2) * aspect, so the tangent is stretched, not the
    // angle. With 60 degrees designed for 16:9 on a square viewport, 0.577 * 1.778 = 1.026, which
    // gives about 91.5 degrees.
    return ClampedFov(glm::degrees(2.0f * std::atan(std::tan(glm::radians(fov) * 0.5f) * stretch)));
}

float Camera::OrthographicHalfHeight() const {
    // Orthographic extents are linear, so the stretch applies directly: a size of 5 on a viewport
    // half as wide as designed becomes 10.
    return orthographicSize * NarrowScreenStretch(designAspect, Aspect());
}

glm::mat4 Camera::ViewMatrix() const {
    const Node& node = GetNode();
    const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), node.Position()) * glm::mat4_cast(node.Rotation());
    // Our cameras look along +Z; GL's eye space looks down -Z.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
}

glm::mat4 Camera::ProjectionMatrix() const {
    const float aspect = Aspect();
    // A perspective projection needs a near plane above zero, and equal planes would divide by
    // zero.
    const float nearPlane = std::max(nearClipPlane, 1e-5f);
    const float farPlane = std::max(farClipPlane, nearPlane + 1e-4f);
    if (orthographic) {
        const float h = OrthographicHalfHeight();
        return glm::ortho(-h * aspect, h * aspect, -h, h, nearPlane, farPlane);
    }
    return glm::perspective(glm::radians(VerticalFieldOfView()), aspect, nearPlane, farPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 eye = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix() * eye;
    // In perspective, a point level with the camera has w = 0. Points behind it keep their
    // negative w, so they come out mirrored, and the negative z returned tells them apart.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, -eye.z};
}

// Undoes the projection by hand, because z is a world distance along the forward axis and not a
// depth buffer value.
glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    const glm::vec2 ndc = glm::vec2(viewport) * 2.0f - 1.0f;
    const float distance = viewport.z;
    const float aspect = Aspect();
    glm::vec3 eye;
    if (orthographic) {
        const float h = OrthographicHalfHeight();
        eye = {ndc.x * h * aspect, ndc.y * h, -distance};
    } else {
        // Half the view's height at a distance is distance * tanHalf: at 60 degrees and 10 units,
        // about 5.77.
        const float tanHalf = std::tan(glm::radians(VerticalFieldOfView()) * 0.5f);
        eye = {ndc.x * distance * tanHalf * aspect, ndc.y * distance * tanHalf, -distance};
    }
    return glm::vec3(glm::inverse(ViewMatrix()) * glm::vec4(eye, 1.0f));
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& screen) const {
    const Rect pixels = PixelRect();
    const float w = pixels.width > 0.0f ? pixels.width : 1.0f;
    const float h = pixels.height > 0.0f ? pixels.height : 1.0f;
    return {(screen.x - pixels.x) / w, (screen.y - pixels.y) / h, screen.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& viewport) const {
    const Rect pixels = PixelRect();
    return {pixels.x + viewport.x * pixels.width, pixels.y + viewport.y * pixels.height, viewport.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec3& viewport) const {
    // Uses the same near limit as ProjectionMatrix. Being above zero, it also keeps the
    // perspective point away from the camera's position, so a direction can be formed.
    const glm::vec3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, std::max(nearClipPlane, 1e-5f)});
    const Node& node = GetNode();
    // Orthographic rays are parallel; perspective rays fan out from the node's position.
    if (orthographic) return Ray{onNear, node.Forward()};
    const glm::vec3 direction = onNear - node.Position();
    const float length = glm::length(direction);
    return Ray{onNear, length > 0.0f ? direction / length : node.Forward()};
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

void Camera::Render() {
    if (RenderBackend* backend = GetRenderBackend()) {
        backend->RenderCamera(*this);
        return;
    }
    static bool warned = false;
    if (!warned) Log::Warning("Camera::Render: no renderer is attached; nothing was drawn");
    warned = true;
}

// When several cameras carry the tag, the one enabled earliest wins.
Camera* Camera::Main() {
    for (Camera* camera : AllCameras())
        if (camera->Owner().Tag() == "MainCamera") return camera;
    return nullptr;
}

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> all;
    if (!Engine::HasCurrent()) return all;
    if (auto* media = Engine::Current().FindSubsystem<MediaSystem>())
        for (const auto& ref : media->cameras)
            if (Camera* camera = ref.get(); camera && camera->IsActiveAndEnabled()) all.push_back(camera);
    return all;
}

void Camera::OnEnable() {
    MediaSystem::Add(Engine::Current().GetSubsystem<MediaSystem>().cameras, this);
}

void Camera::OnDisable() {
    // A MediaSystem that doesn't exist is accepted here, since there is then no list to leave.
    if (auto* media = Engine::Current().FindSubsystem<MediaSystem>()) MediaSystem::Remove(media->cameras, this);
}

}  // namespace engine
