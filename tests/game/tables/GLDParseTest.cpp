#include "TableRoot.h"
#include "engine/core/Log.h"
#include "game/tables/GameGLDBase.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct ParseCase {
    const char* name;
    // A view and not a copy: the cases pass string literals, which outlive the tests. A view made
    // from a plain literal ends at its first NUL, so the NUL case needs the sv suffix.
    std::string_view text;
    GLDTable rows;
};

// GoogleTest finds this function by the argument's type and prints the case name in place of the
// bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class GLDParse : public testing::TestWithParam<ParseCase> {};

TEST_P(GLDParse, SplitsTextIntoRowsOfFields) {
    EXPECT_EQ(GameGLDBase::Parse(GetParam().text), GetParam().rows);
}

using namespace std::string_view_literals;

// A line end inside quotes is stored as CR LF whichever form the text used, and an unclosed quote
// gets one at the end of the text as well. In "ab"cd",e the quote after b is followed by c, so it
// is dropped and the quoted value goes on; the quote after d meets a comma and closes it, which
// gives abcd.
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

// The rules read literally: split into lines first, then walk each line through the five states.
GLDTable ParseLiterally(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // CR LF is one line end, so its LF is skipped here. LF followed by CR does not match
            // and stays two.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    // Only leftover text makes a last line, so a final line end starts no row. "a\n\n\n" gives
    // three lines: "a" and two empty ones.
    if (!line.empty()) lines.push_back(line);

    // The state lives on from line to line, which lets a quoted value span several. LineStart and
    // ValueStart differ only when the line ends: the first gives a row with no fields, the second
    // a last empty field, as after "a,".
    enum { LineStart, ValueStart, Plain, Quoted, Quote } state = LineStart;
    GLDTable table;
    GLDRow row;
    std::string value;
    const auto endValue = [&] {
        row.push_back(value);
        value.clear();
    };
    const auto endRow = [&] {
        table.push_back(row);
        row.clear();
    };
    for (const std::string& l : lines) {
        for (const char c : l) {
            switch (state) {
                // A quote opens a quoted value only as the value's first character; in Plain it is
                // kept as text.
                case LineStart:
                case ValueStart:
                    if (c == ',')
                        endValue(), state = ValueStart;
                    else if (c == '"')
                        state = Quoted;
                    else
                        value += c, state = Plain;
                    break;
                case Plain:
                    if (c == ',')
                        endValue(), state = ValueStart;
                    else
                        value += c;
                    break;
                case Quoted:
                    if (c == '"')
                        state = Quote;
                    else
                        value += c;
                    break;
                // The quote before this character is not stored yet. A comma shows that it closed
                // the value. Any other character is kept and the quoted text goes on, so a doubled
                // quote leaves one quote behind.
                case Quote:
                    if (c == ',')
                        endValue(), state = ValueStart;
                    else
                        value += c, state = Quoted;
                    break;
            }
        }
        // Still at LineStart means that the line was empty. In Quoted the line end belongs to the
        // value, so neither value nor row is closed. In Quote the closing quote was the last
        // character of the line.
        if (state == LineStart)
            endRow();
        else if (state == Quoted)
            value += "\r\n";
        else
            endValue(), endRow(), state = LineStart;
    }
    // Something is left here only after an unclosed quote, whose value holds at least the CR LF
    // added above.
    if (!value.empty()) endValue();
    if (!row.empty()) endRow();
    return table;
}

// The fast parser takes runs of characters at once; random texts made of the characters that matter show that it
// still follows the rules character by character.
TEST(GLDParseRandom, MatchesTheRulesReadLiterally) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    // The quote stands twice among the eight characters, so it is drawn a quarter of the time and
    // quoted values come up often.
    const std::string alphabet = "ab ,\"\"\r\n";
    for (int round = 0; round < 5000; ++round) {
        std::string text(random() % 24, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        // Stops at the first mismatch and prints the text with its line ends escaped, ready to
        // become a named case.
        ASSERT_EQ(GameGLDBase::Parse(text), ParseLiterally(text)) << testing::PrintToString(text);
    }
}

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
              std::vector<std::string>{"GLD/Nowhere: cannot load the table resource; every lookup takes its fallback"});
    EXPECT_TRUE(table.all().empty());
    EXPECT_EQ(table.GetStartIndexByName("1"), -1);
}

TEST_F(GLDLoad, ReloadForgetsRowsFoundInTheOldText) {
    root.Write("GLD/Sample", "a\nb\n");
    GameGLDBase table("SampleGLD");
    table.InitGLD("GLD/Sample");
    ASSERT_EQ(table.GetStartIndexByName("b"), 1);
    // The resource cache is dropped so that the second InitGLD reads the new file.
    engine::Resources::ClearCache();
    root.Write("GLD/Sample", "b\na\n");
    table.InitGLD("GLD/Sample");
    // "b" has moved from row 1 to row 0; a hit remembered from the first load would still answer
    // 1.
    EXPECT_EQ(table.GetStartIndexByName("b"), 0);
}

TEST_F(GLDLoad, RowAndCellPastTheTableLogAndReadEmpty) {
    root.Write("GLD/Sample", "a,b\n");
    GameGLDBase table("SampleGLD");
    table.InitGLD("GLD/Sample");
    EXPECT_TRUE(table.row(3).empty());
    EXPECT_EQ(table.cell(0, 2), "");
    EXPECT_EQ(table.cell(-1, 0), "");
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              (std::vector<std::string>{"GLD/Sample.csv: has no row 3", "GLD/Sample.csv: row 0: has no field 2",
                                        "GLD/Sample.csv: has no row -1"}));
}

}  // namespace
