// Pointer events as the screens meet them: taps and drags on buttons, scroll views and drag areas, several
// fingers, and what canvas groups let through.
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <numeric>

using namespace engine;
using ::testing::ElementsAre;
using uitest::Recorder;

namespace {

// A game button: logs its hooks and calls the base, like the game's own buttons do.
class LoggingButton : public Button {
public:
    // The click entry comes from an onClick listener and not from an override, so it is logged
    // when the button accepts a click, not merely when a pointer goes up. The listener captures
    // this and the log is held by plain pointer, so the log has to outlive the button.
    explicit LoggingButton(std::vector<std::string>* log) : m_log(log) {
        onClick.Add([this] { m_log->push_back(Owner().Name() + ":click"); });
    }
    // Each hook logs before it calls the base, so anything the base call sets off is logged after
    // the hook that caused it.
    void OnPointerDown(PointerEventData& data) override {
        m_log->push_back(Owner().Name() + ":down");
        Button::OnPointerDown(data);
    }
    void OnPointerUp(PointerEventData& data) override {
        m_log->push_back(Owner().Name() + ":up");
        Button::OnPointerUp(data);
    }
    void OnPointerEnter(PointerEventData& data) override {
        m_log->push_back(Owner().Name() + ":enter");
        Button::OnPointerEnter(data);
    }
    void OnPointerExit(PointerEventData& data) override {
        m_log->push_back(Owner().Name() + ":exit");
        Button::OnPointerExit(data);
    }

private:
    std::vector<std::string>* m_log;
};

// A scroll view that counts its begin-drag hook before doing the base's work.
class CountingScrollRect : public ScrollRect {
public:
    int beginDrags = 0;
    void OnBeginDrag(PointerEventData& data) override {
        ++beginDrags;
        ScrollRect::OnBeginDrag(data);
    }
};

// Entries in the shared log read "Name:event"; EventsOf(name) gives back one object's events
// without the name, in the order they happened.
class Events : public uitest::UiTest {
protected:
    // The Image is what a pointer can hit; the button on the same object then receives the events.
    // At centre (375, 600) the box covers x 275 to 475 and y 550 to 650.
    LoggingButton& MakeButton(const std::string& name, glm::vec2 centre, Node* parent = nullptr) {
        SceneObject& object = Box(name, centre, {200, 100}, parent);
        object.AddComponent<Image>();
        return object.AddComponent<LoggingButton>(&log);
    }
};

// The parameter is the pointer id, so each test below runs once as the mouse and once as a finger.
class ButtonPointers : public Events, public ::testing::WithParamInterface<int> {};

TEST_P(ButtonPointers, TapDeliversDownUpClickInOrder) {
    const int id = GetParam();
    LoggingButton& button = MakeButton("Play", {375, 600});
    // Slightly off centre, but well inside the button's 275 to 475 by 550 to 650.
    script.Tap({380, 610}, id);
    Frame(3);
    if (id == Input::kMousePointerId)
        EXPECT_THAT(EventsOf("Play"), ElementsAre("enter", "down", "up", "click"));  // the mouse stays over it
    else
        EXPECT_THAT(EventsOf("Play"), ElementsAre("enter", "down", "up", "click", "exit"));  // a finger leaves
    EXPECT_FALSE(button.IsPointerDown());
}

TEST_P(ButtonPointers, PressDraggedOffTheButtonExitsAndDoesNotClick) {
    const int id = GetParam();
    LoggingButton& button = MakeButton("Play", {375, 600});
    // The move ends 250 pixels above the button's top edge at y 650, so the release happens over
    // empty screen.
    script.Press({375, 600}, id).MoveTo({375, 900}, 0.2f, id).Release(id);
    Frame(30);
    // The up still goes to the button that took the down, although the pointer has already left
    // it; only the click is withheld.
    EXPECT_THAT(EventsOf("Play"), ElementsAre("enter", "down", "exit", "up"));
    EXPECT_FALSE(button.IsPointerDown());
    EXPECT_FALSE(button.IsPointerInside());
}

INSTANTIATE_TEST_SUITE_P(MouseAndFinger, ButtonPointers, ::testing::Values(Input::kMousePointerId, 0));

// Which of two overlapping buttons takes the tap.
TEST_F(Events, OnlyTheTopmostOfOverlappingButtonsGetsTheTap) {
    struct Case {
        const char* what;
        bool topOnHigherCanvas;  // "Top" sits on a second canvas with a higher sort order, made first
        bool topTakesHits;
        const char* winner;
    };
    const Case cases[] = {
        {"later sibling is on top", false, true, "Top"},
        {"higher sort order wins over creation order", true, true, "Top"},
        {"a graphic without raycastTarget lets the tap through", false, false, "Bottom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases reuse the same object names, so entries left from the previous case would be
        // counted again.
        log.clear();
        SceneObject* other = nullptr;
        Node* topParent = nullptr;
        if (c.topOnHigherCanvas) {
            other = &engine.CreateObject("Front");
            other->AddComponent<Canvas>().sortOrder = 1;
            topParent = &other->GetNode();
        }
        LoggingButton* top = nullptr;
        if (c.topOnHigherCanvas) {
            SceneObject& object = engine.CreateObject("Top", topParent);
            object.GetNode().Rect().sizeDelta = {200, 100};
            // 600 - 667 = -67 puts this button exactly over "Bottom" at (375, 600), so the one tap
            // point lies inside both.
            object.GetNode().Rect().anchoredPosition = {0, -67};  // the canvas centre is (375, 667)
            object.AddComponent<Image>();
            top = &object.AddComponent<LoggingButton>(&log);
        }
        LoggingButton& bottom = MakeButton("Bottom", {375, 600});
        // Without a second canvas, "Top" has to be made after "Bottom", because the later sibling
        // is the one on top.
        if (!top) top = &MakeButton("Top", {375, 600});
        top->GetComponent<Image>()->raycastTarget = c.topTakesHits;

        script.Tap({375, 600}, 0);
        Frame(3);
        const std::string loser = std::string(c.winner) == "Top" ? "Bottom" : "Top";
        EXPECT_THAT(EventsOf(c.winner), ElementsAre("enter", "down", "up", "click", "exit"));
        // The loser must not get even an enter: the covered button does not see the pointer at
        // all.
        EXPECT_TRUE(EventsOf(loser).empty());

        // Both buttons go at once, so the next case starts without them. "Top" is destroyed before
        // the canvas object that holds it, while the pointer to it is still good.
        engine.DestroyImmediate(&bottom.Owner());
        engine.DestroyImmediate(&top->Owner());
        if (other) engine.DestroyImmediate(other);
    }
}

TEST_F(Events, DragOnAScrollViewMovesTheContentAndSuppressesTheEntryClick) {
    SceneObject& viewport = Box("Viewport", {375, 667}, {400, 400});
    viewport.AddComponent<Image>();
    viewport.AddComponent<RectMask>();
    auto& scroll = viewport.AddComponent<CountingScrollRect>();
    SceneObject& content = engine.CreateObject("Content", &viewport.GetNode());
    RectData& rect = content.GetNode().Rect();
    // Anchors and pivot sit on the viewport's top edge, so the content grows downwards, y 0 means
    // scrolled to the top, and scrolling on makes y positive. The width stretches with the
    // viewport; the fitter supplies the height.
    rect.anchorMin = {0, 1};
    rect.anchorMax = {1, 1};
    rect.pivot = {0.5f, 1};
    rect.sizeDelta = {0, 0};
    content.AddComponent<VerticalLayoutGroup>();
    content.AddComponent<ContentSizeFitter>().verticalFit = FitMode::PreferredSize;
    scroll.content = Ref<Node>(&content.GetNode());
    scroll.horizontal = false;
    std::vector<LoggingButton*> entries;
    for (int i = 0; i < 10; ++i) {
        SceneObject& entry = engine.CreateObject("Entry" + std::to_string(i), &content.GetNode());
        entry.GetNode().Rect().sizeDelta = {400, 100};
        entry.AddComponent<Image>();
        entries.push_back(&entry.AddComponent<LoggingButton>(&log));
    }
    // The layout pass of this frame stacks the entries and sizes the content; before it there is
    // no height to scroll.
    Frame();
    // Ten entries of 100 each. With a viewport of 400 this leaves 600 to scroll, the upper limit
    // checked at the end.
    ASSERT_FLOAT_EQ(content.GetNode().RectOrNull()->sizeDelta.y, 1000.0f);
    // The second entry sits under (375, 717).
    ASSERT_EQ(EventSystem::Get()->Raycast({375, 717}).gameObject.get(), &entries[1]->Owner());

    // The viewport's top edge is at 667 + 200 = 867, so Entry1 covers 667 to 767 and the press
    // lands on its centre. The finger then travels 200 up and stays down.
    script.Press({375, 717}, 0).MoveTo({375, 917}, 0.3f, 0);
    Frame(25);
    const float whileHeld = content.GetNode().RectOrNull()->anchoredPosition.y;
    // The content follows the finger from where the drag began (past the threshold), not from the press.
    EXPECT_GT(whileHeld, 180.0f);
    // 200 is the finger's whole travel; the shortfall is the part spent before the drag began,
    // which must be under 20.
    EXPECT_LE(whileHeld, 200.0f);
    // The entry started at 717 and moves one to one with the content.
    EXPECT_NEAR(ScreenCentre(entries[1]->GetNode()).y, 717.0f + whileHeld, 0.01f);

    script.Release(0);
    Frame(2);
    const float atRelease = content.GetNode().RectOrNull()->anchoredPosition.y;
    Frame(5);
    EXPECT_GT(content.GetNode().RectOrNull()->anchoredPosition.y, atRelease);  // inertia carries on
    // Long enough for the inertia to die out; the velocity is then compared exactly, so it must
    // end at zero and not just near it.
    Frame(300);
    EXPECT_EQ(scroll.Velocity(), glm::vec2(0.0f));
    EXPECT_GE(content.GetNode().RectOrNull()->anchoredPosition.y, 0.0f);
    EXPECT_LE(content.GetNode().RectOrNull()->anchoredPosition.y, 600.0f);

    // The press landed on an entry, yet the drag reaches the scroll view above it, and exactly
    // once.
    EXPECT_EQ(scroll.beginDrags, 1);
    // The up comes before the exit here, the other way round from a press dragged off a plain
    // button, and no click follows.
    EXPECT_THAT(EventsOf("Entry1"), ElementsAre("enter", "down", "up", "exit"));
    // Checks the whole log, so an entry that slid under the finger during the scroll must not
    // click either.
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& l) { return l.ends_with(":click"); }));
}

TEST_F(Events, ScrollViewPulledPastItsEndSpringsBack) {
    SceneObject& viewport = Box("Viewport", {375, 667}, {400, 400});
    viewport.AddComponent<Image>();
    auto& scroll = viewport.AddComponent<ScrollRect>();
    SceneObject& content = Box("Content", {0, 0}, {400, 800}, &viewport.GetNode());
    // Anchored and pivoted at the top centre, so y 0 is the resting place at the top and a pull
    // downwards shows up as a negative y.
    content.GetNode().Rect().anchorMin = content.GetNode().Rect().anchorMax = {0.5f, 1.0f};
    content.GetNode().Rect().pivot = {0.5f, 1.0f};
    scroll.content = Ref<Node>(&content.GetNode());
    Frame();
    // Pulled down from the top: the content follows less than the finger, then returns.
    script.Press({375, 667}, 0).MoveTo({375, 367}, 0.3f, 0).Release(0);
    // Sampled soon after the drag, while the content is still out of its range.
    Frame(22);
    const float stretched = content.GetNode().RectOrNull()->anchoredPosition.y;
    EXPECT_LT(stretched, 0.0f);
    // The finger went down 300. Content following one to one would end up near -300, so staying
    // above -290 shows the pull is damped.
    EXPECT_GT(stretched, -290.0f);
    Frame(120);
    // The spring only has to come within half a pixel of rest.
    EXPECT_NEAR(content.GetNode().RectOrNull()->anchoredPosition.y, 0.0f, 0.5f);
    EXPECT_NEAR(scroll.NormalizedPosition().y, 1.0f, 0.01f);  // at the top
    scroll.SetVerticalNormalizedPosition(0.0f);               // to the bottom: 800 of content in a 400 view
    // 800 - 400 = 400, and the position is already set when the call returns, with no frame in
    // between.
    EXPECT_FLOAT_EQ(content.GetNode().RectOrNull()->anchoredPosition.y, 400.0f);
    EXPECT_NEAR(scroll.NormalizedPosition().y, 0.0f, 1e-4f);
}

TEST_F(Events, DragAreaGetsBeginDragsAddingUpToTheMovementAndEnd) {
    SceneObject& area = Box("Area", {375, 667}, {600, 600});
    area.AddComponent<Image>();
    Recorder& recorder = Record(area);
    // The path starts at the press point, so there is no jump, and covers 290 - 200 = 90 across
    // and 430 - 400 = 30 up: the totals expected below.
    script.Press({200, 400}, 0).MovePath({{200, 400}, {230, 410}, {290, 430}}, 0.5f, 0).Release(0);
    Frame(40);

    const std::vector<std::string> events = EventsOf("Area");
    const auto count = [&](const char* e) { return std::count(events.begin(), events.end(), e); };
    EXPECT_EQ(count("begin"), 1);
    EXPECT_EQ(count("end"), 1);
    // The number of drag events depends on how many frames the path takes, so only a lower bound
    // is fixed.
    EXPECT_GE(count("drag"), 5);
    // The finger is released over the same area it pressed, but a press that became a drag is no
    // click.
    EXPECT_EQ(count("click"), 0);
    EXPECT_THAT(std::vector<std::string>(events.begin(), events.begin() + 3), ElementsAre("enter", "down", "begin"));
    // The up is delivered before the end of the drag, and the exit last, once the finger is gone.
    EXPECT_THAT(std::vector<std::string>(events.end() - 3, events.end()), ElementsAre("up", "end", "exit"));
    const glm::vec2 total = std::accumulate(recorder.dragDeltas.begin(), recorder.dragDeltas.end(), glm::vec2(0.0f));
    // The recorded deltas must add up to the full path from the press, with nothing lost to the
    // drag threshold.
    EXPECT_NEAR(total.x, 90.0f, 1e-3f);
    EXPECT_NEAR(total.y, 30.0f, 1e-3f);
}

TEST_F(Events, LiftingOneOfTwoFingersReleasesThatFingerOnly) {
    SceneObject& area = Box("Area", {375, 667}, {600, 600});
    area.AddComponent<Image>();
    Recorder& recorder = Record(area);
    script.Press({300, 500}, 0);
    // Both fingers land on the same object, so only the pointer id tells their presses apart.
    script.Press({450, 700}, 1);
    Frame(2);
    EXPECT_THAT(recorder.downIds, ElementsAre(0, 1));
    EXPECT_TRUE(EventSystem::Get()->IsPointerOverGameObject(0));
    EXPECT_TRUE(EventSystem::Get()->IsPointerOverGameObject(1));

    // The second finger goes first, so an implementation that always released the oldest press
    // would fail here.
    script.Release(1);
    Frame(2);
    EXPECT_THAT(recorder.upIds, ElementsAre(1));
    EXPECT_FALSE(EventSystem::Get()->IsPointerOverGameObject(1));
    EXPECT_TRUE(EventSystem::Get()->IsPointerOverGameObject(0));

    script.Release(0);
    Frame(2);
    // The recorder keeps adding to upIds, so this is the order over the whole test.
    EXPECT_THAT(recorder.upIds, ElementsAre(1, 0));
    // Two separate presses that were never dragged: both could have clicked.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Area:click"), 2);
}

TEST_F(Events, CanvasGroupThatBlocksNothingLetsTapsThroughAndDrawsAtItsAlpha) {
    SceneObject& back = Box("Back", {375, 667}, {750, 1334});
    back.AddComponent<Image>();
    Record(back);
    // The popup itself has no graphic; only the button below it could stop a tap.
    SceneObject& popup = Box("Popup", {375, 667}, {400, 400});
    CanvasGroup& group = popup.AddComponent<CanvasGroup>();
    group.alpha = 0.5f;
    group.blocksRaycasts = false;
    // With a parent the centre is relative to it, so "Ok" lies at (375, 667) on screen, right
    // where the taps go.
    SceneObject& ok = Box("Ok", {0, 0}, {200, 100}, &popup.GetNode());
    ok.AddComponent<Image>();
    Record(ok);

    script.Tap({375, 667}, 0);
    Frame(3);
    EXPECT_TRUE(EventsOf("Ok").empty());
    EXPECT_THAT(EventsOf("Back"), ElementsAre("enter", "down", "up", "click", "exit"));

    // Drawn: the background at full alpha, the button below the group at half.
    UiDrawList list;
    CanvasSystem::Get()->BuildDrawList(canvas, list);
    // One quad each for "Back" and "Ok". Letting taps through does not keep the button from being
    // drawn.
    ASSERT_EQ(list.QuadCount(), 2u);
    EXPECT_FLOAT_EQ(list.vertices[0].color.a, 1.0f);
    // Four vertices to a quad, so 4 to 7 belong to "Ok", drawn after the background.
    for (size_t i = 4; i < 8; ++i) EXPECT_FLOAT_EQ(list.vertices[i].color.a, 0.5f);
    // Vertex 0 of a quad is its lower-left corner and vertex 2 its upper-right: 375 - 100 by 667 -
    // 50, and 375 + 100 by 667 + 50.
    EXPECT_EQ(list.vertices[4].position, glm::vec2(275, 617));
    EXPECT_EQ(list.vertices[6].position, glm::vec2(475, 717));

    // The same group is switched over and the same point tapped again, so this flag alone decides
    // who gets the tap.
    group.blocksRaycasts = true;
    log.clear();
    script.Tap({375, 667}, 0);
    Frame(3);
    EXPECT_THAT(EventsOf("Ok"), ElementsAre("enter", "down", "up", "click", "exit"));
    EXPECT_TRUE(EventsOf("Back").empty());
}

TEST_F(Events, PointerOverUiOnlyWhereAGraphicTakesHits) {
    ImageBox("Bar", {375, 100}, {750, 200});
    ImageBox("Hint", {375, 667}, {100, 100}).raycastTarget = false;
    // Finger 0 is on the bar, finger 1 on the hint, which takes no hits, and finger 2 where there
    // is no graphic.
    script.Press({375, 100}, 0).Press({375, 667}, 1).Press({375, 1200}, 2);
    Frame();
    EventSystem& events = *EventSystem::Get();
    EXPECT_TRUE(events.IsPointerOverGameObject(0));
    EXPECT_FALSE(events.IsPointerOverGameObject(1));
    EXPECT_FALSE(events.IsPointerOverGameObject(2));
    // An id that never pressed anything gives false and is not an error.
    EXPECT_FALSE(events.IsPointerOverGameObject(7));
}

}  // namespace
