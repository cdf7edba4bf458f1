/*
 * Turns the engine's pointer callbacks into events for listeners and keeps a count of fingers
 * down, which decides when NoPressEvent fires.
 */
#include "game/ui/ComUiDragOperationControl.h"

#include <algorithm>

void ComUiDragOperationControl::RaiseDrag(int phase, engine::PointerEventData& data) {
    if (DragEvent.HasSubscribers()) DragEvent.Invoke(phase, data);
}

void ComUiDragOperationControl::OnBeginDrag(engine::PointerEventData& data) {
    RaiseDrag(0, data);
}
void ComUiDragOperationControl::OnDrag(engine::PointerEventData& data) {
    RaiseDrag(1, data);
}
void ComUiDragOperationControl::OnEndDrag(engine::PointerEventData& data) {
    RaiseDrag(2, data);
}

void ComUiDragOperationControl::OnPointerClick(engine::PointerEventData& data) {
    // Lifting a finger after a drag can also arrive as a click; the flag filters it out.
    if (data.dragging) return;
    if (ClickEvent.HasSubscribers()) ClickEvent.Invoke(data);
}

void ComUiDragOperationControl::OnPointerDown(engine::PointerEventData& data) {
    if (PressEvent.HasSubscribers()) PressEvent.Invoke(true, data);
    ++m_touchNum;
}

void ComUiDragOperationControl::OnPointerUp(engine::PointerEventData& data) {
    if (PressEvent.HasSubscribers()) PressEvent.Invoke(false, data);
    // The floor of 0 keeps a lift without a matching press from upsetting later counts. With two
    // fingers down, the first lift leaves 1 and only the second raises NoPressEvent.
    m_touchNum = std::max(0, m_touchNum - 1);
    if (m_touchNum == 0 && NoPressEvent.HasSubscribers()) NoPressEvent.Invoke();
}
