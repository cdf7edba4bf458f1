#pragma once
// A scroll view: dragging moves its content node inside the viewport, with inertia after the release and
// elastic edges (or clamped, or free), horizontally and/or vertically.
//
// Positions are the content's anchoredPosition; bounds are the content's and the viewport's rects in the
// viewport's space. One pointer drags at a time: a second finger does not take over. The drag hooks are virtual: a
// derived view may add its own work and call the base. A derived view that overrides OnLateUpdate (where inertia and
// the elastic return run) calls the base's too.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"

#include <glm/glm.hpp>

namespace engine {

enum class ScrollMovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler {
public:
    ScrollRect() = default;
    // A copy keeps the settings, not the motion or the subscribers.
    ScrollRect(const ScrollRect& other)
        : Component(other),
          content(other.content),
          viewport(other.viewport),
          horizontal(other.horizontal),
          vertical(other.vertical),
          movementType(other.movementType),
          elasticity(other.elasticity),
          inertia(other.inertia),
          decelerationRate(other.decelerationRate) {}

    Ref<Node> content;
    // The visible window; the scroll view's own node when empty.
    Ref<Node> viewport;
    bool horizontal = true;
    bool vertical = true;
    ScrollMovementType movementType = ScrollMovementType::Elastic;
    // Seconds the content takes to spring back inside (elastic).
    float elasticity = 0.1f;
    bool inertia = true;
    // Fraction of the velocity kept after one second.
    float decelerationRate = 0.135f;

    // The normalised position whenever the content moved.
    Event<glm::vec2> onValueChanged;

    [[nodiscard]] glm::vec2 Velocity() const { return m_velocity; }
    void SetVelocity(glm::vec2 velocity) { m_velocity = velocity; }
    void StopMovement() { m_velocity = glm::vec2(0.0f); }
    [[nodiscard]] bool IsDragging() const { return m_dragging; }

    // 0 at the left/bottom end, 1 at the right/top end (a list scrolled to its top reads y = 1).
    [[nodiscard]] glm::vec2 NormalizedPosition();
    void SetNormalizedPosition(glm::vec2 position);
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    // The content's and the viewport's rects in the viewport's space.
    [[nodiscard]] Rect ContentBounds();
    [[nodiscard]] Rect ViewBounds() const;

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

    void OnLateUpdate() override;
    void OnDisable() override;

private:
    [[nodiscard]] Node* ViewNode() const;
    void UpdateBounds();
    // How far the content must move to be back inside, if it moved by delta.
    [[nodiscard]] glm::vec2 CalculateOffset(glm::vec2 delta) const;
    void SetContentAnchoredPosition(glm::vec2 position);
    void SetNormalizedPosition(float value, int axis);
    [[nodiscard]] bool CursorInView(const PointerEventData& data, glm::vec2& local) const;

    Rect m_viewBounds;
    Rect m_contentBounds;
    glm::vec2 m_velocity{0.0f};
    bool m_dragging = false;
    // The pointer whose drag moves the content; drags that other fingers begin meanwhile are ignored throughout.
    int m_dragPointerId = 0;
    glm::vec2 m_pointerStartLocal{0.0f};
    glm::vec2 m_contentStartPosition{0.0f};
    glm::vec2 m_prevPosition{0.0f};
    Rect m_prevContentBounds;
    Rect m_prevViewBounds;
    bool m_hasPrev = false;
};

}  // namespace engine
