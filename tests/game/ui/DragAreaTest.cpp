// The drag area of the dressing screens and the move list's scroll view, driven by scripted fingers.
#include "game/ui/ComUiDragOperationControl.h"
#include "game/ui/ScrollRectView.h"

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RaycastTarget.h"
#include "engine/ui/RectMask.h"
#include "tests/engine/ui/UiFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Sends scripted fingers through the engine's input to one drag area and records what it raises.
// All listeners write to a single list, so tests can check the order between different events as
// well as their number. Nothing is recorded until a test calls Listen, and scripted input needs
// frames to run before its events appear.
class DragArea : public uitest::UiTest {
protected:
    DragArea() {
        // Centred on (375, 667), the box covers 75 to 675 and 367 to 967, so the touches scripted
        // below all begin inside it.
        engine::SceneObject& box = Box("DragArea", {375, 667}, {600, 600});
        box.AddComponent<engine::RaycastTarget>();
        area = &box.AddComponent<ComUiDragOperationControl>();
    }
    // Every event as it was raised, e.g. "press:true:0", "drag:1", "nopress".
    void Listen(bool withClicksAndDrags = true) {
        area->PressEvent.Add([this](bool down, engine::PointerEventData& data) {
            events.push_back("press:" + std::string(down ? "true" : "false") + ":" + std::to_string(data.pointerId));
        });
        area->NoPressEvent.Add([this] { events.push_back("nopress"); });
        // Lets a test compare the complete list of press events without clicks or drags mixed in.
        if (!withClicksAndDrags) return;
        area->ClickEvent.Add([this](engine::PointerEventData&) { events.push_back("click"); });
        area->DragEvent.Add(
            [this](int phase, engine::PointerEventData&) { events.push_back("drag:" + std::to_string(phase)); });
    }
    ComUiDragOperationControl* area = nullptr;
    std::vector<std::string> events;
};

TEST_F(DragArea, LiftingOneOfTwoFingersIsAReleaseButNotTheLastOne) {
    Listen(false);
    script.Press({300, 600}, 0).Press({450, 700}, 1);
    Frame(2);
    EXPECT_EQ(area->TouchNum(), 2);
    script.Release(1);
    Frame(2);
    // No "nopress" yet: lifting finger 1 takes the count from 2 to 1, and that event waits until
    // the count reaches 0.
    EXPECT_EQ(events, (std::vector<std::string>{"press:true:0", "press:true:1", "press:false:1"}));
    EXPECT_EQ(area->TouchNum(), 1);

    script.Release(0);
    Frame(2);
    // Fatal, because the next lines index into the list.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[3], "press:false:0");
    EXPECT_EQ(events[4], "nopress");
    EXPECT_EQ(area->TouchNum(), 0);
}

TEST_F(DragArea, ADragReportsItsPhasesAndIsNoClickATapIsAClick) {
    Listen();
    script.Drag({{300, 600}, {420, 600}}, 0.25f, 0);
    Frame(30);
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events.front(), "press:true:0");
    // Phases 0 and 2 come exactly once in a drag. Phase 1 repeats while the finger moves, and how
    // often depends on the frames, so it only has a lower bound.
    EXPECT_EQ(std::count(events.begin(), events.end(), "drag:0"), 1);
    EXPECT_GE(std::count(events.begin(), events.end(), "drag:1"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "drag:2"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "click"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "nopress"), 1);

    events.clear();
    script.Tap({375, 667}, 0);
    Frame(3);
    // The click arrives last, after the release has been counted, so a click listener already
    // finds no finger on the area.
    EXPECT_EQ(events, (std::vector<std::string>{"press:true:0", "press:false:0", "nopress", "click"}));
}

TEST_F(DragArea, ACopyHasNoListenersAndCountsItsOwnFingers) {
    Listen();
    script.Press({300, 600}, 0);
    Frame(2);
    // Copied while a finger is down and listeners are attached, so the original's count is 1 and
    // the zero expected below shows that live state stays behind.
    engine::SceneObject& copy = engine.Instantiate(area->Owner(), &canvasObject.GetNode());
    auto* copied = copy.GetComponent<ComUiDragOperationControl>();
    EXPECT_FALSE(copied->DragEvent.HasSubscribers());
    EXPECT_FALSE(copied->PressEvent.HasSubscribers());
    EXPECT_EQ(copied->TouchNum(), 0);
    script.Release(0);
    Frame(2);
}

TEST_F(DragArea, AReleaseWithoutAPressNeverCountsBelowZero) {
    engine::PointerEventData data;
    int lastLifted = 0;
    area->NoPressEvent.Add([&] { ++lastLifted; });
    // Calls the handler directly to produce a release with no press before it. The event for no
    // fingers left is still raised.
    area->OnPointerUp(data);
    EXPECT_EQ(area->TouchNum(), 0);
    EXPECT_EQ(lastLifted, 1);
    area->OnPointerDown(data);
    // Shows that the count really stayed at 0: had the stray release taken it to -1, this press
    // would bring it only to 0.
    EXPECT_EQ(area->TouchNum(), 1);
}

class ListScroll : public uitest::UiTest {};

TEST_F(ListScroll, ADragTellsItsListenersThenScrollsTheContent) {
    engine::SceneObject& view = Box("List", {375, 667}, {700, 400});
    view.AddComponent<engine::Image>();
    view.AddComponent<engine::RectMask>();
    // The content is 1200 high in a 400 high view, which leaves 800 to scroll.
    engine::SceneObject& content = Box("Content", {0, 0}, {700, 1200}, &view.GetNode());
    auto& scroll = view.AddComponent<ScrollRectView>();
    scroll.content = &content.GetNode();
    scroll.horizontal = false;
    // Without inertia the content moves only while the finger does, so the distance checked below
    // comes from the drag alone.
    scroll.inertia = false;
    int begun = 0;
    scroll.OnBeginDragEvent.Add([&] {
        ++begun;
        // Checked inside the listener because the order can't be seen afterwards; the count below
        // proves that this check ran.
        EXPECT_FALSE(scroll.IsDragging()) << "listeners hear of the drag before the view takes it";
    });
    const float startY = content.GetNode().Rect().anchoredPosition.y;

    script.Drag({{375, 600}, {375, 700}}, 0.2f, 0);
    Frame(20);
    EXPECT_EQ(begun, 1);
    // The finger travels 100. Asking for more than 50 leaves room for movement used up before the
    // drag is recognised.
    EXPECT_GT(content.GetNode().Rect().anchoredPosition.y, startY + 50.0f);
}

}  // namespace
