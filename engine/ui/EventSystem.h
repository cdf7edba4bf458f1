#pragma once
// Turns pointers into UI events: every frame (FramePhase::UIEvents, after input), each pointer is hit-tested
// against the canvases and the events go to the handler interfaces of EventHandlers.h.
//
// Hit test: the topmost graphic with raycastTarget under the pointer, canvases front to back (higher sort
// order first), and within a canvas the one drawn last (children over parents, later siblings over earlier
// ones); graphics below a canvas group that does not block pointer hits, or outside a RectMask, are passed over.
//
// Per pointer, as a phone's UI does it:
//   press    enter (the hovered chain), down on the nearest down handler, potential-drag on the drag target;
//   move     exit/enter as the pointer leaves or enters objects (also while pressed: dragging off a button
//            sends it exit);
//   drag     past 10 reference pixels (x the canvas scale) from the press: begin-drag, then drag each frame the
//            pointer moves (the lift's own frame included); a dragged pointer never clicks, and when the drag
//            goes to another object (a scroll view behind a button) the pressed object gets up at once;
//   release  up on the pressed object, click when released over the object that took the press and the
//            pointer is still eligible, end-drag, and for fingers exit (a finger does not hover).
// Pointers are independent (multi-touch): each id has its own event data. A canceled touch releases without a
// click. The mouse (id -1) hovers when no button is held.
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/PointerEventData.h"

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace engine {

class EventSystem : public Subsystem {
public:
    explicit EventSystem(Engine& engine);
    ~EventSystem() override;
    void Tick(FramePhase phase) override;

    // The current engine's, created on first use; nullptr without an engine.
    [[nodiscard]] static EventSystem* Get();

    // Drag threshold in reference pixels (scaled by the canvas of the press).
    float dragThreshold = 10.0f;
    // Take the pointers from engine::Input each frame; tests that feed Process() themselves switch it off.
    bool readInput = true;

    // One frame of pointer samples (what Tick does with Input::Pointers()). Pointers known from an earlier
    // call that are missing now are released as canceled.
    void Process(std::span<const PointerSample> samples);

    // The pointer is over a UI graphic that takes hits (the last processed frame).
    [[nodiscard]] bool IsPointerOverGameObject(int pointerId = Input::kMousePointerId) const;
    // Event data of a pointer seen this frame, or nullptr.
    [[nodiscard]] const PointerEventData* PointerData(int pointerId) const;

    // Hit tests at a screen point: all hits front to back, or the top one.
    void RaycastAll(glm::vec2 screenPoint, std::vector<RaycastResult>& results) const;
    [[nodiscard]] RaycastResult Raycast(glm::vec2 screenPoint) const;

private:
    struct PointerState {
        PointerEventData data;
        glm::vec2 lastEventPosition{0.0f};  // where the last drag-related event was delivered
        bool seen = false;
    };

    void ProcessPress(PointerState& state);
    void ProcessRelease(PointerState& state, bool canceled, bool isMouse);
    void ProcessMove(PointerState& state);
    void ProcessDrag(PointerState& state);
    void HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnter);
    [[nodiscard]] float ThresholdPixels(const PointerEventData& data) const;

    // What a lifted finger leaves for its next press, so that a quick second tap counts as a double click.
    struct ClickMemory {
        Ref<SceneObject> lastPress;
        double clickTime = 0.0;
        int clickCount = 0;
    };

    Engine& m_engine;
    std::map<int, std::unique_ptr<PointerState>> m_pointers;
    std::map<int, ClickMemory> m_clickMemory;
};

}  // namespace engine
