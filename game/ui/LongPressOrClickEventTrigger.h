#pragma once
// Tells a long press from a click. A press held strictly longer than durationThreshold is reported once, in
// the third frame counted from the frame that noticed it, unless the pointer was lifted or left in between.
// A click is held back only while a long press is still set; the event system lifts the pointer before it
// clicks, which clears it, so the click that ends a long press is reported as well.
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
