/*
 * Turns a frame's pointer samples into handler calls on scene objects. Tick passes the input's
 * samples to Process, which hit-tests each one, stores the result in that pointer's event data and
 * runs the press, release, move and drag steps on it. The press picks the objects for up, click
 * and drag, and the later release and drag steps work with those rather than with whatever is
 * under the pointer by then. Handlers may destroy objects during delivery, so targets are kept as
 * Ref and tested again before use. A finger's data ends with its lift; only a small click memory
 * outlives it.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectLayout.h"

#include <algorithm>

namespace engine {

namespace {

constexpr float kDoubleClickSeconds = 0.3f;

// The old press moves to lastPress whenever the press changes, so pressing A and letting go leaves
// lastPress = A. The early return matters when a drag has already let go: the release then sets
// null a second time, and without the return lastPress would be overwritten with null.
void SetPointerPress(PointerEventData& data, const Ref<SceneObject>& press) {
    if (data.pointerPress == press) return;
    data.lastPress = data.pointerPress;
    data.pointerPress = press;
}

// Climbs from a and returns the first object that is also in b's chain, so the result is the
// deepest shared one. The objects themselves count: for a panel and a button inside it the result
// is the panel, which therefore gets no exit when the pointer moves onto the button.
SceneObject* FindCommonRoot(SceneObject* a, SceneObject* b) {
    if (!a || !b) return nullptr;
    for (SceneObject* x = a; x; x = x->Parent())
        for (SceneObject* y = b; y; y = y->Parent())
            if (x == y) return x;
    return nullptr;
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : m_engine(engine) {
    // The layout pass of the frame runs before the pointers are hit-tested.
    engine.GetSubsystem<CanvasSystem>();
    engine.Schedule(FramePhase::UIEvents, this);
}

EventSystem::~EventSystem() {
    // Takes back the registration made in the constructor, which handed the engine a plain pointer
    // to this object.
    m_engine.Unschedule(this);
}

EventSystem* EventSystem::Get() {
    return Engine::HasCurrent() ? &Engine::Current().GetSubsystem<EventSystem>() : nullptr;
}

void EventSystem::Tick(FramePhase) {
    if (readInput) Process(Input::Pointers());
}

// --- hit tests --------------------------------------------------------------------------------------------

void EventSystem::RaycastAll(glm::vec2 screenPoint, std::vector<RaycastResult>& results) const {
    results.clear();
    const CanvasSystem* canvases = Engine::HasCurrent() ? Engine::Current().FindSubsystem<CanvasSystem>() : nullptr;
    if (!canvases) return;
    const std::vector<Canvas*> order = canvases->CanvasesInDrawOrder();
    std::vector<RaycastResult> hits;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Canvas* canvas = *it;
        hits.clear();
        canvases->ForEachGraphic(*canvas, [&](Graphic& graphic, const GraphicState& state) {
            // Clip edges count as inside. The graphic's own Raycast comes last, so an override is
            // only asked about points that already passed the flags, the clip and the rect.
            if (!graphic.raycastTarget || !state.blocksRaycasts) return;
            if (state.clip && !(screenPoint.x >= state.clip->x && screenPoint.x <= state.clip->xMax() &&
                                screenPoint.y >= state.clip->y && screenPoint.y <= state.clip->yMax()))
                return;
            if (!RectLayout::ContainsScreenPoint(state.toScreen, state.rect, screenPoint) ||
                !graphic.Raycast(screenPoint))
                return;
            RaycastResult hit;
            hit.gameObject = Ref<SceneObject>(&graphic.Owner());
            hit.graphic = Ref<Graphic>(&graphic);
            hit.canvas = Ref<Canvas>(canvas);
            hit.screenPosition = screenPoint;
            hit.sortOrder = canvas->sortOrder;
            hit.depth = state.depth;
            hits.push_back(hit);
        });
        // Drawn last is on top.
        std::stable_sort(hits.begin(), hits.end(),
                         [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
        // Each canvas is sorted on its own before it is appended, so depth is only compared within
        // one canvas. A graphic of depth 1 on the front canvas still comes before one of depth 9
        // on a canvas behind it.
        results.insert(results.end(), hits.begin(), hits.end());
    }
}

RaycastResult EventSystem::Raycast(glm::vec2 screenPoint) const {
    std::vector<RaycastResult> results;
    RaycastAll(screenPoint, results);
    return results.empty() ? RaycastResult{} : results.front();
}

// --- pointers ---------------------------------------------------------------------------------------------

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const auto it = m_pointers.find(pointerId);
    // A hovered object that has been destroyed since the last Process no longer counts, even
    // though the pointer has not moved.
    return it != m_pointers.end() && it->second->data.pointerEnter.alive();
}

const PointerEventData* EventSystem::PointerData(int pointerId) const {
    const auto it = m_pointers.find(pointerId);
    // The address stays valid only while the pointer is tracked: Process erases the state of a
    // lifted finger or a vanished pointer at its end, so callers should not keep it across frames.
    return it == m_pointers.end() ? nullptr : &it->second->data;
}

// Uses the canvas that was hit at the press, so the threshold does not change when the pointer
// moves over another canvas. When the press has no canvas, the front canvas stands in, and without
// one the scale is 1. With dragThreshold 10 and a scale of 2 the result is 20 pixels.
float EventSystem::ThresholdPixels(const PointerEventData& data) const {
    float scale = 1.0f;
    if (const Canvas* canvas = data.pointerPressRaycast.canvas.get()) {
        scale = canvas->ScaleFactor();
    } else if (const auto* canvases =
                   Engine::HasCurrent() ? Engine::Current().FindSubsystem<CanvasSystem>() : nullptr) {
        const std::vector<Canvas*> order = canvases->CanvasesInDrawOrder();
        if (!order.empty()) scale = order.back()->ScaleFactor();
    }
    return dragThreshold * scale;
}

void EventSystem::Process(std::span<const PointerSample> samples) {
    for (auto& [id, state] : m_pointers) state->seen = false;
    std::vector<int> finished;
    for (const PointerSample& sample : samples) {
        std::unique_ptr<PointerState>& slot = m_pointers[sample.id];
        if (!slot) {
            slot = std::make_unique<PointerState>();
            slot->data.pointerId = sample.id;
            // Starting at the sample's own position makes the first delta zero instead of a jump
            // from the origin.
            slot->data.position = sample.position;
            slot->lastEventPosition = sample.position;
            // Restores what the same id left at its last lift, since ProcessPress needs lastPress
            // and clickTime to recognise a second tap.
            if (const auto memory = m_clickMemory.find(sample.id); memory != m_clickMemory.end()) {
                slot->data.lastPress = memory->second.lastPress;
                slot->data.clickTime = memory->second.clickTime;
                slot->data.clickCount = memory->second.clickCount;
            }
        }
        PointerState& state = *slot;
        state.seen = true;
        PointerEventData& data = state.data;
        data.delta = sample.position - data.position;
        data.position = sample.position;
        data.pointerCurrentRaycast = Raycast(data.position);

        const bool isMouse = sample.id == Input::kMousePointerId;
        // One sample can carry both a press and a release. The press runs first, so a tap that
        // fits into a single frame still gets down, up and click.
        if (sample.pressedThisFrame) ProcessPress(state);
        if (sample.releasedThisFrame) {
            // The way moved in the lift's own frame may cross the threshold: that is a drag, not a click.
            if (!sample.pressedThisFrame && !sample.canceled) ProcessDrag(state);
            ProcessRelease(state, sample.canceled, isMouse);
        }
        // A lifted finger is skipped, as moving it here would enter again the objects that the
        // release has just made it exit. The mouse goes on to hover after its release; its drag
        // target is null by then, so ProcessDrag does nothing.
        if (!sample.releasedThisFrame || isMouse) {
            ProcessMove(state);
            ProcessDrag(state);
        }
        if (sample.releasedThisFrame && !isMouse) finished.push_back(sample.id);
    }
    // A pointer that vanished without a release (its input went away) is let go without a click.
    for (auto& [id, state] : m_pointers) {
        if (state->seen) continue;
        // Passing false for isMouse makes even a vanished mouse exit what it hovered.
        ProcessRelease(*state, true, false);
        finished.push_back(id);
    }
    // Erasing waits until the loops over m_pointers are done, because it would invalidate the
    // iterator of the loop above. The find guards against an id that was listed twice.
    for (int id : finished) {
        const auto it = m_pointers.find(id);
        if (it == m_pointers.end()) continue;
        const PointerEventData& data = it->second->data;
        m_clickMemory[id] = ClickMemory{data.lastPress, data.clickTime, data.clickCount};
        m_pointers.erase(it);
    }
}

void EventSystem::ProcessPress(PointerState& state) {
    PointerEventData& data = state.data;
    const Ref<SceneObject> current = data.pointerCurrentRaycast.gameObject;
    data.eligibleForClick = true;
    // The travel up to the press is not part of a drag, so handlers of the press see no movement.
    data.delta = glm::vec2(0.0f);
    data.dragging = false;
    // Reset before OnInitializePotentialDrag is called below, so that a handler's choice to clear
    // it holds for this press only.
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    state.lastEventPosition = data.position;

    if (data.pointerEnter != current) HandlePointerExitAndEnter(data, current.get());

    Ref<SceneObject> pressed = ExecuteEvents::ExecuteHierarchy<PointerDownHandler>(
        current.get(), data, [](PointerDownHandler& h, PointerEventData& e) { h.OnPointerDown(e); });
    const Ref<SceneObject> clickHandler(ExecuteEvents::GetEventHandler<PointerClickHandler>(current.get()));
    // An object that only handles clicks still becomes the pressed one, which lets repeated taps
    // on it be counted.
    if (!pressed) pressed = clickHandler;

    const double now = Time::realtime;
    // Has to run before SetPointerPress, which replaces lastPress. The time is measured from press
    // to press: presses on one object at 1.00, 1.25 and 1.50 s give counts of 1, 2 and 3, as each
    // gap is 0.25 s.
    if (pressed && pressed == data.lastPress && now - data.clickTime < kDoubleClickSeconds)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;

    SetPointerPress(data, pressed);
    data.rawPointerPress = current;
    data.pointerClick = clickHandler;
    // The object with the nearest DragHandler receives all drag events. One that implements only
    // BeginDragHandler or EndDragHandler is not chosen here and hears nothing.
    data.pointerDrag = Ref<SceneObject>(ExecuteEvents::GetEventHandler<DragHandler>(current.get()));
    if (data.pointerDrag)
        ExecuteEvents::Execute<InitializePotentialDragHandler>(
            data.pointerDrag.get(), data,
            [](InitializePotentialDragHandler& h, PointerEventData& e) { h.OnInitializePotentialDrag(e); });
}

void EventSystem::ProcessRelease(PointerState& state, bool canceled, bool isMouse) {
    PointerEventData& data = state.data;
    const Ref<SceneObject> current = data.pointerCurrentRaycast.gameObject;

    // Movement in the release frame still belongs to the drag.
    if (data.pointerDrag && data.dragging && data.position != state.lastEventPosition) {
        data.delta = data.position - state.lastEventPosition;
        state.lastEventPosition = data.position;
        ExecuteEvents::Execute<DragHandler>(data.pointerDrag.get(), data,
                                            [](DragHandler& h, PointerEventData& e) { h.OnDrag(e); });
    }

    ExecuteEvents::Execute<PointerUpHandler>(data.pointerPress.get(), data,
                                             [](PointerUpHandler& h, PointerEventData& e) { h.OnPointerUp(e); });
    // Looked up again after the up handlers have run. Comparing handlers rather than hit graphics
    // lets a press on a button's label and a release on its icon count as one click on the button.
    const Ref<SceneObject> clickHandler(ExecuteEvents::GetEventHandler<PointerClickHandler>(current.get()));
    if (!canceled && data.eligibleForClick && data.pointerClick && data.pointerClick == clickHandler)
        ExecuteEvents::Execute<PointerClickHandler>(
            data.pointerClick.get(), data, [](PointerClickHandler& h, PointerEventData& e) { h.OnPointerClick(e); });

    data.eligibleForClick = false;
    SetPointerPress(data, nullptr);
    data.rawPointerPress = nullptr;
    data.pointerClick = nullptr;

    // End-drag comes after up and click, and only if a begin-drag was sent; a press that stayed
    // below the threshold ends without it.
    if (data.pointerDrag && data.dragging)
        ExecuteEvents::Execute<EndDragHandler>(data.pointerDrag.get(), data,
                                               [](EndDragHandler& h, PointerEventData& e) { h.OnEndDrag(e); });
    data.dragging = false;
    data.pointerDrag = nullptr;

    // A finger that leaves the glass leaves whatever it was over; the mouse stays and keeps hovering.
    if (!isMouse) HandlePointerExitAndEnter(data, nullptr);
}

void EventSystem::ProcessMove(PointerState& state) {
    PointerEventData& data = state.data;
    HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject.get());
}

void EventSystem::ProcessDrag(PointerState& state) {
    PointerEventData& data = state.data;
    if (!data.pointerDrag || !data.IsPointerMoving()) return;
    if (!data.dragging) {
        const float threshold = ThresholdPixels(data);
        const glm::vec2 moved = data.pressPosition - data.position;
        // Compares squared lengths to save a root. With a threshold of 20, a move of (12, 16)
        // gives 144 + 256 = 400, which equals 20 * 20 and starts the drag.
        if (!data.useDragThreshold || glm::dot(moved, moved) >= threshold * threshold) {
            ExecuteEvents::Execute<BeginDragHandler>(
                data.pointerDrag.get(), data, [](BeginDragHandler& h, PointerEventData& e) { h.OnBeginDrag(e); });
            data.dragging = true;
        }
    }
    if (!data.dragging) return;
    // A drag is never a click, also on an object that takes both the press and the drag. When the drag goes to
    // another object, the pressed one lets go at once.
    data.eligibleForClick = false;
    if (data.pointerPress != data.pointerDrag) {
        ExecuteEvents::Execute<PointerUpHandler>(data.pointerPress.get(), data,
                                                 [](PointerUpHandler& h, PointerEventData& e) { h.OnPointerUp(e); });
        SetPointerPress(data, nullptr);
        data.rawPointerPress = nullptr;
    }
    // Measured from the last delivered position, not the last frame, so the first drag also covers
    // the way below the threshold. Pressed at x = 100 and moved to 104, 108 and 112 with a
    // threshold of 10, the drag starts at 112 with a delta of 12.
    data.delta = data.position - state.lastEventPosition;
    state.lastEventPosition = data.position;
    ExecuteEvents::Execute<DragHandler>(data.pointerDrag.get(), data,
                                        [](DragHandler& h, PointerEventData& e) { h.OnDrag(e); });
}

void EventSystem::HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnter) {
    const Ref<SceneObject> target(newEnter);
    // Also taken when the object last entered has been destroyed: its surviving parents get their
    // exit here, and with no common root the whole new chain is entered below. The list is moved
    // out first, so handlers cannot disturb the loop.
    if (!newEnter || !data.pointerEnter) {
        const std::vector<Ref<SceneObject>> hovered = std::move(data.hovered);
        data.hovered.clear();
        for (const Ref<SceneObject>& object : hovered)
            ExecuteEvents::Execute<PointerExitHandler>(
                object.get(), data, [](PointerExitHandler& h, PointerEventData& e) { h.OnPointerExit(e); });
        if (!target) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (data.pointerEnter == target) return;

    SceneObject* commonRoot = FindCommonRoot(data.pointerEnter.get(), target.get());
    // Exit the old chain up to the common root, then enter the new one down from below it.
    for (SceneObject* t = data.pointerEnter.get(); t && t != commonRoot;) {
        const Ref<SceneObject> current(t);
        // The parent is taken before the handlers run, so the climb goes on even if one of them
        // destroys or reparents this object.
        const Ref<SceneObject> parentRef(t->Parent());
        ExecuteEvents::Execute<PointerExitHandler>(
            t, data, [](PointerExitHandler& h, PointerEventData& e) { h.OnPointerExit(e); });
        std::erase_if(data.hovered, [&](const Ref<SceneObject>& h) { return !h.alive() || h == current; });
        t = parentRef.get();
    }
    data.pointerEnter = target;
    // Enter goes from the target upwards, innermost object first. Objects destroyed by their own
    // handler are not recorded as hovered.
    for (SceneObject* t = target.get(); t && t != commonRoot;) {
        const Ref<SceneObject> current(t);
        const Ref<SceneObject> parentRef(t->Parent());
        ExecuteEvents::Execute<PointerEnterHandler>(
            t, data, [](PointerEnterHandler& h, PointerEventData& e) { h.OnPointerEnter(e); });
        if (current) data.hovered.push_back(current);
        t = parentRef.get();
    }
}

}  // namespace engine
