#pragma once
// A touch area that reports what the fingers do on it: drags (begin, move, end), clicks that were not drags,
// each press and release, and the moment the last finger lifts. The outfit and shoes screens turn the dancer
// with its drags. Put it next to a graphic that takes hits (a RaycastTarget for an invisible area).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerEventData.h"

class ComUiDragOperationControl : public engine::Component,
                                  public engine::BeginDragHandler,
                                  public engine::DragHandler,
                                  public engine::EndDragHandler,
                                  public engine::PointerClickHandler,
                                  public engine::PointerDownHandler,
                                  public engine::PointerUpHandler {
public:
    ComUiDragOperationControl() = default;
    // A copy starts with no listeners and no finger down.
    ComUiDragOperationControl(const ComUiDragOperationControl& other) : engine::Component(other) {}

    // Phase 0 when a drag begins, 1 on each movement, 2 when it ends.
    engine::Event<int, engine::PointerEventData&> DragEvent;
    // A click that was not the end of a drag.
    engine::Event<engine::PointerEventData&> ClickEvent;
    // True when a finger goes down, false when it lifts.
    engine::Event<bool, engine::PointerEventData&> PressEvent;
    // The last finger down has lifted.
    engine::Event<> NoPressEvent;

    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;
    void OnPointerClick(engine::PointerEventData& data) override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;

    // Fingers down right now.
    [[nodiscard]] int TouchNum() const { return m_touchNum; }

private:
    void RaiseDrag(int phase, engine::PointerEventData& data);

    int m_touchNum = 0;
};
