/*
 * Checks how the unlock table turns one CSV text into ranked lists, per-day lists and unlock-day
 * lookups for moves, suits and shoes. Each fixture test writes a text under a fresh temporary
 * root, has the shared table object read it through Init, then compares the answers and the
 * captured error lines. The table object is fetched through GetInstance rather than made per test,
 * so a test must load before it queries.
 */
#include "TableRoot.h"
#include "engine/core/Log.h"
#include "game/tables/ItemUnlockGLD.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using engine::LogLevel;
using Names = std::vector<std::string>;
using Moves = std::vector<int>;

// Moves 3, 1 and 2 unlock on days 0, 2 and 0, in this order; each section ends at an empty field 0.
constexpr std::string_view kItems =
    "Poses,UnlockDay,SliderDay\n"
    "Pose 3,0,\n"
    "Pose 1,2,2\n"
    "Pose 2,0,\n"
    ",,\n"
    "Suit,,\n"
    "suit_b,1,3\n"
    "suit_a,0,\n"
    ",,\n"
    "Shoes,,\n"
    "shoes_a,1,\n"
    "shoes_b,1,\n"
    "shoes_c,0,\n";

// Members are built in declaration order, so the temporary root is set before the table is
// fetched, and capture starts before any Load can report an error.
class ItemUnlockTable : public testing::Test {
protected:
    void Load(std::string_view text) {
        root.Write("GLD/ItemsUnlock", text);
        items.Init();
    }
    [[nodiscard]] Names Errors() const { return log.Texts(LogLevel::Error); }

    TableRoot root;
    ItemUnlockGLD& items = ItemUnlockGLD::GetInstance();
    engine::LogCapture log;
};

TEST_F(ItemUnlockTable, MovesRankByUnlockDayKeepingTableOrderOnTies) {
    Load(kItems);
    // Sorting by day must be stable: moves 3 and 2 share day 0 and keep their table order, then
    // move 1 follows with day 2.
    EXPECT_EQ(items.GetDanceListInRank(), (Moves{3, 2, 1}));
    EXPECT_EQ(items.GetSuitListInRank(), (Names{"suit_a", "suit_b"}));
    EXPECT_EQ(items.GetShoesListInRank(), (Names{"shoes_c", "shoes_a", "shoes_b"}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ItemUnlockTable, ATableSavedWithAByteOrderMarkReadsLikeOneWithout) {
    // Left in place, the three bytes would become part of the first heading, "Poses".
    Load("\xEF\xBB\xBF" + std::string(kItems));
    EXPECT_EQ(items.GetCurUnLockDanceList(1), (Moves{3, 2}));
    EXPECT_EQ(items.GetDanceUnlockDay("1"), 2);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ItemUnlockTable, MovesAvailableOnADayUnlockedBeforeIt) {
    Load(kItems);
    // The comparison is strict: move 1 has day 2, so it is absent on day 2 and first appears on
    // day 3. The result keeps table order, not rank order.
    EXPECT_EQ(items.GetCurUnLockDanceList(1), (Moves{3, 2}));
    EXPECT_EQ(items.GetCurUnLockDanceList(2), (Moves{3, 2}));
    EXPECT_EQ(items.GetCurUnLockDanceList(3), (Moves{3, 1, 2}));
    EXPECT_EQ(items.GetCurUnLockDanceList(0), Moves{});
}

TEST_F(ItemUnlockTable, ItemsOfAnUnlockDayInTableOrderOrNothing) {
    Load(kItems);
    EXPECT_EQ(items.GetUnlockDanceWithDay(2), Names{"Pose 1"});
    // A day without items gives no value at all, not an empty list.
    EXPECT_EQ(items.GetUnlockDanceWithDay(5), std::nullopt);
    EXPECT_EQ(items.GetUnlockSuitWithDay(1), Names{"suit_b"});
    EXPECT_EQ(items.GetUnlockShoesWithDay(1), (Names{"shoes_a", "shoes_b"}));
    EXPECT_EQ(items.GetUnlockShoesWithDay(2), std::nullopt);
}

TEST_F(ItemUnlockTable, UnlockDayOfAMoveIsLookedUpByItsPoseName) {
    Load(kItems);
    EXPECT_EQ(items.GetDanceUnlockDay("1"), 2);
    EXPECT_EQ(items.GetDanceUnlockDay("3"), 0);
    EXPECT_EQ(items.GetSuitUnlockDay("suit_b"), 1);
    EXPECT_EQ(items.GetShoesUnlockDay("shoes_b"), 1);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ItemUnlockTable, ItemsMissingFromTheTableCountAsAvailableFromTheFirstDay) {
    Load(kItems);
    EXPECT_EQ(items.GetDanceUnlockDay("7"), 0);
    // The lookup puts "Pose " in front of its argument itself, so the full item name misses.
    EXPECT_EQ(items.GetDanceUnlockDay("Pose 1"), 0);
    EXPECT_EQ(items.GetSuitUnlockDay("suit_z"), 0);
    EXPECT_EQ(items.GetShoesUnlockDay("suit_a"), 0);
    // A miss returns 0, the same as a real day 0; only the error line tells them apart.
    EXPECT_EQ(Errors(), (Names{"error DacnceNum: 7", "error DacnceNum: Pose 1", "error SuitName: suit_z",
                               "error ShoesName: suit_a"}));
}

TEST_F(ItemUnlockTable, SectionEndingAtAnEmptyNameTakesNothingAfterIt) {
    Load(kItems);
    // Neither the next heading nor its items belong to the section above.
    EXPECT_EQ(items.GetSuitUnlockDay("Shoes"), 0);
    EXPECT_EQ(items.GetSuitUnlockDay("shoes_a"), 0);
    EXPECT_EQ(items.GetDanceUnlockDay("Suit"), 0);
    EXPECT_EQ(Errors(), (Names{"error SuitName: Shoes", "error SuitName: shoes_a", "error DacnceNum: Suit"}));
}

TEST_F(ItemUnlockTable, SliderItemIsNamedByFieldTwo) {
    Load(kItems);
    EXPECT_EQ(items.GetIconStringFromDay(2), "Pose 1");
    // suit_b unlocks on day 1 but has 3 in field 2, so finding it under 3 proves which field is
    // searched.
    EXPECT_EQ(items.GetIconStringFromDay(3), "suit_b");
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(items.GetIconStringFromDay(4), std::nullopt);
    // A repeated miss is logged again, hence two equal lines below.
    EXPECT_EQ(items.GetIconStringFromDay(4), std::nullopt);
    EXPECT_EQ(Errors(),
              (Names{"GLD错误 : 在[ItemUnlockGLD]中查找[4]失败", "GLD错误 : 在[ItemUnlockGLD]中查找[4]失败"}));
}

TEST_F(ItemUnlockTable, ReloadRebuildsTheSections) {
    Load(kItems);
    // Without this the second Load could be answered from the text cached by the first.
    engine::Resources::ClearCache();
    Load("Poses,,\nPose 9,4,\n,,\nSuit,,\n,,\nShoes,,\n");
    EXPECT_EQ(items.GetDanceListInRank(), Moves{9});
    EXPECT_TRUE(items.GetSuitListInRank().empty());
    EXPECT_TRUE(items.GetShoesListInRank().empty());
}

TEST_F(ItemUnlockTable, FaultyRowsAreReportedAndTheRestStillLoads) {
    Load(
        "Poses,,\n"
        "Pose 4,soon,\n"  // 1: unreadable day counts as 0
        "Pose 5,1,\n"
        "Pose 5,3,\n"     // 3: a repeat; the first stays
        "Pose five,2,\n"  // 4: no move number
        "Pose 6\n"        // 5: no day field
        ",,\n"
        "Suit,,\n"
        "suit_a,2,\n");
    // Rows count from the heading as 0. The move number complaint comes last, after the missing
    // Shoes section.
    EXPECT_EQ(Errors(), (Names{
                            "GLD/ItemsUnlock.csv: row 1: field 1 is not a number: [soon]",
                            "GLD/ItemsUnlock.csv: row 3: repeats item [Pose 5] of section [Poses]; the first is kept",
                            "GLD/ItemsUnlock.csv: row 5: has no field 1",
                            "GLD错误 : 在[ItemUnlockGLD]中查找[Shoes]失败",
                            "GLD/ItemsUnlock.csv: move item [Pose five] has no move number",
                        }));
    EXPECT_EQ(items.GetDanceUnlockDay("5"), 1);
    // An item without a move number stays available by name but is left out of the ranking.
    EXPECT_EQ(items.GetDanceUnlockDay("five"), 2);
    // Pose 4 (unreadable day) and Pose 6 (no day) both count as day 0 and so precede Pose 5 with
    // day 1.
    EXPECT_EQ(items.GetDanceListInRank(), (Moves{4, 6, 5}));
    EXPECT_EQ(items.GetSuitListInRank(), Names{"suit_a"});
    EXPECT_TRUE(items.GetShoesListInRank().empty());
}

TEST(ItemUnlockMoveNumber, EveryPoseIsRemovedAndTheRestTrimmed) {
    EXPECT_EQ(ItemUnlockGLD::MoveNumberOf("Pose 12"), 12);
    EXPECT_EQ(ItemUnlockGLD::MoveNumberOf("Pose12"), 12);
    // Removing both "Pose" parts leaves "  3 ", which trims to 3.
    EXPECT_EQ(ItemUnlockGLD::MoveNumberOf(" PosePose 3 "), 3);
    EXPECT_EQ(ItemUnlockGLD::MoveNumberOf("pose 3"), std::nullopt);
    EXPECT_EQ(ItemUnlockGLD::MoveNumberOf("Pose"), std::nullopt);
}

}  // namespace
