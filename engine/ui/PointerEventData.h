#pragma once
// What a pointer event tells its handler: one per pointer id, kept by the EventSystem from press to release.
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

class Canvas;
class Graphic;

// The topmost graphic under a pointer.
struct RaycastResult {
    Ref<SceneObject> gameObject;
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    glm::vec2 screenPosition{0.0f};
    int sortOrder = 0;  // of the canvas
    int depth = 0;      // draw order within the canvas: higher is on top

    [[nodiscard]] bool IsValid() const { return gameObject.alive(); }
};

class PointerEventData {
public:
    // -1 the mouse, 0.. fingers (engine::Input's ids).
    int pointerId = -1;
    // Screen pixels from the bottom-left corner.
    glm::vec2 position{0.0f};
    // Screen pixels moved since the previous frame; in drag events, since the previous drag event (the first
    // one since the press), so the drag events of one drag add up to the whole way from the press to the release.
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    // A drag has begun (past the threshold) and not ended.
    bool dragging = false;
    // Still a click if released now: cleared once a drag takes the pointer over.
    bool eligibleForClick = false;
    // Presses on the same object less than 0.3 s apart count up.
    int clickCount = 0;
    double clickTime = 0.0;  // real time of the last press
    // A drag begins only past the threshold (a handler of OnInitializePotentialDrag may clear it).
    bool useDragThreshold = true;

    // The object the pointer is over (its enter chain ends here).
    Ref<SceneObject> pointerEnter;
    // The object that took the press (the nearest pointer-down handler, else the nearest click handler).
    Ref<SceneObject> pointerPress;
    // The object the press actually hit.
    Ref<SceneObject> rawPointerPress;
    // The previous pointerPress.
    Ref<SceneObject> lastPress;
    // The object receiving the drag events.
    Ref<SceneObject> pointerDrag;
    // The object a release over which makes a click.
    Ref<SceneObject> pointerClick;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // The enter chain: the objects that got OnPointerEnter and not yet OnPointerExit.
    std::vector<Ref<SceneObject>> hovered;

    // A handler may mark the event used; nothing in the engine reads it.
    bool used = false;
    void Use() { used = true; }

    [[nodiscard]] bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
    [[nodiscard]] SceneObject* EnterObject() const { return pointerEnter.get(); }
    [[nodiscard]] SceneObject* PressObject() const { return pointerPress.get(); }
};

}  // namespace engine
