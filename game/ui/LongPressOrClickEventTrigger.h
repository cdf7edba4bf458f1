#pragma once
// Tells a long press from a click. A press held strictly longer than durationThreshold is reported once, in
// the third frame counted from the frame that noticed it, unless the pointer was lifted or left in between;
// a click that ends a long press is not reported as a click.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/EventHandlers.h"

class LongPressOrClickEventTrigger : public engine::Component,
                                     public engine::PointerDownHandler,
                                     public engine::PointerUpHandler,
                                     public engine::PointerExitHandler,
                                     public engine::PointerClickHandler {
public:
    // Seconds of game time.
    float durationThreshold = 1.0f;
    engine::Event<> OnLongPress;
    engine::Event<> OnClick;
    engine::Event<> OnPointDown;
    engine::Event<> OnPointUp;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;
    void OnPointerClick(engine::PointerEventData& data) override;
    void OnUpdate() override;

private:
    bool isPointerDown = false;
    bool longPressTriggered = false;
    float timePressStarted = 0.0f;
    int _fixInterval = 0;  // frames left until the long press is reported
};
