// Pointers whose targets change under them: buttons deactivated, destroyed, moved or made see-through while a
// pointer is on them, and hit tests through rotated and collapsed rects.
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RaycastTarget.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"

#include <gmock/gmock.h>

#include <functional>
#include <utility>

using namespace engine;
using ::testing::ElementsAre;

namespace {

// Plays scripted mouse and finger input against small screens and checks both the pointer events
// that objects receive and the state buttons end up in. Input queued on the script or pushed to
// the input system takes effect as Frame steps the engine, so a test queues, steps, then asserts.
// Recorded events gather in the fixture's log and button clicks in a separate list. Tests that run
// several cases on one engine clear these between rounds and destroy or reposition their objects,
// since leftovers would count in the next round.
class Lifecycle : public uitest::UiTest {
protected:
    // With no parent the centre is in canvas units from the bottom-left corner, otherwise it is an
    // offset from the parent's centre. The name is captured by value because the listener outlives
    // this call. Each click leaves two traces: the name in clicks and, through the recorder, a
    // "click" line in log.
    Button& MakeButton(const std::string& name, glm::vec2 centre, Node* parent = nullptr) {
        SceneObject& object = Box(name, centre, {200, 100}, parent);
        object.AddComponent<Image>();
        Record(object);
        auto& button = object.AddComponent<Button>();
        button.onClick.Add([this, name] { clicks.push_back(name); });
        return button;
    }
    std::vector<std::string> clicks;
};

TEST_F(Lifecycle, ButtonDeactivatedWhilePressedComesBackUnpressedAndTheNextTapElsewhereClicks) {
    Button& a = MakeButton("A", {375, 300});
    MakeButton("B", {375, 900});
    script.Press({375, 300}, 0);
    Frame();
    ASSERT_TRUE(a.IsPointerDown());
    // The press is still held here and the finger lifts while A is inactive. A press kept across
    // that spell would leave A stuck down, with no later lift to free it.
    a.Owner().SetActive(false);
    Frame();
    script.Release(0);
    Frame();
    a.Owner().SetActive(true);
    Frame();
    EXPECT_FALSE(a.IsPointerDown());
    EXPECT_EQ(a.CurrentState(), SelectionState::Normal);
    script.Tap({375, 900}, 0);
    Frame(3);
    EXPECT_THAT(clicks, ElementsAre("B"));
    // The closing exit comes from the finger itself: once lifted it is over nothing. The full list
    // also shows that B's tap is not disturbed by the press that began on A.
    EXPECT_THAT(EventsOf("B"), ElementsAre("enter", "down", "up", "click", "exit"));
}

TEST_F(Lifecycle, ButtonDestroyedWhilePressedLeavesNothingBehindForTheNextTap) {
    // Both kinds of pointer are tried because they end differently: a mouse goes on existing after
    // its button is released, while a finger is gone after its lift.
    for (const int id : {Input::kMousePointerId, 0}) {
        SCOPED_TRACE(id);
        log.clear();
        clicks.clear();
        Button& a = MakeButton("A", {375, 300});
        Button& b = MakeButton("B", {375, 900});
        script.Press({375, 300}, id);
        Frame();
        // The reference a dangles from here on, so the rest of the round looks only at b and at
        // the event system.
        engine.DestroyImmediate(&a.Owner());
        Frame();
        script.Release(id);
        Frame();
        EXPECT_FALSE(EventSystem::Get()->IsPointerOverGameObject(id));
        script.Tap({375, 900}, id);
        Frame(3);
        EXPECT_THAT(clicks, ElementsAre("B"));
        EXPECT_FALSE(b.IsPointerDown());
        // Without this the next round would put a second B on top of this one, and its tap could
        // land on either.
        engine.DestroyImmediate(&b.Owner());
        Frame();
    }
}

TEST_F(Lifecycle, GroupStopsBlockingMidPressTheButtonGetsExitAndUpButNoClick) {
    SceneObject& popup = Box("Popup", {375, 667}, {750, 1334});
    auto& group = popup.AddComponent<CanvasGroup>();
    // The popup is as large as the screen, so an offset of {0, 0} from its centre puts the button
    // at {375, 667}, right under the press.
    Button& ok = MakeButton("Ok", {0, 0}, &popup.GetNode());
    script.Press({375, 667}, 0);
    Frame();
    // The finger does not move, so the exit has to come from the hit test being repeated in the
    // next frame, not from a pointer event.
    group.blocksRaycasts = false;
    Frame();
    EXPECT_FALSE(ok.IsPointerInside());
    script.Release(0);
    Frame(2);
    // The up still goes to the button that took the press, although the finger is no longer over
    // it. The click is withheld for that reason, and the lift adds no second exit.
    EXPECT_THAT(EventsOf("Ok"), ElementsAre("enter", "down", "exit", "up"));
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(ok.CurrentState(), SelectionState::Normal);
}

TEST_F(Lifecycle, ClickHandlerThatDestroysItsButton) {
    for (const bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
        log.clear();
        SceneObject& parent = Box("Panel", {375, 667}, {750, 1334});
        parent.AddComponent<Image>();
        Record(parent);
        Button& b = MakeButton("Del", {0, 0}, &parent.GetNode());
        SceneObject* object = &b.Owner();
        // In the immediate case the button is destroyed while its own onClick is being raised, so
        // nothing may touch the button after this handler returns. The deferred case leaves the
        // object in place until the engine gets round to removing it.
        b.onClick.Add([this, object, immediate] {
            if (immediate)
                engine.DestroyImmediate(object);
            else
                engine.Destroy(object);
        });
        // The first tap removes the button and the second, made with another pointer at the same
        // spot, has to fall through to the panel. Using both ids also covers the removal by one
        // pointer as seen by the other.
        for (const int id : {0, Input::kMousePointerId}) {
            script.Tap({375, 667}, id);
            Frame(3);
        }
        // A single entry means the second tap did not reach the destroyed button.
        EXPECT_EQ(std::count(clicks.begin(), clicks.end(), "Del"), 1);
        // The panel behind gets the second tap.
        EXPECT_EQ(std::count(log.begin(), log.end(), "Panel:click"), 1);
        engine.DestroyImmediate(&parent);
        clicks.clear();
        script.Press({10, 10}).Release();  // the mouse lets go of everything
        Frame(3);
    }
}

TEST_F(Lifecycle, ObjectsMovingUnderAStillPointerGetExitAndEnter) {
    for (const int id : {Input::kMousePointerId, 0}) {
        SCOPED_TRACE(id);
        log.clear();
        Button& b = MakeButton("Mover", {375, 667});
        script.Press({375, 667}, id);
        Frame();
        ASSERT_TRUE(b.IsPointerInside());
        // The button spans y 617 to 717 at first and 50 to 150 after the move, so the resting
        // pointer at 667 is left outside without any input of its own.
        RectLayout::SetAnchoredPosition(b.GetNode(), {375, 100});
        Frame();
        EXPECT_FALSE(b.IsPointerInside());
        b.GetNode().Rect().anchoredPosition = {375, 667};  // as a tween or layout would, picked up by the layout pass
        Frame();
        EXPECT_TRUE(b.IsPointerInside());
        // Leaving and coming back does not cancel the press: the lift happens over the button that
        // took it, so it counts as a click.
        script.Release(id);
        Frame(2);
        EXPECT_THAT(clicks, ElementsAre("Mover"));
        clicks.clear();
        engine.DestroyImmediate(&b.Owner());
        Frame();
    }
}

TEST_F(Lifecycle, HitTestsFollowRotationAndScale) {
    struct Case {
        const char* name;
        glm::vec3 euler;
        glm::vec3 scale;
        glm::vec2 point;
        bool hit;
    };
    // The box reaches 100 units sideways and 50 up and down from its centre. Turned by 45 degrees,
    // the offset (60, 60) becomes about (85, 0) in the box's own axes and hits, while (95, -45)
    // becomes about (35, -99) and misses, though the unrotated box would contain it. At scale 2 an
    // offset of 180 counts as 90 and hits; at scale 0.5 an offset of 80 counts as 160 and misses.
    // A box with no width is missed even at its centre.
    const Case cases[] = {
        {"centre", {0, 0, 0}, {1, 1, 1}, {375, 667}, true},
        {"rotated: inside", {0, 0, 45}, {1, 1, 1}, {375 + 60, 667 + 60}, true},
        {"rotated: corner of the unrotated box", {0, 0, 45}, {1, 1, 1}, {375 + 95, 667 - 45}, false},
        {"rotated 90: past the short side", {0, 0, 90}, {1, 1, 1}, {375 + 80, 667}, false},
        {"rotated 90: along the long side", {0, 0, 90}, {1, 1, 1}, {375, 667 + 90}, true},
        {"scaled 2: past the unscaled edge", {0, 0, 0}, {2, 2, 1}, {375 + 180, 667}, true},
        {"scaled 0.5: inside the unscaled edge", {0, 0, 0}, {0.5f, 0.5f, 1}, {375 + 80, 667}, false},
        {"collapsed to zero width", {0, 0, 0}, {0, 1, 1}, {375, 667}, false},
        {"collapsed to nothing", {0, 0, 0}, {0, 0, 0}, {375, 667}, false},
    };
    SceneObject& box = ImageBox("Box", {375, 667}, {200, 100}).Owner();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One box serves all cases, so rotation and scale are both set each time; otherwise a case
        // would inherit the transform of the one before.
        box.GetNode().SetLocalEulerAngles(c.euler);
        box.GetNode().SetLocalScale(c.scale);
        Frame();
        // The comparison is with this box, so a raycast that finds nothing and one that finds
        // another object both count as a miss.
        EXPECT_EQ(EventSystem::Get()->Raycast(c.point).gameObject.get() == &box, c.hit);
    }
}

TEST_F(Lifecycle, DragEndingOffTheScreenOrCanceledEndsTheDragWithoutClick) {
    struct Case {
        const char* name;
        bool cancel;
        glm::vec2 end;
    };
    const Case cases[] = {{"released off the screen", false, {-80, 667}}, {"canceled", true, {375, 800}}};
    // The area covers x 0 to 750 and y 367 to 967. The first end point, at x -80, lies outside it
    // and the second, at y 800, inside, so the missing click in the canceled case is not due to
    // the position.
    SceneObject& area = Box("Area", {375, 667}, {750, 600});
    area.AddComponent<RaycastTarget>();
    Record(area);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        script.Press({375, 667}, 0).MoveTo(c.end, 0.1f, 0);
        if (c.cancel)
            script.Cancel(0);
        else
            script.Release(0);
        // The move takes 0.1 seconds, about six frames, so twelve leave room for the press before
        // it and the lift or cancel after it.
        Frame(12);
        const auto events = EventsOf("Area");
        ASSERT_GE(events.size(), 4u);
        // Off the screen the pointer has left the area already; either way it leaves it exactly once.
        for (const char* once : {"up", "end", "exit"}) EXPECT_EQ(std::count(events.begin(), events.end(), once), 1);
        // Up has to come before the end of the drag. Both are known to be present from the counts
        // above, so neither search can run to the end of the list.
        EXPECT_LT(std::find(events.begin(), events.end(), "up"), std::find(events.begin(), events.end(), "end"));
        EXPECT_EQ(std::count(events.begin(), events.end(), "click"), 0);
        EXPECT_EQ(std::count(events.begin(), events.end(), "begin"), 1);
        // A finger's event data goes away with the finger, after a cancel just as after a lift.
        EXPECT_EQ(EventSystem::Get()->PointerData(0), nullptr);
    }
}

}  // namespace

namespace {

TEST_F(Lifecycle, TwoFingersOnOneButtonKeepItPressedUntilBothAreUp) {
    Button& b = MakeButton("Both", {375, 667});
    struct Case {
        const char* name;
        int firstUp;
    };
    for (const Case& c : {Case{"first down lifts first", 0}, Case{"second down lifts first", 1}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        clicks.clear();
        script.Press({375, 667}, 0);
        // Finger 1 waits a frame so that finger 0 is surely the first down, which gives the two
        // case names their meaning. Both points lie inside the button.
        script.WaitFrames(1, 1).Press({380, 660}, 1);
        Frame(3);
        ASSERT_TRUE(b.IsPointerDown());
        script.Release(c.firstUp);
        Frame(2);
        EXPECT_TRUE(b.IsPointerDown()) << "the other finger still holds it";
        EXPECT_TRUE(b.IsPointerInside());
        EXPECT_EQ(b.CurrentState(), SelectionState::Pressed);
        // The ids are 0 and 1, so 1 - firstUp is the finger still down.
        script.Release(1 - c.firstUp);
        Frame(2);
        EXPECT_FALSE(b.IsPointerDown());
        EXPECT_FALSE(b.IsPointerInside());
        EXPECT_EQ(b.CurrentState(), SelectionState::Normal);
        EXPECT_EQ(std::count(log.begin(), log.end(), "Both:down"), 2);
        EXPECT_EQ(std::count(log.begin(), log.end(), "Both:up"), 2);
        // Each finger that goes down and up on the button makes a click of its own, even while the
        // other one holds it.
        EXPECT_EQ(clicks.size(), 2u);
    }
}

// A screen that, in its own update, opens a panel with a button laid out by its rect data only.
class Opener : public Component {
public:
    std::function<void()> open;
    void OnUpdate() override {
        // The function is moved out and the member emptied before the call, so it runs a single
        // time, and the callback could set open again without being overwritten afterwards.
        if (open) std::exchange(open, nullptr)();
    }
};

// The rects are filled in by hand and RectLayout::Apply is not called, unlike in Box. The engine's
// own layout pass therefore has to place the button before the press of the following frame is hit
// tested.
TEST_F(Lifecycle, ButtonPlacedInTheFrameBeforeThePressTakesIt) {
    SceneObject& panel = engine.CreateObject("Panel", &canvasObject.GetNode());
    RectData& panelRect = panel.GetNode().Rect();
    panelRect.anchorMin = {0, 0};
    panelRect.anchorMax = {1, 1};
    panelRect.sizeDelta = {0, 0};
    Button* placed = nullptr;
    auto& opener = canvasObject.AddComponent<Opener>();
    opener.open = [&] {
        SceneObject& object = engine.CreateObject("Late", &panel.GetNode());
        RectData& rect = object.GetNode().Rect();
        // The panel is stretched over the canvas, so its bottom-right corner is at {750, 0}.
        // Adding {-150, 150} puts the centre at {600, 150}, where the tap goes.
        rect.anchorMin = rect.anchorMax = {1, 0};
        rect.anchoredPosition = {-150, 150};
        rect.sizeDelta = {200, 200};
        object.AddComponent<Image>();
        placed = &object.AddComponent<Button>();
        placed->onClick.Add([this] { clicks.push_back("Late"); });
    };
    Frame();
    ASSERT_NE(placed, nullptr);
    script.Tap({600, 150}, 0);
    Frame(3);
    EXPECT_THAT(clicks, ElementsAre("Late"));
}

}  // namespace

namespace {

// A second finger on a list that one finger is scrolling: the list keeps following the first.
TEST_F(Lifecycle, SecondFingerOnAScrollingListDoesNotMakeTheContentJump) {
    SceneObject& viewport = Box("Viewport", {375, 667}, {400, 800});
    viewport.AddComponent<Image>();
    auto& scroll = viewport.AddComponent<ScrollRect>();
    // With inertia off and movement unrestricted, the content's position follows from the drag
    // alone, so the distances below can be compared almost exactly.
    scroll.horizontal = false;
    scroll.inertia = false;
    scroll.movementType = ScrollMovementType::Unrestricted;
    SceneObject& content = engine.CreateObject("Content", &viewport.GetNode());
    RectData& rect = content.GetNode().Rect();
    // The content hangs from the viewport's top edge at full width, so dragging up raises
    // anchoredPosition.y.
    rect.anchorMin = {0, 1};
    rect.anchorMax = {1, 1};
    rect.pivot = {0.5f, 1};
    rect.sizeDelta = {0, 2000};
    scroll.content = Ref<Node>(&content.GetNode());
    const auto y = [&] { return content.GetNode().RectOrNull()->anchoredPosition.y; };

    script.Press({375, 500}, 0).MoveTo({375, 600}, 0.1f, 0);
    Frame(10);
    const float scrolled = y();  // the way past the drag threshold
    ASSERT_GT(scrolled, 80.0f);
    script.WaitFrames(10, 0).MoveTo({375, 605}, 0.0f, 0);
    // The second finger travels 50 units while the first rests, and the first then moves 5.
    // Content that followed the second finger, or the point between the two, would not end at 5.
    script.Press({375, 800}, 1).MoveTo({375, 850}, 0.1f, 1);
    Frame(12);
    EXPECT_NEAR(y(), scrolled + 5.0f, 0.01f) << "follows the finger that began the scroll";
    script.Release(1);
    // The first finger goes from 605 to 655, which adds 50 to the 5 already scrolled.
    script.WaitFrames(2, 0).MoveTo({375, 655}, 0.1f, 0);
    Frame(12);
    EXPECT_NEAR(y(), scrolled + 55.0f, 0.01f) << "lifting the second finger does not stop the first";
    EXPECT_TRUE(scroll.IsDragging());
    script.Release(0);
    Frame(2);
    EXPECT_FALSE(scroll.IsDragging());
}

}  // namespace

namespace {

class ClickCounter : public Component, public PointerClickHandler {
public:
    std::vector<int> counts;
    void OnPointerClick(PointerEventData& data) override { counts.push_back(data.clickCount); }
};

// Quick taps on one object count up, for a finger (whose event data ends with each lift) as for the mouse.
TEST_F(Lifecycle, QuickSecondTapCountsAsADoubleClick) {
    struct Case {
        const char* name;
        int id;
        int gapFrames;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {"mouse, quick", Input::kMousePointerId, 2, {1, 2}},
        {"finger, quick", 0, 2, {1, 2}},
        {"finger, slow", 0, 30, {1, 1}},
    };
    auto& counter = ImageBox("Target", {375, 667}, {200, 200}).Owner().AddComponent<ClickCounter>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        counter.counts.clear();
        // At 60 frames a second a gap of 2 frames is about 0.03 seconds and one of 30 is half a
        // second; the longer gap starts the count again at 1.
        script.Tap({375, 667}, c.id).WaitFrames(c.gapFrames, c.id).Tap({375, 667}, c.id);
        Frame(10 + c.gapFrames);
        EXPECT_EQ(counter.counts, c.counts);
        // Half a second of rest, as long as the slow gap, keeps the first tap of the next case
        // from being counted as a continuation of this one.
        Frame(30);
    }
}

}  // namespace

namespace {

// A flick whose movement and lift reach the same frame: the way past the threshold is still a drag, no click.
TEST_F(Lifecycle, MoveAndLiftInOneFrameStillDragsAndDoesNotClick) {
    struct Case {
        const char* name;
        int id;
        glm::vec2 liftAt;
        std::vector<std::string> events;
    };
    // The finger rises 60 units in the drag cases and 5 in the tap case. The mouse list has no
    // exit because the mouse still rests on the area after its button is up.
    const Case cases[] = {
        {"finger past the threshold", 0, {375, 727}, {"enter", "down", "begin", "drag", "up", "end", "exit"}},
        {"finger within the threshold", 0, {375, 672}, {"enter", "down", "up", "click", "exit"}},
        {"mouse past the threshold",
         Input::kMousePointerId,
         {375, 727},
         {"enter", "down", "begin", "drag", "up", "end"}},
    };
    SceneObject& area = Box("Area", {375, 667}, {750, 600});
    area.AddComponent<RaycastTarget>();
    Record(area);
    auto& input = engine.GetSubsystem<InputSystem>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        input.Push(InputEvent{.type = InputEvent::Type::PointerDown, .pointerId = c.id, .position = {375, 667}});
        Frame();
        // Move and lift are pushed straight into the input system with no step between them, so
        // both wait in the queue of one frame. The press had its own frame before.
        input.Push(InputEvent{.type = InputEvent::Type::PointerMove, .pointerId = c.id, .position = c.liftAt});
        input.Push(InputEvent{.type = InputEvent::Type::PointerUp, .pointerId = c.id, .position = c.liftAt});
        Frame(2);
        EXPECT_EQ(EventsOf("Area"), c.events);
        // Takes a hovering mouse off the area, whose lower edge is at y 367, so that a case
        // following it would open with a fresh enter.
        input.Push(InputEvent{.type = InputEvent::Type::PointerMove, .pointerId = c.id, .position = {10, 10}});
        Frame();
    }
}

}  // namespace

namespace {

// Entries of a masked list: only the part inside the viewport takes taps, also once the list scrolled.
TEST_F(Lifecycle, MaskedEntryTakesHitsOnlyInsideTheViewport) {
    SceneObject& viewport = Box("Viewport", {375, 667}, {400, 200});
    viewport.AddComponent<RectMask>();
    SceneObject& entry = ImageBox("Entry", {0, -150}, {400, 200}, &viewport.GetNode()).Owner();  // half below
    struct Case {
        const char* name;
        float scrolled;
        glm::vec2 point;
        bool hit;
    };
    // The viewport spans y 567 to 767 and the unscrolled entry 417 to 617. So 600 lies in both,
    // while 540 lies in the entry alone and is masked. Scrolled by 400 the entry spans 817 to
    // 1017: it contains 900, but above the viewport's edge.
    const Case cases[] = {
        {"visible half", 0, {375, 600}, true},
        {"masked half", 0, {375, 540}, false},
        {"scrolled into view", 150, {375, 667}, true},
        {"scrolled above the view", 400, {375, 900}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position is worked out from the starting offset each time, so scrolling does not add
        // up over the cases.
        RectLayout::SetAnchoredPosition(entry.GetNode(), {0, -150 + c.scrolled});
        Frame();
        EXPECT_EQ(EventSystem::Get()->Raycast(c.point).gameObject.get() == &entry, c.hit);
    }
}

}  // namespace
