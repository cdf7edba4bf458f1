/*
 * Translates a page's touch and mouse events into engine InputEvents. The handlers convert
 * positions with the scale last given to SetCanvas and append to m_queue, which Poll hands over
 * and empties. Only one finger is followed at a time, always under kFingerPointerId, and
 * m_heldButtons remembers which mouse presses were reported, so that releases and CancelAll match
 * them. SetCanvas has to run before an event is handled, as queued positions are not converted
 * again.
 */
#include "engine/input/PageInput.h"

#include <algorithm>

namespace engine {

void PageInput::SetCanvas(float cssWidth, float cssHeight, int pixelWidth, int pixelHeight) {
    // The lower bounds keep a collapsed canvas from dividing by zero or giving a zero scale.
    pixelWidth = std::max(1, pixelWidth);
    pixelHeight = std::max(1, pixelHeight);
    m_scaleX = static_cast<float>(pixelWidth) / std::max(1.0f, cssWidth);
    m_scaleY = static_cast<float>(pixelHeight) / std::max(1.0f, cssHeight);
    m_pixelHeight = pixelHeight;
}

// Row 0 of the page is our top row, pixelHeight - 1, as on the desktop.
glm::vec2 PageInput::ToDrawable(float x, float y) const {
    // With a canvas 600 page units high and 1200 pixels tall, the scale is 2: y = 0 gives 1199 and
    // y = 100 gives 999.
    return {x * m_scaleX, static_cast<float>(m_pixelHeight - 1) - y * m_scaleY};
}

void PageInput::TouchStart(std::span<const TouchPoint> changed) {
    for (const TouchPoint& touch : changed) {
        // If several fingers land in one event, the first listed is followed and the rest are
        // ignored.
        if (m_finger || m_waitForAllUp) continue;
        m_finger = touch.identifier;
        m_fingerAt = ToDrawable(touch.x, touch.y);
        m_queue.push_back(
            InputEvent{.type = InputEvent::Type::PointerDown, .pointerId = kFingerPointerId, .position = m_fingerAt});
    }
}

void PageInput::TouchMove(std::span<const TouchPoint> changed) {
    for (const TouchPoint& touch : changed) {
        if (!m_finger || touch.identifier != *m_finger) continue;
        m_fingerAt = ToDrawable(touch.x, touch.y);
        m_queue.push_back(
            InputEvent{.type = InputEvent::Type::PointerMove, .pointerId = kFingerPointerId, .position = m_fingerAt});
    }
}

// Say finger 5 is followed while 7 also rests on the canvas. Lifting 5 queues its up and sets
// m_waitForAllUp, so new fingers are ignored until 7 lifts too and fingersDown reaches 0.
void PageInput::TouchEnd(std::span<const TouchPoint> changed, bool canceled, int fingersDown) {
    for (const TouchPoint& touch : changed) {
        if (!m_finger || touch.identifier != *m_finger) continue;
        m_fingerAt = ToDrawable(touch.x, touch.y);
        m_queue.push_back(InputEvent{.type = canceled ? InputEvent::Type::PointerCancel : InputEvent::Type::PointerUp,
                                     .pointerId = kFingerPointerId,
                                     .position = m_fingerAt});
        m_finger.reset();
        // A second finger still down does not take over: the next pointer is the next finger down.
        m_waitForAllUp = fingersDown > 0;
    }
    // Outside the loop because the last finger to lift is often one that was not followed.
    if (fingersDown <= 0) m_waitForAllUp = false;
}

// Browsers number the middle button 1 and the right one 2, the reverse of the engine; other
// buttons give -1 and are dropped.
int PageInput::EngineButton(int pageButton) {
    switch (pageButton) {
        case 0:
            return 0;
        case 1:
            return 2;
        case 2:
            return 1;
        default:
            return -1;
    }
}

void PageInput::MouseDown(int button, float x, float y) {
    const int engineButton = EngineButton(button);
    if (engineButton < 0) return;
    m_mouse = ToDrawable(x, y);
    // Each button is listed at most once, so a repeated down queues nothing and a single erase in
    // MouseUp is enough.
    if (std::find(m_heldButtons.begin(), m_heldButtons.end(), engineButton) != m_heldButtons.end()) return;
    m_heldButtons.push_back(engineButton);
    if (engineButton == 0)
        m_queue.push_back(InputEvent{
            .type = InputEvent::Type::PointerDown, .pointerId = Input::kMousePointerId, .position = m_mouse});
    else
        m_queue.push_back(InputEvent{.type = InputEvent::Type::ButtonDown, .button = engineButton});
}

void PageInput::MouseMove(float x, float y) {
    m_mouse = ToDrawable(x, y);
    m_queue.push_back(
        InputEvent{.type = InputEvent::Type::PointerMove, .pointerId = Input::kMousePointerId, .position = m_mouse});
}

void PageInput::MouseUp(int button, float x, float y) {
    const int engineButton = EngineButton(button);
    if (engineButton < 0) return;
    m_mouse = ToDrawable(x, y);
    const auto held = std::find(m_heldButtons.begin(), m_heldButtons.end(), engineButton);
    if (held == m_heldButtons.end()) return;  // pressed outside the canvas
    m_heldButtons.erase(held);
    if (engineButton == 0)
        m_queue.push_back(
            InputEvent{.type = InputEvent::Type::PointerUp, .pointerId = Input::kMousePointerId, .position = m_mouse});
    else
        m_queue.push_back(InputEvent{.type = InputEvent::Type::ButtonUp, .button = engineButton});
}

// Ends whatever is held when the page loses focus or is hidden, since the real releases may never
// arrive. Positions are the last known ones. If a release does come later, it finds no followed
// finger or held button and is ignored.
void PageInput::CancelAll() {
    if (m_finger)
        m_queue.push_back(
            InputEvent{.type = InputEvent::Type::PointerCancel, .pointerId = kFingerPointerId, .position = m_fingerAt});
    m_finger.reset();
    m_waitForAllUp = false;
    for (const int button : m_heldButtons) {
        // Only pointers have a cancel event, so the right and middle buttons end with an ordinary
        // ButtonUp.
        if (button == 0)
            m_queue.push_back(InputEvent{
                .type = InputEvent::Type::PointerCancel, .pointerId = Input::kMousePointerId, .position = m_mouse});
        else
            m_queue.push_back(InputEvent{.type = InputEvent::Type::ButtonUp, .button = button});
    }
    m_heldButtons.clear();
}

void PageInput::Poll(std::vector<InputEvent>& events) {
    // Appends, keeping what the caller already has; clearing the queue afterwards delivers each
    // event once.
    events.insert(events.end(), m_queue.begin(), m_queue.end());
    m_queue.clear();
}

}  // namespace engine
