// The outfit and shoes screens, opened as the game flow opens them and played with scripted fingers.
#include "BuilderScreens.h"
#include "engine/platform/Platform.h"

#include "engine/core/Log.h"
#include "engine/media/Sprite.h"
#include "engine/media/Texture.h"
#include "game/characters/PlayerDress.h"
#include "game/tables/ItemUnlockGLD.h"
#include "game/ui/NormalButton.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The twins differ in the item kind, the default item and the phase that follows.
struct Twin {
    const char* name;
    // Picks the branch in View, Open, Items, UnlockDay, Worn and OwnDefault: 1 takes the outfit
    // side, any other value the shoes side. The list entries carry the same number as their
    // ButtonType.
    int kind;
    const char* defaultItem;
    const char* otherItem;  // one the fixture dancer can wear
    int station;            // where the flow puts the dancer for this screen
    int nextStation;        // and for the phase after it
};

// googletest finds this by argument-dependent lookup, so a failure prints the twin's name instead
// of the struct's bytes. It has to stay in Twin's namespace for that.
void PrintTo(const Twin& twin, std::ostream* out) {
    *out << twin.name;
}

// The tests run once per Twin, each on a fresh fixture. Open sets the day and calls the flow,
// TapItem or raw script moves send fingers to the screen, and Worn, Highlighted and Yaw read the
// outcome back from the dancer and the list.
class DressScreens : public builder::ScreensTest, public ::testing::WithParamInterface<Twin> {
protected:
    // The cast gives both arms of the conditional one type; two sibling views have no common type
    // of their own.
    [[nodiscard]] SelectDressUIViewBase& View() const {
        return GetParam().kind == 1 ? static_cast<SelectDressUIViewBase&>(*outfitView) : *shoesView;
    }
    // The screen as the flow opens it on `day`; the list is filled a frame later.
    void Open(int day, int times = 1) {
        data.Day = day;
        // No frame runs between repeated calls, so times = 2 requests the screen twice before its
        // list is filled.
        for (int i = 0; i < times; ++i) {
            if (GetParam().kind == 1)
                GameManager::Instance->StartSelectOutfit();
            else
                GameManager::Instance->StartSelectShoes();
        }
        Frame(2);
    }
    [[nodiscard]] std::vector<std::string> Items() const {
        return GetParam().kind == 1 ? ItemUnlockGLD::GetInstance().GetSuitListInRank()
                                    : ItemUnlockGLD::GetInstance().GetShoesListInRank();
    }
    [[nodiscard]] int UnlockDay(const std::string& item) const {
        return GetParam().kind == 1 ? ItemUnlockGLD::GetInstance().GetSuitUnlockDay(item)
                                    : ItemUnlockGLD::GetInstance().GetShoesUnlockDay(item);
    }
    DressAndShoesItemView& Entry(int index) { return *View().ButtonList.at(index); }
    // A miss records a failure but does not stop the test: the caller goes on with entry 0, and if
    // the list is empty Entry's at() throws instead of reading out of bounds.
    [[nodiscard]] int IndexOf(const std::string& item) const {
        for (size_t i = 0; i < View().ButtonList.size(); ++i)
            if (View().ButtonList[i]->IconName == item) return static_cast<int>(i);
        ADD_FAILURE() << "no entry " << item;
        return 0;
    }
    // The finger goes to the centre of the entry's rect, so the entry has to be in the visible
    // part of the strip.
    void TapItem(const std::string& item) { Tap(Entry(IndexOf(item)).GetNode()); }
    // The names of the highlighted entries.
    [[nodiscard]] std::vector<std::string> Highlighted() const {
        std::vector<std::string> names;
        for (const auto& entry : View().ButtonList)
            if (entry->bg->Owner().ActiveSelf()) names.push_back(entry->IconName);
        return names;
    }
    // What the dancer wears of this kind.
    [[nodiscard]] std::string Worn() const {
        PlayerDress* dress = player->Dress();
        // No dress component and no part both give an empty name, so callers can compare without a
        // null check.
        engine::SceneObject* part = dress ? (GetParam().kind == 1 ? dress->DressPart() : dress->ShoesPart()) : nullptr;
        return part ? part->Name() : "";
    }
    // This can differ from the twin's defaultItem: tapping that entry puts this part on. Dress()
    // is used unchecked, so the dancer must have come in already.
    [[nodiscard]] std::string OwnDefault() const {
        return GetParam().kind == 1 ? player->Dress()->SuitName : player->Dress()->ShoesName;
    }
    // The angle can wrap, so the drag tests reduce a difference to its shortest form: 348 becomes
    // 348 - 360 * round(0.97) = -12.
    [[nodiscard]] float Yaw() const { return player->PlayerNode()->LocalEulerAngles().y; }
    // MoveSpeed counts pixels of the 750-wide reference screen; this makes one screen pixel one degree.
    void OneDegreePerPixel() { player->MoveSpeed = static_cast<float>(engine::Platform::ScreenWidth()) / 750.0f; }
};

TEST_P(DressScreens, TheListShowsEveryItemByUnlockDayAndLockedOnesCarryTheirDayAndIgnoreTaps) {
    Open(3);
    const std::vector<std::string> items = Items();
    ASSERT_EQ(View().ButtonList.size(), items.size());
    // Counting the child nodes as well catches entries left in the strip that ButtonList no longer
    // holds.
    ASSERT_EQ(View().ButtonRoot->ChildCount(), static_cast<int>(items.size()));
    int previousDay = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        DressAndShoesItemView& entry = Entry(static_cast<int>(i));
        const int day = UnlockDay(items[i]);
        EXPECT_EQ(entry.IconName, items[i]);
        EXPECT_EQ(entry.ButtonType, GetParam().kind);
        EXPECT_GE(day, previousDay) << "ascending unlock day";
        previousDay = day;
        // An item is open once the day is past its unlock day: on day 3, unlock days 0 to 2 are
        // open and 3 is still locked, labelled "Day 4".
        EXPECT_EQ(entry.LockRoot->Owner().ActiveSelf(), day >= 3) << items[i];
        if (day >= 3) {
            EXPECT_EQ(entry.LockText->text, "Day " + std::to_string(day + 1)) << "the day it opens";
        }
    }
    const std::string worn = Worn();
    // The first locked entry is still in sight at the start of the strip.
    const std::string locked = items.at(3);
    ASSERT_TRUE(Entry(IndexOf(locked)).IsLocked());
    TapItem(locked);
    EXPECT_EQ(Worn(), worn);
    EXPECT_TRUE(Highlighted().empty());
    EXPECT_EQ(SoundSources(), 0u) << "a locked item makes no tap sound";
    // It answers with a shake of its padlock, which settles upright.
    const engine::Ref<engine::Node>& padlock = Entry(IndexOf(locked)).LockIcon;
    ASSERT_TRUE(padlock);
    float widest = 0.0f;
    // Half a second of frames, sampled one by one because the swing's peak falls somewhere in
    // between. An angle of 350 is read as -10 and so counts as a swing of 10.
    for (int i = 0; i < 30; ++i) {
        const float z = padlock->LocalEulerAngles().z;
        widest = std::max(widest, std::abs(z > 180.0f ? z - 360.0f : z));
        Frame();
    }
    EXPECT_GT(widest, 5.0f);
    // The remainder lets an angle just under 360 count as upright too.
    EXPECT_NEAR(std::abs(std::remainder(padlock->LocalEulerAngles().z, 360.0f)), 0.0f, 1e-3f);
}

// The default entry looks like what this dancer wears for it: her own default's icon, or the item's own
// icon when hers has none.
TEST_P(DressScreens, TheDefaultEntryShowsTheDancersOwnDefault) {
    const std::string own = GetParam().kind == 1 ? "suit_own" : "shoes_own";
    const engine::Texture pixel(2, 2);
    // Both icons must exist: hers for the first half, the item's own for the fallback in the
    // second. They are written before Open, which is when the entry picks its sprite.
    for (const std::string& icon : {own, std::string(GetParam().defaultItem)}) {
        std::ofstream file(assets.Path() / (icon + ".png"), std::ios::binary);
        const std::vector<std::uint8_t> png = pixel.EncodeToPNG();
        file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    PlayerDress& dress = *player->Dress();
    const std::string kept = GetParam().kind == 1 ? dress.SuitName : dress.ShoesName;
    (GetParam().kind == 1 ? dress.SuitName : dress.ShoesName) = own;
    Open(1);
    const auto ownIcon = engine::Resources::Load<engine::Sprite>(own);
    // Without this, two null sprites would compare equal and the next check would prove nothing.
    ASSERT_NE(ownIcon, nullptr);
    EXPECT_EQ(Entry(IndexOf(GetParam().defaultItem)).danceIcon->sprite, ownIcon);

    (GetParam().kind == 1 ? dress.SuitName : dress.ShoesName) = "no_icon_of_her_own";
    // The list has to be filled again for the changed name to show; no picture was written under
    // this one.
    Open(1);
    EXPECT_EQ(Entry(IndexOf(GetParam().defaultItem)).danceIcon->sprite,
              engine::Resources::Load<engine::Sprite>(GetParam().defaultItem));
    (GetParam().kind == 1 ? dress.SuitName : dress.ShoesName) = kept;
}

TEST_P(DressScreens, AnItemDressesTheDancerAndIsTheOnlyHighlightTheDefaultClearsEveryHighlight) {
    // The day has to be past otherItem's unlock day, or its entry would be locked and ignore the
    // taps.
    Open(8);
    ASSERT_EQ(Worn(), OwnDefault());
    TapItem(GetParam().otherItem);
    EXPECT_EQ(Worn(), GetParam().otherItem);
    EXPECT_EQ(Highlighted(), std::vector<std::string>{GetParam().otherItem});
    // The fixture controller names its states after their triggers, so this shows that dressing
    // fired "pose".
    EXPECT_EQ(player->Ani->CurrentStateName(), "play pose");

    TapItem(GetParam().otherItem);  // again: still the one highlighted
    EXPECT_EQ(Highlighted(), std::vector<std::string>{GetParam().otherItem});

    TapItem(GetParam().defaultItem);
    EXPECT_EQ(Worn(), OwnDefault());
    EXPECT_TRUE(Highlighted().empty());

    // A new visit starts with nothing highlighted, whatever she wears; opened twice in a frame, one list.
    TapItem(GetParam().otherItem);
    Open(8, 2);
    // If both openings had filled the strip, the count would be twice the number of items.
    EXPECT_EQ(View().ButtonRoot->ChildCount(), static_cast<int>(Items().size()));
    EXPECT_TRUE(Highlighted().empty());
    EXPECT_EQ(Worn(), GetParam().otherItem);
}

TEST_P(DressScreens, ADragTurnsTheDancerByTheWholePixelsMovedInEachEvent) {
    Open(2);
    OneDegreePerPixel();
    struct Case {
        float dx;
        float turn;  // degrees, the sign of PlayerRotate's
    };
    // The pixels are cut toward zero, not rounded down: 12.7 gives 12, -12.7 gives -12, and 0.6
    // gives no turn. The turn has the opposite sign to the movement.
    for (const Case& c : {Case{12.7f, -12.0f}, Case{-12.7f, 12.0f}, Case{0.6f, 0.0f}}) {
        const glm::vec2 start{375.0f, 900.0f};
        // The first 40 pixels only get the drag going. The yaw is read after them, so the measured
        // turn belongs to the next event alone.
        script.Press(start, 0).MoveToFrames(start + glm::vec2(40, 0), 1, 0);
        Frame(3);  // the drag has begun
        const float before = Yaw();
        script.MoveToFrames(start + glm::vec2(40 + c.dx, 0), 1, 0);
        Frame();
        float turned = Yaw() - before;
        turned -= 360.0f * std::round(turned / 360.0f);
        EXPECT_NEAR(turned, c.turn, 1e-3f) << c.dx;
        // The finger must be up before the next case presses again, or the drags would run
        // together.
        script.Release(0);
        Frame(2);
    }
}

TEST_P(DressScreens, TheDragHandlerIsAttachedOnTheFirstVisitOnly) {
    Open(2);
    Open(2);
    Open(2);
    // This tells of at least one handler, not how many. The size of the turn below does: three
    // handlers would turn her 30 degrees for the 10 pixels instead of 10.
    EXPECT_TRUE(View().Control->DragEvent.HasSubscribers());
    OneDegreePerPixel();
    const glm::vec2 start{375.0f, 900.0f};
    script.Press(start, 0).MoveToFrames(start + glm::vec2(40, 0), 1, 0);
    Frame(3);
    const float before = Yaw();
    script.MoveToFrames(start + glm::vec2(50, 0), 1, 0);
    Frame();
    float turned = Yaw() - before;
    turned -= 360.0f * std::round(turned / 360.0f);
    EXPECT_NEAR(turned, -10.0f, 1e-3f) << "one handler, one turn";
    script.Release(0);
    Frame(2);
}

TEST_P(DressScreens, NextShrinksTheButtonAndTheNextPhaseStartsOneSecondLater) {
    Open(2);
    builder::ScreensTest::Seconds(0.4f);
    NormalButton& next = *View().NextBtn;
    EXPECT_TRUE(next.allowClick);
    EXPECT_FLOAT_EQ(next.GetNode().LocalScale().x, 1.0f) << "next is up at once";
    // The outfit screen has her at root 3 and the shoes screen at root 4; the later checks mean
    // nothing unless she starts there.
    ASSERT_EQ(player->PlayerNode()->Parent(), player->RootList[GetParam().station].get());

    Tap(next.GetNode());
    EXPECT_FALSE(next.allowClick);
    builder::ScreensTest::Seconds(0.4f);
    EXPECT_FLOAT_EQ(next.GetNode().LocalScale().x, 0.0f);
    // By the end of this tap 3 + 24 + 3 = 30 frames have passed since next was pressed, half of
    // the one-second wait.
    Tap(Entry(0).GetNode());  // the screen still takes item taps meanwhile
    EXPECT_EQ(player->PlayerNode()->Parent(), player->RootList[GetParam().station].get());
    // Another 33 frames make 63, just over the second, so the move has happened by now.
    builder::ScreensTest::Seconds(0.55f);
    EXPECT_EQ(player->PlayerNode()->Parent(), player->RootList[GetParam().nextStation].get());
}

TEST_P(DressScreens, AnItemOfAnotherKindSaysSoAndChangesNothing) {
    Open(8);
    DressAndShoesItemView& entry = Entry(IndexOf(GetParam().otherItem));
    // Kind 3 belongs to neither screen, while the name stays that of a wearable item, so the kind
    // alone has to stop the change.
    entry.Init(3, GetParam().otherItem);
    engine::LogCapture log;
    Tap(entry.GetNode());
    EXPECT_EQ(log.Count("ButtonTypeError 3"), 1);
    EXPECT_EQ(Worn(), OwnDefault());
    EXPECT_TRUE(Highlighted().empty());
}

// The lambda's text becomes part of the test name, so each Twin name must be unique and made of
// letters, digits or underscores. The stations chain: the outfit screen's next one, 4, is where
// the shoes screen begins.
INSTANTIATE_TEST_SUITE_P(Twins, DressScreens,
                         ::testing::Values(Twin{"Outfit", 1, "suit_000_01", "suit_000_03", 3, 4},
                                           Twin{"Shoes", 2, "shoes_000_01", "shoes_000_02", 4, 5}),
                         [](const ::testing::TestParamInfo<Twin>& info) { return std::string(info.param.name); });

}  // namespace
