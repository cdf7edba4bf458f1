/*
 * Scrolls a content node behind a view by writing its anchoredPosition. A drag records where
 * pointer and content started and places the content relative to that; the late update then runs
 * the spring or glide, samples the drag's velocity and reports changes. These steps share view and
 * content bounds, both in the view's space. CalculateOffset only reads the stored bounds, so
 * UpdateBounds has to run before it and again after the content moves.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// How far an over-stretched content follows the finger: less and less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    const float sign = overStretching < 0.0f ? -1.0f : 1.0f;
    // The result keeps the sign and approaches viewSize without reaching it: 500 over a view of
    // 1000 gives (1 - 1 / 1.275) * 1000, about 216.
    return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

// A critically damped spring toward target (the usual smooth-damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps omega finite when the smooth time is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True once the step has passed the target; it then lands there with zero velocity instead of
    // swinging back.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = dt > 0.0f ? (output - target) / dt : 0.0f;
    }
    return output;
}

glm::vec2 AnchoredPosition(const Node& node) {
    const RectData* rect = node.RectOrNull();
    return rect ? rect->anchoredPosition : glm::vec2(0.0f);
}

}  // namespace

Node* ScrollRect::ViewNode() const {
    if (Node* view = viewport.get()) return view;
    return &GetNode();
}

Rect ScrollRect::ViewBounds() const {
    return RectLayout::LocalRect(*ViewNode());
}

Rect ScrollRect::ContentBounds() {
    UpdateBounds();
    return m_contentBounds;
}

void ScrollRect::UpdateBounds() {
    m_viewBounds = ViewBounds();
    Node* node = content.get();
    if (!node) {
        m_contentBounds = Rect{};
        return;
    }
    // The content's corners in the viewport's space.
    const glm::mat4 toView = ViewNode()->WorldToLocal() * node->LocalToWorld();
    // The matrix goes through world space, so the content need not be a direct child of the view
    // and its scale counts.
    const Rect local = RectLayout::LocalRect(*node);
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    const glm::vec2 corners[4] = {
        {local.x, local.y}, {local.x, local.yMax()}, {local.xMax(), local.yMax()}, {local.xMax(), local.y}};
    for (const glm::vec2& c : corners) {
        const glm::vec2 p(toView * glm::vec4(c, 0.0f, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // A content smaller than the view counts as filling it, around its pivot.
    glm::vec2 size = hi - lo;
    glm::vec2 centre = (lo + hi) * 0.5f;
    const glm::vec2 pivot = node->RectOrNull() ? node->RectOrNull()->pivot : glm::vec2(0.5f);
    const glm::vec2 excess = m_viewBounds.Size() - size;
    for (int axis = 0; axis < 2; ++axis) {
        if (excess[axis] > 0.0f) {
            // Shifting the centre keeps the pivot's edge in place. With a view 1000 high, content
            // 400 high and pivot y 1, the centre drops by 300 and the height becomes 1000, so the
            // top edge stays put.
            centre[axis] -= excess[axis] * (pivot[axis] - 0.5f);
            size[axis] = m_viewBounds.Size()[axis];
        }
    }
    m_contentBounds = Rect{centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y};
}

// Returns what must be added, after moving the content by delta, to close a gap at an edge. Locked
// axes and unrestricted movement give zero.
glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
    glm::vec2 offset(0.0f);
    if (movementType == ScrollMovementType::Unrestricted) return offset;
    glm::vec2 lo = m_contentBounds.Position() + delta;
    glm::vec2 hi = lo + m_contentBounds.Size();
    if (horizontal) {
        // With a view from 0 to 100 and content from 20 to 320, minOffset is -20: the content must
        // go back 20. The 0.001 margin ignores rounding noise.
        const float minOffset = m_viewBounds.xMin() - lo.x;
        const float maxOffset = m_viewBounds.xMax() - hi.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        // The top edge is tested first here. UpdateBounds has widened small content to the view,
        // so apart from rounding only one side of an axis can show a gap.
        const float minOffset = m_viewBounds.yMin() - lo.y;
        const float maxOffset = m_viewBounds.yMax() - hi.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(glm::vec2 position) {
    Node* node = content.get();
    if (!node) return;
    const glm::vec2 current = AnchoredPosition(*node);
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position == current) return;
    RectLayout::SetAnchoredPosition(*node, position);
    // Later offset and normalized position calculations in the same pass rely on the moved bounds.
    UpdateBounds();
}

// Succeeds for points outside the view rect too, so a drag can continue beyond it. It fails only
// when the view's matrix cannot be inverted.
bool ScrollRect::CursorInView(const PointerEventData& data, glm::vec2& local) const {
    return RectLayout::ScreenPointToLocal(*ViewNode(), data.position, local);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    m_velocity = glm::vec2(0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    // A second pointer cannot take over while a drag is running.
    if (!IsActiveAndEnabled() || !content || m_dragging) return;
    UpdateBounds();
    m_pointerStartLocal = glm::vec2(0.0f);
    if (!CursorInView(data, m_pointerStartLocal)) return;
    m_contentStartPosition = AnchoredPosition(*content);
    m_dragging = true;
    m_dragPointerId = data.pointerId;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!m_dragging || data.pointerId != m_dragPointerId || !IsActiveAndEnabled() || !content) return;
    glm::vec2 local;
    if (!CursorInView(data, local)) return;
    UpdateBounds();
    // Measured from the start of the drag rather than added up per event, so edge resistance does
    // not accumulate and the content meets the finger again on the way back.
    glm::vec2 position = m_contentStartPosition + (local - m_pointerStartLocal);
    // Past an edge the content follows the finger less (elastic) or not at all (clamped).
    const glm::vec2 offset = CalculateOffset(position - AnchoredPosition(*content));
    position += offset;
    // offset has already put the content at the edge; this lets part of the overshoot back in.
    // Pulled 500 past the edge of a 1000 view, offset is -500 and the content ends about 216
    // beyond.
    if (movementType == ScrollMovementType::Elastic) {
        if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, m_viewBounds.width);
        if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, m_viewBounds.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    // The velocity is kept, so the late update can carry the glide on.
    if (data.pointerId == m_dragPointerId) m_dragging = false;
}

void ScrollRect::OnLateUpdate() {
    Node* node = content.get();
    if (!node) return;
    UpdateBounds();
    const float dt = Time::unscaledDeltaTime;
    const glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
    if (!m_dragging && dt > 0.0f && (offset != glm::vec2(0.0f) || m_velocity != glm::vec2(0.0f))) {
        glm::vec2 position = AnchoredPosition(*node);
        for (int axis = 0; axis < 2; ++axis) {
            // The spring runs even with inertia off, and its target is the edge, worked out again
            // on every pass.
            if (movementType == ScrollMovementType::Elastic && offset[axis] != 0.0f) {
                float speed = m_velocity[axis];
                position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, dt);
                if (std::abs(speed) < 1.0f) speed = 0.0f;
                m_velocity[axis] = speed;
            } else if (inertia) {
                // The rate is the share of speed left after one second, whatever the frame rate:
                // at 0.25, a step of 0.5 s halves the velocity.
                m_velocity[axis] *= std::pow(decelerationRate, dt);
                // Decay alone would only creep toward zero; the cut-off lets the content come to
                // rest.
                if (std::abs(m_velocity[axis]) < 1.0f) m_velocity[axis] = 0.0f;
                position[axis] += m_velocity[axis] * dt;
            } else {
                m_velocity[axis] = 0.0f;
            }
        }
        // The bounds still describe the content before this step, so the correction is given the
        // planned move as its delta.
        if (movementType == ScrollMovementType::Clamped)
            position += CalculateOffset(position - AnchoredPosition(*node));
        SetContentAnchoredPosition(position);
    }
    if (m_dragging && inertia && dt > 0.0f) {
        // The release velocity: the drag's recent speed, smoothed over a few frames.
        const glm::vec2 newVelocity = (AnchoredPosition(*node) - m_prevPosition) / dt;
        // At dt = 0.02 the weight is 0.2, so from rest a steady 1000 reads 200, then 360. Frames
        // of 0.1 s or longer take the new value whole.
        m_velocity = m_velocity + (newVelocity - m_velocity) * std::min(dt * 10.0f, 1.0f);
    }
    const glm::vec2 position = AnchoredPosition(*node);
    if (!m_hasPrev || position != m_prevPosition || !(m_contentBounds == m_prevContentBounds) ||
        !(m_viewBounds == m_prevViewBounds)) {
        // The first pass only records the state, so listeners hear nothing until something
        // changes.
        if (m_hasPrev) onValueChanged.Invoke(NormalizedPosition());
        m_hasPrev = true;
        // Read again because a listener may have moved the content; the older value would make
        // that move count as another change on the next pass.
        m_prevPosition = AnchoredPosition(*node);
        m_prevContentBounds = m_contentBounds;
        m_prevViewBounds = m_viewBounds;
    }
}

void ScrollRect::OnDisable() {
    // Further drag events are ignored until a new drag begins.
    m_dragging = false;
    m_velocity = glm::vec2(0.0f);
}

glm::vec2 ScrollRect::NormalizedPosition() {
    UpdateBounds();
    glm::vec2 result(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        const float contentMin = m_contentBounds.Position()[axis];
        const float viewMin = m_viewBounds.Position()[axis];
        // Zero means the lower or left edges meet, one the upper or right. Content from -200, 1000
        // long, over a view from 0 to 400 hides 600 and gives 200 / 600, about 0.33. Overstretched
        // content gives values outside 0 to 1.
        const float hidden = m_contentBounds.Size()[axis] - m_viewBounds.Size()[axis];
        // With nothing hidden there is no range to divide by, so the answer is just one end or the
        // other.
        if (hidden <= 0.001f)
            result[axis] = viewMin > contentMin + 0.001f ? 1.0f : 0.0f;
        else
            result[axis] = (viewMin - contentMin) / hidden;
    }
    return result;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 position) {
    SetNormalizedPosition(position.x, 0);
    SetNormalizedPosition(position.y, 1);
}

// Writes the position directly, so the horizontal and vertical switches do not hold it back and
// value is not limited to 0 to 1.
void ScrollRect::SetNormalizedPosition(float value, int axis) {
    Node* node = content.get();
    if (!node) return;
    UpdateBounds();
    const float hidden = m_contentBounds.Size()[axis] - m_viewBounds.Size()[axis];
    const float contentMinWanted = m_viewBounds.Position()[axis] - value * hidden;
    glm::vec2 anchored = AnchoredPosition(*node);
    // With 600 hidden, value 0.5 and the view at 0, the content's minimum should be -300; if it is
    // at -200 with anchored 50, wanted is -50.
    const float wanted = anchored[axis] + contentMinWanted - m_contentBounds.Position()[axis];
    if (std::abs(anchored[axis] - wanted) > 0.01f) {
        anchored[axis] = wanted;
        RectLayout::SetAnchoredPosition(*node, anchored);
        // Otherwise a running glide would carry the content away from the position just set.
        m_velocity[axis] = 0.0f;
        UpdateBounds();
    }
}

}  // namespace engine
