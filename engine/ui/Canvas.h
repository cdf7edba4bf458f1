#pragma once
// A screen-space canvas: the root of a UI tree, scaled from its reference resolution to the screen.
//
// The canvas owns its node's pose and rect: every layout pass stretches the rect over the screen (in canvas
// units: screen pixels / ScaleFactor()) and places the node. In overlay mode the node sits at the centre of the
// screen with scale = ScaleFactor(), so world space under it is screen pixels. In camera mode, with a UI camera
// set, the node sits planeDistance in front of that camera, turned like it and scaled to fill its view, so that
// the camera sees the canvas exactly where the overlay would be; without a camera it behaves as an overlay.
//
// Scaling (the usual "scale with screen size" rule): with w = screen width / reference width and
// h = screen height / reference height, MatchWidthOrHeight takes 2^lerp(log2 w, log2 h, matchWidthOrHeight),
// Expand takes min(w, h), Shrink max(w, h). ConstantPixelSize uses scaleFactor as it stands.
//
// A Canvas below another canvas counts as part of the outer one (its own settings are not used).
#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/media/Camera.h"

#include <glm/glm.hpp>

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class Canvas : public Component {
public:
    static constexpr glm::vec2 kReferenceResolution{750.0f, 1334.0f};

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // The camera that draws the canvas in camera mode.
    Ref<Camera> worldCamera;
    // Distance of the canvas in front of the UI camera, in world units.
    float planeDistance = 100.0f;
    // Higher sort orders are drawn later, on top, and take pointer hits first.
    int sortOrder = 0;

    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution = kReferenceResolution;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0: match the width, 1: match the height.
    float matchWidthOrHeight = 0.0f;
    // The scale in ConstantPixelSize mode.
    float scaleFactor = 1.0f;
    // Sprite pixels per canvas unit: a sprite of 100 pixels per unit shows one canvas unit per pixel.
    float referencePixelsPerUnit = 100.0f;

    // The scale from canvas units to screen pixels, as of the last layout pass.
    [[nodiscard]] float ScaleFactor() const { return m_scale; }
    // The canvas size in canvas units.
    [[nodiscard]] glm::vec2 Size() const { return m_size; }
    // The screen area the canvas covers, in pixels (the whole screen, or the UI camera's viewport).
    [[nodiscard]] const Rect& PixelRect() const { return m_pixelRect; }
    // The camera drawing the canvas, or nullptr for an overlay.
    [[nodiscard]] Camera* RenderCamera() const;
    [[nodiscard]] bool IsRootCanvas() const;

    // The scale for a screen of that size under these settings.
    [[nodiscard]] float ComputeScaleFactor(glm::vec2 screenSize) const;
    // Canvas node space to screen pixels.
    [[nodiscard]] glm::mat4 CanvasToScreen() const;

    // Follows the screen now: scale, size and the node's pose (each layout pass does it as well).
    void UpdateRoot();

    void OnEnable() override;
    void OnDisable() override;

private:
    // The scale factor worked out last (two logarithms and a power each pass otherwise), with what it came from.
    struct ScaleMemo {
        glm::vec2 screen{-1.0f};
        glm::vec2 reference{0.0f};
        float match = 0.0f;
        float scale = 1.0f;
    };
    mutable ScaleMemo m_scaleMemo;
    float m_scale = 1.0f;
    glm::vec2 m_size{0.0f};
    Rect m_pixelRect;
};

}  // namespace engine
