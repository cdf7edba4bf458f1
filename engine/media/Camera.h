#pragma once
// A camera: how the scene is projected and where it is drawn.
//
// The camera looks along its node's +Z with +X to the right of the screen and +Y up. The view matrix takes
// world space to GL eye space (looking down -Z), so it flips Z; the projection matrix is GL's (depth -1..1).
// Screen points are pixels from the BOTTOM-left corner of the target (the render texture, else the screen);
// their z is the distance in front of the camera along its forward axis, in world units. Viewport points are
// 0..1 across the camera's viewport rect, also from the bottom-left.
#include "engine/core/Component.h"
#include "engine/media/Geometry.h"
#include "engine/media/RenderTexture.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera : public Component {
public:
    // Vertical field of view in degrees (perspective), as framed for designAspect.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    // Half the viewport's height in world units (orthographic), as framed for designAspect.
    float orthographicSize = 5.0f;
    // Width over height the view is framed for (0: none). On a narrower viewport the camera keeps the
    // horizontal view of this aspect and shows more above and below instead, so a tall phone sees what the
    // design screen sees; on this aspect and on wider viewports the view is fieldOfView / orthographicSize.
    float designAspect = 0.0f;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // Draw order: lower depth first.
    float depth = 0.0f;
    // Bit i set: objects on layer i are drawn.
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    // Normalised viewport in the target.
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};
    // Draw into this texture instead of the screen.
    std::shared_ptr<RenderTexture> targetTexture;

    // Size of what the camera draws into: the target texture, else the screen.
    [[nodiscard]] glm::ivec2 TargetSize() const;
    // The viewport in pixels of the target.
    [[nodiscard]] Rect PixelRect() const;
    [[nodiscard]] int PixelWidth() const { return static_cast<int>(PixelRect().width); }
    [[nodiscard]] int PixelHeight() const { return static_cast<int>(PixelRect().height); }
    // Width over height of the viewport in pixels.
    [[nodiscard]] float Aspect() const;
    // The vertical field of view in degrees the camera projects with: fieldOfView, widened on a viewport
    // narrower than designAspect so the horizontal view stays the design one.
    [[nodiscard]] float VerticalFieldOfView() const;
    // Half the view's height in world units the camera projects with (orthographic), widened the same way.
    [[nodiscard]] float OrthographicHalfHeight() const;

    // World to GL eye space (looks down -Z), from the node's position and rotation (scale is ignored).
    [[nodiscard]] glm::mat4 ViewMatrix() const;
    [[nodiscard]] glm::mat4 ProjectionMatrix() const;

    [[nodiscard]] glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    [[nodiscard]] glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    [[nodiscard]] glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    [[nodiscard]] glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    [[nodiscard]] glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    [[nodiscard]] glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    // From the near plane through the point, unit direction. The z of the point is ignored.
    [[nodiscard]] Ray ScreenPointToRay(const glm::vec3& screen) const;
    [[nodiscard]] Ray ViewportPointToRay(const glm::vec3& viewport) const;

    // Draws once now through the render backend (a no-op with one warning per process when none is attached).
    void Render();

    // The first active, enabled camera tagged "MainCamera", or nullptr.
    [[nodiscard]] static Camera* Main();
    // Every active, enabled camera, in the order they were enabled.
    [[nodiscard]] static std::vector<Camera*> AllCameras();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
