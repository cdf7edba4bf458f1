/*
 * Follows one press: down starts the clock, up or exit ends it, and OnUpdate measures the hold.
 * The countdown runs only while longPressTriggered is set, so clearing it also cancels a pending
 * report.
 */
#include "game/ui/LongPressOrClickEventTrigger.h"

#include "engine/core/Time.h"

void LongPressOrClickEventTrigger::OnPointerDown(engine::PointerEventData&) {
    timePressStarted = engine::Time::time;
    isPointerDown = true;
    longPressTriggered = false;
    OnPointDown.Invoke();
}

void LongPressOrClickEventTrigger::OnPointerUp(engine::PointerEventData&) {
    isPointerDown = false;
    longPressTriggered = false;
    OnPointUp.Invoke();
}

void LongPressOrClickEventTrigger::OnPointerExit(engine::PointerEventData&) {
    isPointerDown = false;
    longPressTriggered = false;
}

void LongPressOrClickEventTrigger::OnPointerClick(engine::PointerEventData&) {
    if (!longPressTriggered) OnClick.Invoke();
}

void LongPressOrClickEventTrigger::OnUpdate() {
    if (isPointerDown && !longPressTriggered && engine::Time::time - timePressStarted > durationThreshold) {
        longPressTriggered = true;
        // The block below takes the first step in this same frame, so the event fires two updates
        // later.
        _fixInterval = 3;
    }
    if (longPressTriggered && _fixInterval > 0) {
        --_fixInterval;
        if (_fixInterval == 0) OnLongPress.Invoke();
    }
}
