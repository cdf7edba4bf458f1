#pragma once
// Plays the tap sound of a button on the effects layer: once per completed click, or once per press.
// Sits beside the button on its object, before it: a button whose click hides its own object would leave a
// later component none of that click. The sound's path is set in the scene.
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

#include <string>

void RegisterUiGameComponents();

class CommonSoundButton : public engine::Component,
                          public engine::PointerDownHandler,
                          public engine::PointerUpHandler,
                          public engine::PointerClickHandler {
public:
    enum class AudioPlayType { PressDown = 0, Click = 1 };

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerClick(engine::PointerEventData& data) override;

    void PlayTapSound();

protected:
    virtual void OnButtonPress(bool press);
    virtual void OnClick();
    // For binding to a button's click in the scene, instead of taking the pointer's click.
    void OnButtonClick();

private:
    friend void RegisterUiGameComponents();

    AudioPlayType m_soundPlayType = AudioPlayType::Click;
    std::string m_commonSound;
};
