#include "TableRoot.h"
#include "engine/core/Log.h"
#include "game/tables/GameGLDBase.h"
#include "game/tables/Util.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::LogLevel;
using Lines = std::vector<std::string>;

// A table loaded the way the game loads one, under the name "TestGLD".
class GLDLookup : public testing::Test {
protected:
    void Load(std::string_view text) {
        root.Write("GLD/Test", text);
        table.InitGLD("GLD/Test");
        log.Clear();
    }
    [[nodiscard]] Lines Errors() const { return log.Texts(LogLevel::Error); }

    // Members are built from top to bottom and destroyed in reverse, so the resource root is in
    // place before the table loads and is removed last.
    TableRoot root;
    GameGLDBase table{"TestGLD"};
    engine::LogCapture log;
};

TEST_F(GLDLookup, StartIndexByNameIsTheFirstExactMatchInFieldZero) {
    // Row 2 starts with a space, so its field 0 is not equal to "2" and the answer is row 3. Case
    // counts too: "day" is row 1 and "Day" is row 0.
    Load("Day,x\nday,1\n 2,a\n2,b\n2,c\n");
    EXPECT_EQ(table.GetStartIndexByName("2"), 3);
    EXPECT_EQ(table.GetStartIndexByName("day"), 1);
    EXPECT_EQ(table.GetStartIndexByName("Day"), 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GLDLookup, StartIndexByNameMissesLogEveryTimeAndAnswerMinusOne) {
    Load("a\nb\n");
    EXPECT_EQ(table.GetStartIndexByName("x"), -1);
    EXPECT_EQ(table.GetStartIndexByName("x"), -1);
    // An empty name is searched for like any other; neither row has an empty field 0, so it
    // misses.
    EXPECT_EQ(table.GetStartIndexByName(""), -1);
    EXPECT_EQ(Errors(), (Lines{"GLD错误 : 在[TestGLD]中查找[x]失败", "GLD错误 : 在[TestGLD]中查找[x]失败",
                               "GLD错误 : 在[TestGLD]中查找[]失败"}));
}

TEST_F(GLDLookup, StartIndexByNameRemembersHitsAndScansNoMore) {
    // The empty line is reported each time a scan passes it, which shows when a lookup scans.
    Load("a\n\nname\nname\n");
    EXPECT_EQ(table.GetStartIndexByName("name"), 2);
    EXPECT_EQ(Errors(), Lines{"GLD/Test.csv: row 1: has no field 0"});
    log.Clear();
    EXPECT_EQ(table.GetStartIndexByName("name"), 2);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GLDLookup, StartIndexByNameAndRowScansTheGivenFieldWithoutCache) {
    Load("a,b,1\nc\nd,e,2\nf,g,2\n");
    EXPECT_EQ(table.GetStartIndexByNameAndRow("2", 2), 2);
    EXPECT_EQ(table.GetStartIndexByNameAndRow("2", 2), 2);
    EXPECT_EQ(table.GetStartIndexByNameAndRow("e", 1), 2);
    EXPECT_EQ(Errors(), (Lines{"GLD/Test.csv: row 1: has no field 2", "GLD/Test.csv: row 1: has no field 2",
                               "GLD/Test.csv: row 1: has no field 1"}));
    log.Clear();
    EXPECT_EQ(table.GetStartIndexByNameAndRow("a", 2), -1);
    EXPECT_EQ(log.Count("GLD错误 : 在[TestGLD]中查找[a]失败"), 1);
}

TEST_F(GLDLookup, EndIndexFollowsTheBlockRule) {
    Load(
        "Head\n"  // 0
        "a\n"     // 1
        "b\n"     // 2
        ",x\n"    // 3: empty field 0 ends the block above
        "Next\n"  // 4
        "c\n"     // 5
        "5+\n"    // 6: a plus sign ends its block here, row included
        "d\n"     // 7
        "e\n");   // 8: end of the table
    // A start on the empty row 3, or on row 9 past the last row 8, gives 0 and logs nothing. Row 6
    // carries the plus sign itself, so a block started there is that one row.
    const std::vector<std::pair<int, int>> startAndEnd{{0, 2}, {1, 2}, {4, 6}, {6, 6}, {7, 8}, {3, 0}, {9, 0}};
    for (const auto& [start, end] : startAndEnd) EXPECT_EQ(table.GetEndIndex(start, 0), end) << "from row " << start;
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GLDLookup, EndIndexStopsAtARowTooShortForTheColumn) {
    Load("a,1\nb,2\n\nc,3\n");
    EXPECT_EQ(table.GetEndIndex(0, 1), 1);
    EXPECT_EQ(Errors(), Lines{"GLD/Test.csv: row 2: has no field 1"});
    log.Clear();
    EXPECT_EQ(table.GetEndIndex(-1, 0), 0);
    EXPECT_EQ(Errors(), Lines{"GLD/Test.csv: has no row -1"});
}

TEST_F(GLDLookup, MaxIndexIsTheLastRowWithinTheLimit) {
    Load("r0,0\nr1,5\nr2,10+\nr3,20\nr4,30+\n");
    struct Case {
        int start, end, limit, expected;
    };
    // Column 1 reads 0, 5, 10, 20, 30. Within 12 the last row that fits is row 2. When no row
    // fits, the answer is the start row: limit 4 from row 2 gives 2. The end row is part of the
    // range, so 0..2 within 100 gives 2.
    const std::vector<Case> cases{
        {0, 4, 12, 2}, {0, 4, 100, 4}, {0, 4, -1, 0}, {0, 4, 0, 0}, {1, 3, 25, 3}, {2, 4, 4, 2}, {0, 2, 100, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.GetMaxIndexBetweenStartAndEnd(c.start, c.end, 1, c.limit), c.expected)
            << c.start << ".." << c.end << " within " << c.limit;
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GLDLookup, MaxIndexSkipsRowsItCannotRead) {
    Load("r0,0\nr1,many\nr2\nr3,3\n");
    EXPECT_EQ(table.GetMaxIndexBetweenStartAndEnd(0, 5, 1, 10), 3);
    EXPECT_EQ(Errors(), (Lines{"GLD/Test.csv: has no row 4", "GLD/Test.csv: row 1: field 1 is not a number: [many]",
                               "GLD/Test.csv: row 2: has no field 1"}));
}

TEST(GLDThreshold, ParseToMinInt2ReadsNumbersWithPlusSigns) {
    // Plus signs are dropped wherever they stand and outer white space is ignored, so "1+0" is 10.
    // What is left must be a whole number: a minus must touch its digits, and 2147483648, one
    // above the largest int, gives nothing and does not wrap.
    const std::vector<std::pair<std::string, std::optional<int>>> cases{
        {"5+", 5},
        {"7", 7},
        {"+5", 5},
        {" 12 ", 12},
        {"-3", -3},
        {"30 +", 30},
        {"1+0", 10},
        {"\t8\r\n", 8},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"- 3", std::nullopt},
        {"3x", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Util::ParseToMinInt2(text), expected) << "[" << text << "]";
}

TEST(GLDPairs, ParseStringToDicKeepsTextOrderAndSkipsEmptyPieces) {
    engine::LogCapture log;
    const GameGLDBase table("TestGLD");
    const GLDOrderedDic dic = table.ParseStringToDic("b,2;;a,1; c , 3 ;");
    // Values are trimmed before they are read, but keys are not, so " c " keeps its spaces and
    // would not be found as "c".
    const std::vector<GLDOrderedDic::Entry> expected{{"b", 2}, {"a", 1}, {" c ", 3}};
    EXPECT_EQ(dic.Entries(), expected);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST(GLDPairs, ParseStringToDicReportsBadPairsAndKeepsTheFirstOfARepeat) {
    engine::LogCapture log;
    const GameGLDBase table("TestGLD");
    const GLDOrderedDic dic = table.ParseStringToDic("lonely;b,x;c,4;c,5");
    EXPECT_EQ(dic.Entries(), (std::vector<GLDOrderedDic::Entry>{{"c", 4}}));
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (Lines{"TestGLD: pair [lonely] has no value", "TestGLD: pair [b,x] value is not a number: [x]",
                     "TestGLD: key [c] is given twice; the first is kept"}));
}

}  // namespace
