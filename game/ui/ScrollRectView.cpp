/*
 * Tells listeners of a drag before the base view handles it.
 */
#include "game/ui/ScrollRectView.h"

void ScrollRectView::OnBeginDrag(engine::PointerEventData& data) {
    if (OnBeginDragEvent.HasSubscribers()) OnBeginDragEvent.Invoke();
    engine::ScrollRect::OnBeginDrag(data);
}
