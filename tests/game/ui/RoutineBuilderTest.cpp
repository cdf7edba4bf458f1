// The routine builder, opened by the game flow and played with scripted fingers on its real buttons.
#include "BuilderScreens.h"

#include "engine/core/Log.h"
#include "engine/ui/ScrollRect.h"
#include "game/tables/ItemUnlockGLD.h"
#include "game/ui/NormalButton.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Opens the routine builder through the game manager and plays it with scripted taps and drags,
// checking the list of moves, the four slots, the highlight, the dancers' animations and the
// Cancel and Next buttons. Open() sets the day and the wanted move before it starts the phase,
// since the list is built from them. The helpers then turn list and slot indices into taps and
// readings. The tests compare the game manager's dance list with what the view shows, and wait out
// the tweens before they read a final scale.
class RoutineBuilder : public builder::ScreensTest {
protected:
    // The builder as the flow opens it on `day` with `wanted` as the audience's move; the list is filled a
    // frame later.
    void Open(int day, int wanted) {
        data.Day = day;
        GameManager::Instance->NeedDanceNum = wanted;
        GameManager::Instance->StartCreatePoleDance();
        // The second frame leaves time for the list to be filled; Entry() would throw on an empty
        // list.
        Frame(2);
        // ASSERT macros return without a value on failure, so this helper has to stay void.
        ASSERT_TRUE(builderView->Owner().ActiveInHierarchy());
    }
    // The index is the place in the strip, not the move's number. The wanted move takes place 0
    // and the others follow in order: after Open(2, 1) Entry(1) is move 2, but after Open(1, 2) it
    // is move 1.
    CreatePoleDanceUIButtonView& Entry(int index) { return *builderView->ButtonList.at(index); }
    CreatePoleDanceUIDanceRootView& Slot(int index) { return *builderView->DanceRootList.at(index); }
    void TapEntry(int index) { Tap(Entry(index).GetNode()); }
    void TapCancel() { Tap(builderView->CancelBtn->GetNode()); }
    // Returns a copy, so a routine read before a tap does not change with it.
    [[nodiscard]] std::vector<int> Routine() const { return GameManager::Instance->DanceList; }
    // The zero-based slot whose background is active, or -1 when none is, as with a full routine.
    // A second active background is reported as a failure rather than hidden by the first.
    [[nodiscard]] int Highlighted() const {
        int found = -1;
        for (int i = 0; i < 4; ++i)
            if (builderView->DanceRootList[i]->bg->Owner().ActiveSelf()) {
                EXPECT_EQ(found, -1) << "two slots highlighted";
                found = i;
            }
        return found;
    }
    [[nodiscard]] static bool Shown(const engine::Ref<engine::Node>& node) { return node->Owner().ActiveSelf(); }
    [[nodiscard]] static bool Shown(const engine::Ref<engine::Image>& image) { return image->Owner().ActiveSelf(); }
    [[nodiscard]] float NextScale() const { return builderView->NextBtn->GetNode().LocalScale().x; }
    // The lock's widest swing, in degrees either way, over the half second after a tap; it ends upright.
    float MaxLockSwing(const engine::Ref<engine::Node>& lock) {
        float widest = 0.0f;
        for (int i = 0; i < 30; ++i) {
            const float z = lock->LocalEulerAngles().z;
            // Angles above 180 are swings to the other side: 350 becomes -10 and counts as 10.
            widest = std::max(widest, std::abs(z > 180.0f ? z - 360.0f : z));
            Frame();
        }
        // The remainder brings angles just above 0 and just below 360 alike close to 0, so either
        // end of the circle passes as upright.
        EXPECT_NEAR(std::abs(std::remainder(lock->LocalEulerAngles().z, 360.0f)), 0.0f, 1e-3f) << "left upright";
        return widest;
    }
};

TEST_F(RoutineBuilder, OnDayOneEveryMoveOfUnlockDayOneOrMoreIsLockedWithTheDayItOpensAndOnlyShakesOnATap) {
    Open(1, 2);
    ASSERT_EQ(builderView->ButtonList.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const CreatePoleDanceUIButtonView& entry = Entry(i);
        // The expected lock comes from the table itself, so the loop follows the data. Only the
        // checks on move 4 and move 1 further down are tied to particular unlock days.
        const int unlockDay = ItemUnlockGLD::GetInstance().GetDanceUnlockDay(std::to_string(entry.DanceNum));
        EXPECT_EQ(Shown(entry.LockRoot), unlockDay >= 1) << "move " << entry.DanceNum;
        // A move of unlock day d opens on day d + 1, and its lock says so.
        if (unlockDay >= 1) {
            EXPECT_EQ(entry.LockText->text, "Day " + std::to_string(unlockDay + 1));
        }
    }
    // The fourth entry, in sight at the start of the strip, is move 4 (day 1): it opens on day 2.
    ASSERT_EQ(Entry(3).DanceNum, 4);
    ASSERT_TRUE(Entry(3).IsLocked());
    EXPECT_EQ(Entry(3).LockText->text, "Day 2");
    TapEntry(3);
    EXPECT_GT(MaxLockSwing(Entry(3).LockIcon), 5.0f) << "the lock shakes";
    // MaxLockSwing has run 30 frames by now, so this tap meets a lock at rest. The checks that
    // follow cover both taps.
    TapEntry(3);
    EXPECT_TRUE(Routine().empty());
    EXPECT_EQ(builderView->CurAddDanceRootCount, 0);
    EXPECT_EQ(Highlighted(), 0);
    EXPECT_TRUE(Shown(Entry(0).handTip)) << "a locked move's tap is no placement";
    EXPECT_EQ(SoundSources(), 0u) << "a locked move makes no tap sound";

    // The open move is tapped last: the sound count going from 0 to 1 shows that the zero above
    // came from the lock and not from a silent test.
    TapEntry(1);  // move 1, open on day 1
    EXPECT_EQ(Routine(), std::vector<int>{1});
    EXPECT_EQ(SoundSources(), 1u) << "an open move's tap is heard";
}

TEST_F(RoutineBuilder, TheWantedMoveComesFirstWithTheOnlyStarAndHandThenTheRestInUnlockOrder) {
    Open(3, 5);
    // Move 5 is taken out of its usual place and put in front, so it must not appear a second time
    // between 4 and 6.
    std::vector<int> order;
    for (const auto& entry : builderView->ButtonList) order.push_back(entry->DanceNum);
    EXPECT_EQ(order, (std::vector<int>{5, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}));
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(Shown(Entry(i).Star), i == 0) << i;
        EXPECT_EQ(Shown(Entry(i).handTip), i == 0) << i;
    }
    EXPECT_EQ(builderView->NeedRootImg->sprite, engine::Resources::Load<engine::Sprite>("5"));

    // A second visit rebuilds the list: the old entries are gone and the new wanted move leads, even when the
    // screen is opened twice in one frame.
    GameManager::Instance->NeedDanceNum = 2;
    GameManager::Instance->StartCreatePoleDance();
    GameManager::Instance->StartCreatePoleDance();
    Frame(2);
    // Counts the nodes under the strip rather than the view's own list, so entries left over from
    // the earlier visit or from the first of the two openings would show up here.
    ASSERT_EQ(builderView->ButtonRoot->ChildCount(), 12);
    EXPECT_EQ(Entry(0).DanceNum, 2);
    EXPECT_EQ(std::count_if(builderView->ButtonList.begin(), builderView->ButtonList.end(),
                            [](const auto& entry) { return entry->Star->Owner().ActiveSelf(); }),
              1);
}

TEST_F(RoutineBuilder, TheFirstPlacementHidesTheTipAndTheWantedPanelForTheRestOfTheVisit) {
    Open(2, 1);
    // Lets the panel finish growing, so that its later scale of 0 is the placement's doing and not
    // a tween that never started.
    builder::ScreensTest::Seconds(0.4f);
    EXPECT_FLOAT_EQ(builderView->NeedDanceRoot->LocalScale().x, 1.0f) << "the wanted panel grew in";

    TapEntry(1);  // move 2
    EXPECT_EQ(Routine(), std::vector<int>{2});
    EXPECT_TRUE(Shown(Slot(0).danceIcon));
    // The slot's icon has its own picture, named "Top" and the move's number, unlike the wanted
    // panel, which uses the number alone.
    EXPECT_EQ(Slot(0).danceIcon->sprite, engine::Resources::Load<engine::Sprite>("Top2"));
    EXPECT_EQ(Slot(0).DanceNum, 2);
    EXPECT_EQ(Highlighted(), 1);
    EXPECT_EQ(player->Ani->CurrentStateName(), "play Teacher2");
    EXPECT_EQ(teacherAni->CurrentStateName(), "play Teacher2");
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(Shown(Entry(i).handTip)) << i;
    builder::ScreensTest::Seconds(0.4f);
    EXPECT_FLOAT_EQ(builderView->NeedDanceRoot->LocalScale().x, 0.0f);
    EXPECT_FLOAT_EQ(Slot(0).GetNode().LocalScale().x, 1.0f) << "the slot's pulse is over";

    // The cancel brings back the empty routine the visit began with. The panel and the hand stay
    // hidden all the same, so they depend on a placement having happened and not on the routine
    // being empty.
    TapCancel();
    builder::ScreensTest::Seconds(0.4f);
    EXPECT_TRUE(Routine().empty());
    EXPECT_FLOAT_EQ(builderView->NeedDanceRoot->LocalScale().x, 0.0f);
    EXPECT_FALSE(Shown(Entry(0).handTip));
}

TEST_F(RoutineBuilder, APlacedSlotPulsesToOneAndAHalfAndBackInThreeTenthsOfASecond) {
    Open(2, 1);
    // The tap is scripted and played for exactly two frames, so the sampling below starts right at
    // the click.
    script.Tap(CentreOf(Entry(0).GetNode()), 0);
    Frame(2);  // down, up: the click places the move
    ASSERT_EQ(Routine().size(), 1u);
    float largest = 0.0f;
    // 24 frames are 0.4 s at 60 frames a second, enough for the 0.3 s pulse to end. A frame need
    // not fall exactly on the peak, hence the tolerance of 0.05 on the largest scale.
    for (int frame = 0; frame < 24; ++frame) {
        largest = std::max(largest, Slot(0).GetNode().LocalScale().x);
        Frame();
    }
    EXPECT_NEAR(largest, 1.5f, 0.05f);
    EXPECT_FLOAT_EQ(Slot(0).GetNode().LocalScale().x, 1.0f);
}

TEST_F(RoutineBuilder, FourOfTheSameMoveFillEverySlotAndBringNextAFifthChangesNothing) {
    Open(2, 3);
    // The same entry is tapped four times: a placed move stays available, and repeats fill new
    // slots.
    for (int i = 0; i < 4; ++i) TapEntry(0);
    EXPECT_EQ(Routine(), (std::vector<int>{3, 3, 3, 3}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Slot(i).DanceNum, 3);
    EXPECT_EQ(Highlighted(), -1);
    builder::ScreensTest::Seconds(0.4f);
    EXPECT_TRUE(builderView->NextBtn->allowClick);
    EXPECT_FLOAT_EQ(NextScale(), 1.0f);

    // With the slots full, this tap on an open move must leave the list, the count and the Next
    // button as they were.
    TapEntry(1);
    builder::ScreensTest::Seconds(0.4f);
    EXPECT_EQ(Routine(), (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(builderView->CurAddDanceRootCount, 4);
    EXPECT_TRUE(builderView->NextBtn->allowClick);
    EXPECT_FLOAT_EQ(NextScale(), 1.0f);
}

TEST_F(RoutineBuilder, ThreeMovesAndATakeBackLeaveSlotThreeHighlightedAndBothDancersIdle) {
    Open(2, 1);
    for (int index : {0, 1, 2}) TapEntry(index);  // moves 1, 2, 3
    EXPECT_EQ(Routine(), (std::vector<int>{1, 2, 3}));
    TapCancel();
    EXPECT_EQ(Routine(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(Shown(Slot(0).danceIcon));
    EXPECT_TRUE(Shown(Slot(1).danceIcon));
    EXPECT_FALSE(Shown(Slot(2).danceIcon));
    // An empty slot holds move number 0.
    EXPECT_EQ(Slot(2).DanceNum, 0);
    EXPECT_EQ(Highlighted(), 2);
    // The take-back sends both dancers to idle; they do not return to move 2, the last one left in
    // the routine.
    EXPECT_EQ(player->Ani->CurrentStateName(), "play danceIdle");
    EXPECT_EQ(teacherAni->CurrentStateName(), "play danceIdle");

    // Back to an empty routine; one more cancel does nothing.
    TapCancel();
    TapCancel();
    TapCancel();
    EXPECT_TRUE(Routine().empty());
    EXPECT_EQ(builderView->CurAddDanceRootCount, 0);
    EXPECT_EQ(Highlighted(), 0);
}

TEST_F(RoutineBuilder, ATakeBackFromAFullRoutineHidesNextAgain) {
    Open(2, 1);
    for (int i = 0; i < 4; ++i) TapEntry(0);
    builder::ScreensTest::Seconds(0.4f);
    ASSERT_FLOAT_EQ(NextScale(), 1.0f);
    TapCancel();
    // Read before any time passes: clicks are refused as soon as the move is taken back, while the
    // button still needs its tween to shrink to 0.
    EXPECT_FALSE(builderView->NextBtn->allowClick);
    builder::ScreensTest::Seconds(0.4f);
    EXPECT_FLOAT_EQ(NextScale(), 0.0f);
    EXPECT_EQ(Highlighted(), 3);
}

TEST_F(RoutineBuilder, NextHidesBothButtonsAndTheOutfitScreenOpensThreeSecondsLater) {
    Open(2, 1);
    for (int index : {0, 1, 2, 0}) TapEntry(index);
    builder::ScreensTest::Seconds(0.4f);
    Tap(builderView->NextBtn->GetNode());
    EXPECT_FALSE(builderView->NextBtn->allowClick);
    EXPECT_FALSE(builderView->CancelBtn->Owner().ActiveSelf());
    EXPECT_EQ(player->Ani->CurrentStateName(), "play down");
    EXPECT_EQ(teacherAni->CurrentStateName(), "play down");
    builder::ScreensTest::Seconds(0.4f);
    EXPECT_FLOAT_EQ(NextScale(), 0.0f);

    // Together with the 0.4 s above this makes 2.8 s since Next, just short of the change; the 0.3
    // s that follow carry it past three seconds.
    builder::ScreensTest::Seconds(2.4f);
    EXPECT_TRUE(builderView->Owner().ActiveInHierarchy()) << "the finished routine stays on screen";
    EXPECT_FALSE(outfitView->Owner().ActiveInHierarchy());
    builder::ScreensTest::Seconds(0.3f);
    EXPECT_TRUE(outfitView->Owner().ActiveInHierarchy());
    EXPECT_FALSE(builderView->Owner().ActiveInHierarchy());
    EXPECT_EQ(Routine(), (std::vector<int>{1, 2, 3, 1}));
}

TEST_F(RoutineBuilder, NextWhileItShrinksAwayOrASecondTimeDoesNotEndThePhaseAgain) {
    Open(2, 1);
    for (int i = 0; i < 4; ++i) TapEntry(0);
    builder::ScreensTest::Seconds(0.4f);
    TapCancel();
    Tap(builderView->NextBtn->GetNode());  // still under the finger while it shrinks
    // An accepted Next would have hidden Cancel, so its being active shows that the tap was
    // ignored.
    EXPECT_TRUE(builderView->CancelBtn->Owner().ActiveSelf());
    EXPECT_EQ(Routine().size(), 3u);

    TapEntry(0);
    builder::ScreensTest::Seconds(0.4f);
    Tap(builderView->NextBtn->GetNode());
    Tap(builderView->NextBtn->GetNode());  // the second tap lands while it shrinks away
    builder::ScreensTest::Seconds(3.0f);
    ASSERT_TRUE(outfitView->Owner().ActiveInHierarchy());
    // A change started by the second tap would arrive shortly after the first one, so the test
    // waits a little longer before it looks at the outfit list.
    builder::ScreensTest::Seconds(0.2f);
    EXPECT_TRUE(outfitView->Owner().ActiveInHierarchy()) << "a second phase change would have rebuilt it";
    EXPECT_EQ(outfitView->ButtonRoot->ChildCount(), static_cast<int>(outfitView->ButtonList.size()));
}

TEST_F(RoutineBuilder, ADragOnTheListScrollsItAndPlacesNothing) {
    Open(8, 1);
    auto* scroll = builderView->scrollRect.get();
    ASSERT_NE(scroll, nullptr);
    int begun = 0;
    scroll->OnBeginDragEvent.Add([&] { ++begun; });
    const float before = builderView->ButtonRoot->Rect().anchoredPosition.x;
    // The drag starts on an entry, so the same finger could be taken for a click on it; the empty
    // routine below shows that it was not.
    const glm::vec2 start = CentreOf(Entry(2).GetNode());
    script.Drag({start, start - glm::vec2(300, 0)}, 0.3f, 0);
    Frame(30);
    EXPECT_EQ(begun, 1);
    // Only 100 of the 300 dragged is asked for, which leaves the exact scrolling distance open.
    EXPECT_LT(builderView->ButtonRoot->Rect().anchoredPosition.x, before - 100.0f);
    EXPECT_TRUE(Routine().empty());
    EXPECT_TRUE(Shown(Entry(0).handTip));
}

TEST_F(RoutineBuilder, AMoveMissingFromTheTableIsOpenAndPlaceable) {
    // Has to exist before Open(), since the message about the unknown move is logged while the
    // screen is being opened.
    engine::LogCapture log;
    Open(1, 99);  // the wanted move is not in the unlock table
    // The twelve moves seen in the other tests plus the unknown one, which still leads the list as
    // the wanted move.
    EXPECT_EQ(builderView->ButtonList.size(), 13u);
    EXPECT_FALSE(Shown(Entry(0).LockRoot));
    EXPECT_GE(log.CountContaining("99"), 1);
    TapEntry(0);
    EXPECT_EQ(Routine(), std::vector<int>{99});
}

}  // namespace
