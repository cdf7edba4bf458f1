#pragma once
// The game's standard button: it grows while pressed and settles back when released or dragged off. Clearing
// allowClick switches the feedback (and the base button's own press handling) off; the click is the base's.
// A press stops every tween on the button's object where it stands, its show or hide tweens included.
#include "engine/ui/Button.h"

class NormalButton : public engine::Button {
public:
    bool allowClick = true;
    // The pressed scale factor.
    float scaleValue = 1.1f;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;

    // Shrinks the button to nothing over pScareTime seconds.
    void HideBtn(float pScareTime = 0.2f);

private:
    void Settle();
};
