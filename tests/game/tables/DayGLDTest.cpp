#include "TableRoot.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/tables/DayGLD.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using engine::LogLevel;
using Lines = std::vector<std::string>;

// Day 1 has two levels, day 2 starts at row 5 with three, day 3 has one; a note and a blank row sit between.
constexpr std::string_view kDays =
    "Day,Levels,Customer,Cash\n"  // 0
    "1,2,1,100\n"                 // 1
    ",,2,110\n"                   // 2
    "note,,,\n"                   // 3
    ",,,\n"                       // 4
    "2,3,3,200\n"                 // 5
    ",,4,210\n"                   // 6
    ",,2,220\n"                   // 7
    "3,1,4,300\n";                // 8

class DayTable : public testing::Test {
protected:
    // Clearing the log after Init leaves only the messages of the lookups that follow. The table
    // must be written first, because Init is what reads it.
    void Load(std::string_view text) {
        root.Write("GLD/Day", text);
        days.Init();
        log.Clear();
    }
    [[nodiscard]] Lines Errors() const { return log.Texts(LogLevel::Error); }

    TableRoot root;
    // One instance serves all tests, so a table stays loaded until the next Init.
    DayGLD& days = DayGLD::GetInstance();
    engine::LogCapture log;
};

// Level n of a day sits n - 1 rows below the day's first row: day 2 starts at row 5, so its level
// 3 is 5 + 2 = 7.
TEST_F(DayTable, LevelRowsCountFromTheDaysFirstRow) {
    Load(kDays);
    EXPECT_EQ(days.GetDayLevel(2), 3);
    EXPECT_EQ(days.GetDayCustomerNum(2, 1), 3);
    EXPECT_EQ(days.GetDayCashReward(2, 1), 200);
    // Level 3 of day 2 is row 7.
    EXPECT_EQ(days.GetDayCustomerNum(2, 3), 2);
    EXPECT_EQ(days.GetDayCashReward(2, 3), 220);
    EXPECT_EQ(days.GetDayLevel(1), 2);
    EXPECT_EQ(days.GetDayCashReward(1, 2), 110);
    EXPECT_EQ(days.GetDayLevel(3), 1);
    EXPECT_EQ(days.GetDayCustomerNum(3, 1), 4);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DayTable, PastTheLastDesignedDayFourLevelsHundredCashAndAnyStockDancer) {
    Load(kDays);
    engine::Random::Seed(7);
    std::set<int> customers;
    constexpr int kCalls = 200;
    // The levels cycle through 1 to 4, and 200 seeded draws leave ample room for each of the four
    // dancers to turn up.
    for (int i = 0; i < kCalls; ++i) {
        const int customer = days.GetDayCustomerNum(4, 1 + i % 4);
        EXPECT_GE(customer, 1);
        EXPECT_LE(customer, 4);
        customers.insert(customer);
    }
    EXPECT_EQ(customers, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(days.GetDayLevel(4), 4);
    EXPECT_EQ(days.GetDayCashReward(4, 2), 100);
    EXPECT_EQ(days.GetDayLevel(0), 4);
    // Every call looks the day up again and reports the miss again.
    EXPECT_EQ(log.Count("GLD错误 : 在[DayGLD]中查找[4]失败"), kCalls + 2);
    EXPECT_EQ(log.Count("GLD错误 : 在[DayGLD]中查找[0]失败"), 1);
    // Day 4 is missed by the 200 customer calls, one level call and one cash call, and day 0 once,
    // which makes 203.
    EXPECT_EQ(static_cast<int>(Errors().size()), kCalls + 3);
}

TEST_F(DayTable, UnreadableFieldsLogTheRowAndFieldAndFallBack) {
    Load("1,three,x,\n,,2\n");
    engine::Random::Seed(3);
    EXPECT_EQ(days.GetDayLevel(1), 4);
    const int drawn = days.GetDayCustomerNum(1, 1);
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, 4);
    EXPECT_EQ(days.GetDayCashReward(1, 1), 100);
    EXPECT_EQ(days.GetDayCashReward(1, 2), 100);
    EXPECT_EQ(days.GetDayCashReward(1, 3), 100);
    EXPECT_EQ(Errors(), (Lines{"GLD/Day.csv: row 0: field 1 is not a number: [three]",
                               "GLD/Day.csv: row 0: field 2 is not a number: [x]",
                               "GLD/Day.csv: row 0: field 3 is not a number: []", "GLD/Day.csv: row 1: has no field 3",
                               "GLD/Day.csv: has no row 2"}));
}

TEST_F(DayTable, NumbersMayCarrySignAndSpaces) {
    Load("1, 2 ,+3,\t150\n");
    EXPECT_EQ(days.GetDayLevel(1), 2);
    EXPECT_EQ(days.GetDayCustomerNum(1, 1), 3);
    EXPECT_EQ(days.GetDayCashReward(1, 1), 150);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DayTable, MissingTableGoesOnWithTheDefaults) {
    days.Init();
    EXPECT_EQ(log.Count("GLD/Day: cannot load the table resource; every lookup takes its fallback"), 1);
    EXPECT_EQ(days.GetDayLevel(1), 4);
    EXPECT_EQ(days.GetDayCashReward(1, 1), 100);
    EXPECT_EQ(log.Count("GLD错误 : 在[DayGLD]中查找[1]失败"), 2);
}

}  // namespace
