/*
 * Supplies what graphics have in common: appending quads to a mesh, a tint computed from the clock
 * whenever it is asked for, and a default look and hit test that cover the whole rect.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectLayout.h"

#include <algorithm>

namespace engine {

void UiMesh::AddQuad(const Rect& rect, const glm::vec4& uvRect, const glm::vec4& color) {
    m_vertices.push_back({{rect.x, rect.y}, {uvRect.x, uvRect.y}, color});
    m_vertices.push_back({{rect.x, rect.yMax()}, {uvRect.x, uvRect.w}, color});
    m_vertices.push_back({{rect.xMax(), rect.yMax()}, {uvRect.z, uvRect.w}, color});
    m_vertices.push_back({{rect.xMax(), rect.y}, {uvRect.z, uvRect.y}, color});
}

void UiMesh::AddQuad(const std::array<UiVertex, 4>& corners) {
    m_vertices.insert(m_vertices.end(), corners.begin(), corners.end());
}

Rect Graphic::GetRect() const {
    return RectLayout::LocalRect(GetNode());
}

void Graphic::CrossFadeColor(const glm::vec4& target, float duration) {
    // Read before the other fields change, so a fade that interrupts another starts from the tint
    // shown at that moment and does not jump.
    m_tintFrom = TintColor();
    m_tintTo = target;
    m_tintStart = Time::realtime;
    m_tintDuration = std::max(duration, 0.0f);
}

glm::vec4 Graphic::TintColor() const {
    // Also keeps the division below from dividing by zero. A fade from 1 to 0.5 over 0.2 s gives
    // 0.75 after 0.1 s, and stays at 0.5 once the time is up.
    if (m_tintDuration <= 0.0f) return m_tintTo;
    const float t = std::clamp(static_cast<float>(Time::realtime - m_tintStart) / m_tintDuration, 0.0f, 1.0f);
    return m_tintFrom + (m_tintTo - m_tintFrom) * t;
}

glm::vec4 Graphic::DrawColor() const {
    glm::vec4 c = VertexColor();
    c.a *= CanvasGroup::GroupAlpha(GetNode());
    return c;
}

void Graphic::OnPopulateMesh(UiMesh& mesh) {
    mesh.AddQuad(GetRect(), {0.0f, 0.0f, 1.0f, 1.0f}, VertexColor());
}

bool Graphic::Raycast(glm::vec2) const {
    return true;
}

}  // namespace engine
