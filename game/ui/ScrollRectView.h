#pragma once
// The move list's scroll view: the engine's scroll view that also tells listeners when a drag begins on it.
#include "engine/core/Event.h"
#include "engine/ui/ScrollRect.h"

class ScrollRectView : public engine::ScrollRect {
public:
    ScrollRectView() = default;
    // A copy keeps the scroll settings; its listeners belong to whoever subscribed to the original.
    ScrollRectView(const ScrollRectView& other) : engine::ScrollRect(other) {}

    engine::Event<> OnBeginDragEvent;

    // Raises OnBeginDragEvent (when someone listens), then scrolls as the engine's view does.
    void OnBeginDrag(engine::PointerEventData& data) override;
};
