// The design tables the game ships, loaded through the real resource path and held to the limits the game's
// lookups rely on.
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TextAsset.h"
#include "game/tables/DayGLD.h"
#include "game/tables/GLDManager.h"
#include "game/tables/GLDNumber.h"
#include "game/tables/ItemUnlockGLD.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::LogLevel;

// The day table must hold at least this many days and may hold more; no item may unlock later than
// this day.
constexpr int kDesignedDays = 7;

// A decimal day number as the day table writes it: no sign, no spaces, no leading zeros.
std::optional<int> DayNumberOf(const std::string& text) {
    const auto number = ParseGLDInt(text);
    // Writing the number back and comparing refuses text that reads as a number but is spelled
    // differently: "07" would come back as "7".
    if (!number || std::to_string(*number) != text) return std::nullopt;
    return number;
}

class ShippedTables : public testing::Test {
protected:
    // The root must be set before the manager loads the tables. What the load reported moves to
    // loadErrors and the log is cleared, so the log checks at the end of the tests see lookup
    // errors only.
    void SetUp() override {
        engine::Resources::SetRoot(ENCORE_CONTENT_DIR);
        GLDManager::GetInstance().InitGLD();
        loadErrors = log.Texts(LogLevel::Error);
        log.Clear();
    }
    void TearDown() override { engine::Resources::SetRoot("."); }

    // Parses the shipped text afresh, past the tables' own lookups, so a test can look at rows
    // that a lookup would only report or skip. A missing asset gives no rows, which both tests of
    // well-formed rows refuse at once.
    [[nodiscard]] static GLDTable Rows(std::string_view path) {
        const auto asset = engine::Resources::Load<engine::TextAsset>(path);
        return asset ? GameGLDBase::Parse(asset->text) : GLDTable{};
    }

    // Built with the fixture, before SetUp runs, so it is already capturing when the tables load.
    engine::LogCapture log;
    std::vector<std::string> loadErrors;
    DayGLD& days = DayGLD::GetInstance();
    ItemUnlockGLD& items = ItemUnlockGLD::GetInstance();
};

TEST_F(ShippedTables, LoadWithoutAnError) {
    // A missing file fails here under its own path, before the load errors are compared.
    ASSERT_NE(engine::Resources::Load<engine::TextAsset>("GLD/Day"), nullptr);
    ASSERT_NE(engine::Resources::Load<engine::TextAsset>("GLD/ItemsUnlock"), nullptr);
    EXPECT_EQ(loadErrors, std::vector<std::string>{});
}

TEST_F(ShippedTables, DayBlocksAreWellFormed) {
    const GLDTable rows = Rows("GLD/Day");
    ASSERT_FALSE(rows.empty());
    // Every row is passed by a name scan, so none may be empty.
    for (size_t r = 0; r < rows.size(); ++r) EXPECT_FALSE(rows[r].empty()) << "row " << r;

    // A heading, or text such as "5+", does not pass as a day number, so such a row does not start
    // a block.
    std::vector<std::pair<int, size_t>> starts;  // day, first row
    for (size_t r = 0; r < rows.size(); ++r)
        if (!rows[r].empty())
            if (const auto day = DayNumberOf(rows[r][0])) starts.emplace_back(*day, r);
    ASSERT_GE(static_cast<int>(starts.size()), kDesignedDays);
    for (size_t i = 0; i < starts.size(); ++i) {
        const auto [day, first] = starts[i];
        // The first block must be day 1, so a gap, a repeat or a wrong order shows at the first
        // day out of place.
        EXPECT_EQ(day, static_cast<int>(i) + 1) << "days run 1, 2, 3, ... from the top";
        // This stops the test, because fields 1 to 3 are read next and a shorter row would be read
        // past its end.
        ASSERT_GE(rows[first].size(), 4u) << "day " << day;
        const auto levels = ParseGLDInt(rows[first][1]);
        ASSERT_TRUE(levels) << "day " << day;
        EXPECT_GE(*levels, 3) << "day " << day;
        EXPECT_LE(*levels, 5) << "day " << day;
        // The block is exactly its levels: the next row starts the next day or the table ends.
        const size_t next = i + 1 < starts.size() ? starts[i + 1].second : rows.size();
        // A day that starts at row 1 with 4 levels needs the next start at row 5. A spare row in
        // between would make the difference 5.
        EXPECT_EQ(next - first, static_cast<size_t>(*levels)) << "day " << day;
        // The second bound is needed because a wrong level count above does not stop the test, and
        // the last block could then run past the table.
        for (size_t r = first; r < first + static_cast<size_t>(*levels) && r < rows.size(); ++r) {
            ASSERT_GE(rows[r].size(), 4u) << "row " << r;
            const auto customer = ParseGLDInt(rows[r][2]);
            const auto cash = ParseGLDInt(rows[r][3]);
            ASSERT_TRUE(customer && cash) << "row " << r;
            EXPECT_GE(*customer, 1) << "row " << r;
            EXPECT_LE(*customer, 4) << "row " << r;
            EXPECT_GT(*cash, 0) << "row " << r;
        }
    }
}

TEST_F(ShippedTables, DesignedDaysReadThroughTheTable) {
    // A day's smallest reward must beat the largest of the day before: if one day pays 10 to 30,
    // the next must pay at least 31 for each level. Starting from 0 makes the rewards of day 1
    // positive.
    int previousBest = 0;
    for (int day = 1; day <= kDesignedDays; ++day) {
        const int levels = days.GetDayLevel(day);
        // This stops the test, since with no levels smallest would stay at INT32_MAX and pass the
        // pay check unnoticed.
        ASSERT_GE(levels, 3) << "day " << day;
        ASSERT_LE(levels, 5) << "day " << day;
        int smallest = INT32_MAX, largest = 0;
        for (int level = 1; level <= levels; ++level) {
            const int customer = days.GetDayCustomerNum(day, level);
            EXPECT_GE(customer, 1) << day << "-" << level;
            EXPECT_LE(customer, 4) << day << "-" << level;
            const int cash = days.GetDayCashReward(day, level);
            smallest = std::min(smallest, cash);
            largest = std::max(largest, cash);
        }
        EXPECT_GT(smallest, previousBest) << "day " << day << " pays more than the day before";
        previousBest = largest;
        // The slider gains 1/levels per level in single precision and must be full after the day's last level.
        float slider = 0.0f;
        // The sum is built one addition at a time because each one rounds; multiplying 1/levels by
        // levels could round differently and hide a slider that stops just short of full.
        for (int level = 0; level < levels; ++level) slider += 1.0f / static_cast<float>(levels);
        EXPECT_GE(slider, 1.0f) << "day " << day;
    }
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST_F(ShippedTables, ItemRowsAreWellFormed) {
    const GLDTable rows = Rows("GLD/ItemsUnlock");
    ASSERT_FALSE(rows.empty());
    // The slider search reads field 2 of every row it passes.
    for (size_t r = 0; r < rows.size(); ++r) EXPECT_GE(rows[r].size(), 3u) << "row " << r;
    const std::set<std::string> headings{"Poses", "Suit", "Shoes"};
    std::map<std::string, int> headingRows;
    std::map<std::string, int> sliderDays;
    for (size_t r = 0; r < rows.size(); ++r) {
        // Short rows have failed above already; they are skipped because fields 0 and 2 are read
        // below.
        if (rows[r].size() < 3) continue;
        if (headings.contains(rows[r][0])) ++headingRows[rows[r][0]];
        // A heading row may carry a column title in field 2, so it is not counted as a slider day.
        if (!rows[r][2].empty() && !headings.contains(rows[r][0])) {
            ++sliderDays[rows[r][2]];
            EXPECT_TRUE(DayNumberOf(rows[r][2])) << "row " << r << " slider day [" << rows[r][2] << "]";
        }
    }
    // Indexing the map adds a heading that was not found with count 0, so a missing heading fails
    // just as a repeated one does.
    for (const auto& heading : headings) EXPECT_EQ(headingRows[heading], 1) << heading;
    // The slider lookup returns one item for a day, so a second item with the same day could not
    // be reached.
    for (const auto& [day, count] : sliderDays) EXPECT_EQ(count, 1) << "slider day " << day;
}

TEST_F(ShippedTables, ItemsAndTheirUnlockDays) {
    const std::vector<int> moves = items.GetDanceListInRank();
    const std::vector<std::string> suits = items.GetSuitListInRank();
    const std::vector<std::string> shoes = items.GetShoesListInRank();
    EXPECT_GE(moves.size(), 12u);
    EXPECT_GE(suits.size(), 8u);
    EXPECT_GE(shoes.size(), 8u);
    // Each item, every unlock day within the designed days, at most three of a kind per day (the unlock panel's
    // layouts stop at three).
    std::map<int, int> movesPerDay, suitsPerDay, shoesPerDay;
    for (const int move : moves) {
        // An unknown move would give day 0 and pass both limits; the empty log checked at the end
        // rules that out.
        const int day = items.GetDanceUnlockDay(std::to_string(move));
        EXPECT_GE(day, 0);
        EXPECT_LE(day, kDesignedDays) << "Pose " << move;
        ++movesPerDay[day];
    }
    for (const auto& name : suits) {
        // A search backwards from position 0 can match only at the start of the name, so 0 means
        // that the prefix is there.
        EXPECT_EQ(name.rfind("suit_", 0), 0u) << name;
        const int day = items.GetSuitUnlockDay(name);
        EXPECT_GE(day, 0);
        EXPECT_LE(day, kDesignedDays) << name;
        ++suitsPerDay[day];
    }
    for (const auto& name : shoes) {
        EXPECT_EQ(name.rfind("shoes_", 0), 0u) << name;
        const int day = items.GetShoesUnlockDay(name);
        EXPECT_GE(day, 0);
        EXPECT_LE(day, kDesignedDays) << name;
        ++shoesPerDay[day];
    }
    for (const auto& [day, count] : movesPerDay) EXPECT_LE(count, 3) << "moves of day " << day;
    for (const auto& [day, count] : suitsPerDay) EXPECT_LE(count, 3) << "outfits of day " << day;
    for (const auto& [day, count] : shoesPerDay) EXPECT_LE(count, 3) << "shoes of day " << day;
    // Different names can give one number, as "Pose 12" and "Pose12" both read as 12. The set
    // would then be smaller than the list.
    EXPECT_EQ(std::set<int>(moves.begin(), moves.end()).size(), moves.size()) << "each move once";

    // Day 0 is also the answer for an item that is not in the table, so these two lines prove
    // something only together with the log check below.
    EXPECT_EQ(items.GetSuitUnlockDay("suit_000_01"), 0);
    EXPECT_EQ(items.GetShoesUnlockDay("shoes_000_01"), 0);
    // The wanted move of day 1 is drawn from these.
    EXPECT_FALSE(items.GetCurUnLockDanceList(1).empty());
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST_F(ShippedTables, MoveItemsAreNamedPoseAndTheirNumber) {
    const GLDTable rows = Rows("GLD/ItemsUnlock");
    const auto moves = items.GetDanceListInRank();
    for (const int move : moves) {
        // The move number is read from "Pose12" as well, but the lookup of its unlock day needs
        // the name with one space, so field 0 must be exactly this text.
        const std::string name = "Pose " + std::to_string(move);
        // The test for an empty row comes first, as it has no field 0 to compare.
        const bool listed =
            std::any_of(rows.begin(), rows.end(), [&](const GLDRow& row) { return !row.empty() && row[0] == name; });
        EXPECT_TRUE(listed) << name;
    }
}

TEST_F(ShippedTables, EveryDayFromTheSecondHasASliderItemThatItUnlocks) {
    for (int day = 2; day <= kDesignedDays; ++day) {
        const std::optional<std::string> item = items.GetIconStringFromDay(day);
        // This stops the test, because the item's name is read through the optional below.
        ASSERT_TRUE(item) << "day " << day;
        // No list means that nothing of this kind unlocks on the day, which counts as not found.
        const auto inList = [&](const std::optional<std::vector<std::string>>& names) {
            return names && std::find(names->begin(), names->end(), *item) != names->end();
        };
        // The item may be a move, a suit or a pair of shoes, so one list that holds it is enough.
        EXPECT_TRUE(inList(items.GetUnlockDanceWithDay(day)) || inList(items.GetUnlockSuitWithDay(day)) ||
                    inList(items.GetUnlockShoesWithDay(day)))
            << *item << " is the slider item of day " << day << " but does not unlock on it";
    }
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

}  // namespace
