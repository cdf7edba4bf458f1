#pragma once
// A web page's touch and mouse events turned into the engine's input events (the browser's input backend hands
// every event of the canvas to it).
//
// Page coordinates are CSS pixels from the canvas's top-left corner; ours are drawable pixels from its
// bottom-left corner, so they are scaled by the device pixel ratio and flipped. The first finger down is the
// pointer (id 0) until it lifts: fingers that go down meanwhile, and those still down after it lifted, are
// ignored, never mixed into its drag. The mouse is the mouse pointer, as on the desktop.
#include "engine/input/InputEvent.h"

#include <glm/vec2.hpp>

#include <optional>
#include <span>
#include <vector>

namespace engine {

class PageInput {
public:
    static constexpr int kFingerPointerId = 0;

    struct TouchPoint {
        long identifier = 0;  // the page's Touch.identifier
        float x = 0.0f;       // CSS pixels from the canvas's left edge
        float y = 0.0f;       // CSS pixels from the canvas's top edge
    };

    // The canvas's size on the page and in drawable pixels (sizes below 1 are taken as 1).
    void SetCanvas(float cssWidth, float cssHeight, int pixelWidth, int pixelHeight);

    // `changed` is the event's changedTouches; `fingersDown` how many touches stay on the screen after it.
    void TouchStart(std::span<const TouchPoint> changed);
    void TouchMove(std::span<const TouchPoint> changed);
    void TouchEnd(std::span<const TouchPoint> changed, bool canceled, int fingersDown);

    // Buttons as the page numbers them: 0 main, 1 middle, 2 secondary.
    void MouseDown(int button, float x, float y);
    void MouseMove(float x, float y);
    void MouseUp(int button, float x, float y);

    // The page lost the focus or was hidden: whatever is held is canceled (a press cut short is no click).
    void CancelAll();

    void Poll(std::vector<InputEvent>& events);

    [[nodiscard]] glm::vec2 ToDrawable(float x, float y) const;

private:
    [[nodiscard]] static int EngineButton(int pageButton);

    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    int m_pixelHeight = 1;
    std::optional<long> m_finger;  // the touch that is the pointer
    bool m_waitForAllUp = false;   // the pointer lifted while others stayed down
    glm::vec2 m_fingerAt{0.0f};
    glm::vec2 m_mouse{0.0f};
    std::vector<int> m_heldButtons;  // engine numbering: 0 left, 1 right, 2 middle
    std::vector<InputEvent> m_queue;
};

}  // namespace engine
