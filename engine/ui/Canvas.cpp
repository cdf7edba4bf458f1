/*
 * Fits a root canvas to the screen or to its camera's viewport. UpdateRoot picks the pixel area,
 * gets a scale from ComputeScaleFactor, then writes the resulting size and pose to the node. It
 * leaves the area, scale and size in members that CanvasToScreen and the header's getters read, so
 * those are only as fresh as the last UpdateRoot. OnEnable registers the canvas with CanvasSystem,
 * whose layout passes repeat UpdateRoot for enabled root canvases.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiParts.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool Near(const glm::vec3& a, const glm::vec3& b) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(1e-4f)));
}

// The absolute value matters: q and -q are the same rotation but have a dot product of -1.
bool Near(const glm::quat& a, const glm::quat& b) {
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-7f;
}

}  // namespace

Camera* Canvas::RenderCamera() const {
    if (renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
    return worldCamera.get();
}

// Disabled canvases above are skipped, so the answer can change while this canvas stays as it is;
// callers ask again instead of storing it.
bool Canvas::IsRootCanvas() const {
    for (const Node* n = GetNode().Parent(); n; n = n->Parent())
        if (const Canvas* canvas = UiParts::Of(n->Owner()).canvas; canvas && canvas->Enabled()) return false;
    return true;
}

float Canvas::ComputeScaleFactor(glm::vec2 screenSize) const {
    // The floor also catches zero, negative and NaN factors, as UpdateRoot divides by the result.
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 1e-4f ? scaleFactor : 1e-4f;
    if (screenSize.x <= 0.0f || screenSize.y <= 0.0f) return 1.0f;
    const glm::vec2 reference = glm::max(referenceResolution, glm::vec2(1e-4f));
    const float w = screenSize.x / reference.x;
    const float h = screenSize.y / reference.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(w, h);
        case ScreenMatchMode::Shrink:
            return std::max(w, h);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            // Lerp in log space, so that halving one side and doubling the other cancels out.
            const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // Reused while all three inputs are equal. With w = 2, h = 1 and match = 0.5 the scale
            // is 2^0.5, about 1.41.
            ScaleMemo& memo = m_scaleMemo;
            if (memo.screen != screenSize || memo.reference != reference || memo.match != match)
                memo = {screenSize, reference, match, std::exp2(std::log2(w) * (1.0f - match) + std::log2(h) * match)};
            return memo.scale;
        }
    }
}

glm::mat4 Canvas::CanvasToScreen() const {
    const glm::vec2 centre = m_pixelRect.Center();
    // Canvas origin goes to the centre of the area: at scale 2 in a 1500 x 2668 area, (10, 0)
    // lands on (770, 1334).
    return glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(centre, 0.0f)), glm::vec3(m_scale, m_scale, 1.0f));
}

void Canvas::UpdateRoot() {
    const Camera* camera = RenderCamera();
    if (camera) {
        m_pixelRect = camera->PixelRect();
    } else {
        const ScreenSize screen = Platform::GetScreenSize();
        m_pixelRect = Rect{0.0f, 0.0f, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    }
    m_scale = ComputeScaleFactor(m_pixelRect.Size());
    // Written as a negation so that NaN is caught too, before the division below.
    if (!(m_scale > 0.0f) || !std::isfinite(m_scale)) m_scale = 1.0f;
    m_size = m_pixelRect.Size() / m_scale;

    Node& node = GetNode();
    const RectData* current = node.RectOrNull();
    // With both anchors at zero the parent adds nothing to the size, so sizeDelta is the whole
    // canvas size.
    if (!current || current->anchorMin != glm::vec2(0.0f) || current->anchorMax != glm::vec2(0.0f) ||
        current->pivot != glm::vec2(0.5f) || current->anchoredPosition != glm::vec2(0.0f) ||
        current->sizeDelta != m_size) {
        RectData& rect = node.Rect();
        rect.anchorMin = rect.anchorMax = glm::vec2(0.0f);
        rect.pivot = glm::vec2(0.5f);
        rect.anchoredPosition = glm::vec2(0.0f);
        rect.sizeDelta = m_size;
    }

    glm::vec3 position(m_pixelRect.Center(), 0.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    float worldScale = m_scale;
    if (camera) {
        // In front of the camera, filling its view: one canvas unit covers m_scale pixels there too.
        const Node& eye = camera->GetNode();
        const float distance = planeDistance;
        // The view the camera projects with (widened on a screen narrower than its design aspect).
        const float viewHeight =
            camera->orthographic
                ? 2.0f * camera->OrthographicHalfHeight()
                : 2.0f * distance *
                      std::tan(glm::radians(std::clamp(camera->VerticalFieldOfView(), 1e-3f, 179.0f)) * 0.5f);
        position = eye.Position() + eye.Forward() * distance;
        rotation = eye.Rotation();
        // A 90 degree view at distance 100 is 200 units high; with 1000 pixels and m_scale 2, one
        // canvas unit becomes 0.4 world units.
        worldScale = m_pixelRect.height > 0.0f ? viewHeight * m_scale / m_pixelRect.height : 1.0f;
    }

    // Without a parent, local and world pose coincide, so exact comparison works; below a parent,
    // rounding calls for the tolerant Near.
    if (!node.Parent()) {
        if (node.LocalPosition() != position) node.SetLocalPosition(position);
        if (node.LocalRotation() != rotation) node.SetLocalRotation(rotation);
        if (node.LocalScale() != glm::vec3(worldScale)) node.SetLocalScale(glm::vec3(worldScale));
        return;
    }
    if (!Near(node.Position(), position)) node.SetPosition(position);
    if (!Near(node.Rotation(), rotation)) node.SetRotation(rotation);
    const glm::vec3 parentScale = node.Parent()->LossyScale();
    // Cancels the parent's scale: 0.4 wanted under a parent scaled by 2 gives 0.2. The lower bound
    // avoids dividing by zero.
    const glm::vec3 local = glm::vec3(worldScale) / glm::max(glm::abs(parentScale), glm::vec3(1e-6f));
    if (!Near(node.LocalScale(), local)) node.SetLocalScale(local);
}

void Canvas::OnEnable() {
    // Nested canvases register as well, since CanvasSystem tests for roots on each pass.
    if (CanvasSystem* system = CanvasSystem::Get()) system->RegisterCanvas(*this);
    // A canvas makes pointers reach the UI.
    static_cast<void>(EventSystem::Get());
    if (IsRootCanvas()) UpdateRoot();
}

void Canvas::OnDisable() {
    if (!Engine::HasCurrent()) return;
    // FindSubsystem is used here because CanvasSystem::Get() would create the system if there were
    // none.
    if (CanvasSystem* system = Engine::Current().FindSubsystem<CanvasSystem>()) system->UnregisterCanvas(*this);
}

}  // namespace engine
