#include "TableRoot.h"
#include "engine/core/Log.h"
#include "game/tables/GameGLDBase.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* name;
    std::string_view text;
    GLDTable rows;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class GLDParse : public testing::TestWithParam<ParseCase> {};

TEST_P(GLDParse, SplitsTextIntoRowsOfFields) {
    EXPECT_EQ(GameGLDBase::Parse(GetParam().text), GetParam().rows);
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Rules, GLDParse,
    testing::Values(ParseCase{"TrailingCommaGivesLastEmptyField", "a,b,", {{"a", "b", ""}}},
                    ParseCase{"LeadingCommaGivesFirstEmptyField", ",a", {{"", "a"}}},
                    ParseCase{"LoneCommaGivesTwoEmptyFields", ",", {{"", ""}}},
                    ParseCase{"FieldsAreNotTrimmed", " a , b ", {{" a ", " b "}}},
                    ParseCase{"QuotedValueKeepsComma", "\"x,y\"", {{"x,y"}}},
                    ParseCase{"QuotedValueAmongPlainOnes", "a,\"b,c\",d", {{"a", "b,c", "d"}}},
                    ParseCase{"DoubledQuoteIsOneQuote", "\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
                    ParseCase{"EmptyQuotedValue", "\"\",x", {{"", "x"}}},
                    ParseCase{"QuoteInPlainValueIsACharacter", "ab\"c,d\"", {{"ab\"c", "d\""}}},
                    ParseCase{"TextAfterClosingQuoteJoinsTheValue", "\"ab\"cd\",e", {{"abcd", "e"}}},
                    ParseCase{"QuotedValueAcrossLfKeepsCrLf", "\"one\ntwo\",x\nnext", {{"one\r\ntwo", "x"}, {"next"}}},
                    ParseCase{"QuotedValueAcrossCrKeepsCrLf", "\"one\rtwo\"", {{"one\r\ntwo"}}},
                    ParseCase{"QuotedValueAcrossCrLfKeepsOneCrLf", "\"one\r\ntwo\"", {{"one\r\ntwo"}}},
                    ParseCase{"QuotedValueAcrossEmptyLine", "\"a\n\nb\"", {{"a\r\n\r\nb"}}},
                    ParseCase{"UnclosedQuoteRunsToTheEnd", "a,\"open", {{"a", "open\r\n"}}},
                    ParseCase{"LineEndsLfCrAndCrLf", "a\rb\r\nc\nd", {{"a"}, {"b"}, {"c"}, {"d"}}},
                    ParseCase{"LfThenCrAreTwoLineEnds", "a\n\rb", {{"a"}, {}, {"b"}}},
                    ParseCase{"EmptyLineIsRowWithNoFields", "a\n\nb", {{"a"}, {}, {"b"}}},
                    ParseCase{"FinalLineEndStartsNoRow", "a,b\r\n", {{"a", "b"}}},
                    ParseCase{"EmptyLinesAtTheEndAreRows", "a\n\n\n", {{"a"}, {}, {}}},
                    ParseCase{"TrailingCommaBeforeLineEnd", "a,\nb", {{"a", ""}, {"b"}}},
                    ParseCase{"RowsOfDifferentWidths", "a\nb,c,d", {{"a"}, {"b", "c", "d"}}},
                    ParseCase{"EmptyText", "", {}}, ParseCase{"OnlyALineEnd", "\n", {{}}},
                    ParseCase{"NulIsAnOrdinaryCharacter", "a\0b,c"sv, {{std::string("a\0b", 3), "c"}}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

class GLDLoad : public testing::Test {
protected:
    TableRoot root;
    engine::LogCapture log;
};

TEST_F(GLDLoad, InitGLDReadsTheTextResource) {
    root.Write("GLD/Sample", "Name,Value\r\n\"quoted, text\",1\r\n");
    GameGLDBase table("SampleGLD");
    table.InitGLD("GLD/Sample");
    const GLDTable expected{{"Name", "Value"}, {"quoted, text", "1"}};
    EXPECT_EQ(table.all(), expected);
    EXPECT_EQ(table.row(1), expected[1]);
    EXPECT_EQ(table.cell(1, 0), "quoted, text");
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
}

TEST_F(GLDLoad, MissingResourceLogsOnceAndLeavesAnEmptyTable) {
    GameGLDBase table("SampleGLD");
    table.InitGLD("GLD/Nowhere");
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              std::vector<std::string>{"GLD error: [SampleGLD] cannot load the table resource [GLD/Nowhere]"});
    EXPECT_TRUE(table.all().empty());
    EXPECT_EQ(table.GetStartIndexByName("1"), -1);
}

TEST_F(GLDLoad, ReloadForgetsRowsFoundInTheOldText) {
    root.Write("GLD/Sample", "a\nb\n");
    GameGLDBase table("SampleGLD");
    table.InitGLD("GLD/Sample");
    ASSERT_EQ(table.GetStartIndexByName("b"), 1);
    engine::Resources::ClearCache();
    root.Write("GLD/Sample", "b\na\n");
    table.InitGLD("GLD/Sample");
    EXPECT_EQ(table.GetStartIndexByName("b"), 0);
}

TEST_F(GLDLoad, RowAndCellPastTheTableLogAndReadEmpty) {
    root.Write("GLD/Sample", "a,b\n");
    GameGLDBase table("SampleGLD");
    table.InitGLD("GLD/Sample");
    EXPECT_TRUE(table.row(3).empty());
    EXPECT_EQ(table.cell(0, 2), "");
    EXPECT_EQ(table.cell(-1, 0), "");
    EXPECT_EQ(
        log.Texts(engine::LogLevel::Error),
        (std::vector<std::string>{"GLD error: [SampleGLD] has no row 3", "GLD error: [SampleGLD] row 0 has no field 2",
                                  "GLD error: [SampleGLD] has no row -1"}));
}

}  // namespace
