// Content files nested far deeper than ours: refused with one line, and error lines quote what they refuse flat.
#include "engine/resources/JsonFile.h"

#include "TestComponents.h"
#include "engine/resources/SceneManager.h"
#include "engine/resources/Template.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using namespace engine;

namespace {

// Built as flat text, so making it needs no recursion whatever the depth: Nested(2, "1") is
// "[[1]]". The depth must not be negative, as the cast to size_t would turn it into a huge count.
std::string Nested(int depth, std::string_view leaf = "") {
    return std::string(static_cast<size_t>(depth), '[') + std::string(leaf) +
           std::string(static_cast<size_t>(depth), ']');
}

struct DeepFiles : ::testing::Test {
    fixture::TempDir dir{"encore-deep-json"};
    Engine engine;

    DeepFiles() {
        restest::RegisterTestComponents();
        Resources::SetRoot(dir.Path());
        std::filesystem::create_directories(dir.Path() / "scenes");
    }
    // The root is shared by the whole test program, so it goes back to "." here; this body runs
    // before engine and dir are destroyed.
    ~DeepFiles() override { Resources::SetRoot("."); }

    void Write(const std::string& path, const std::string& text) const {
        // The temporary stream is closed at the end of the statement, so the text is written out
        // before a loader opens the file.
        std::ofstream(dir.Path() / path, std::ios::binary) << text;
    }
    // The label is spliced in as raw JSON, so a string must bring its own quotes and a nested
    // array can stand in its place.
    static std::string SceneWithLabel(const std::string& label) {
        return R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"label": )" + label + "}}]}]}";
    }
};

}  // namespace

// Deep enough to overflow the stack of any recursive walk: the loaders refuse the file before reading it.
TEST_F(DeepFiles, FarTooDeepIsRefusedWithOneLine) {
    constexpr int kDepth = 100'000;
    Write("scenes/Deep.scene.json", SceneWithLabel(Nested(kDepth)));
    std::string deepObject;
    for (int i = 0; i < kDepth; ++i) deepObject += R"({"a": )";
    deepObject += "1" + std::string(kDepth, '}');
    Write("Deep.template.json", R"({"objects": [{"name": "A", "rect": )" + deepObject + "}]}");
    {
        LogCapture log;
        EXPECT_FALSE(engine.GetSubsystem<SceneManager>().LoadScene("scenes/Deep"));
        EXPECT_EQ(log.Texts(LogLevel::Error),
                  std::vector<std::string>{"scenes/Deep.scene.json: nested deeper than 256 levels; refused"});
    }
    {
        LogCapture log;
        EXPECT_EQ(Template::LoadFromFile(dir.Path() / "Deep.template.json"), nullptr);
        EXPECT_EQ(log.Texts(LogLevel::Error),
                  std::vector<std::string>{"Deep.template.json: nested deeper than 256 levels; refused"});
    }
}

// Just under the limit, a wrong value is read and refused; the line quotes one level of it.
TEST_F(DeepFiles, RefusedValueIsQuotedFlat) {
    // Six containers surround the label, so 200 arrays make 206 levels, under the limit of 256,
    // and the file gets as far as the field's type check.
    Write("scenes/Nested.scene.json", SceneWithLabel(Nested(200, "1")));
    LogCapture log;
    (void)engine.GetSubsystem<SceneManager>().LoadScene("scenes/Nested");
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "scenes/Nested.scene.json: /objects/0/components/0/fields/label: expected a string, got [[...]]");
}

TEST(JsonExcerpt, OneLevelAndShort) {
    // In the last case the full flat text would be 89 characters; the bracket and seven numbers
    // with their commas take 78, then "...]" ends it.
    const std::pair<const char*, const char*> cases[] = {
        {"42", "42"},
        {R"("text")", R"("text")"},
        {"null", "null"},
        {"[]", "[]"},
        {"[1, 2, [3], {}]", "[1,2,[...],{}]"},
        {R"({"a": 1, "b": {"c": [2]}})", R"({"a":1,"b":{...}})"},
        {"[1111111111, 2222222222, 3333333333, 4444444444, 5555555555, 6666666666, 7777777777, 8888888888]",
         "[1111111111,2222222222,3333333333,4444444444,5555555555,6666666666,7777777777,...]"},
    };
    for (const auto& [text, excerpt] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(JsonExcerpt(nlohmann::json::parse(text)), excerpt);
    }
    // A cut string loses its closing quote: one quote, 76 letters and three dots make 80
    // characters.
    EXPECT_EQ(JsonExcerpt(nlohmann::json(std::string(500, 'x'))), "\"" + std::string(76, 'x') + "...");
}

TEST(JsonNestingDepth, CountsContainersOutsideStrings) {
    EXPECT_EQ(JsonNestingDepth("1"), 0);
    EXPECT_EQ(JsonNestingDepth(R"({"a": [1, {"b": 2}]})"), 3);
    // The outer array and the empty object count, which makes 2; brackets inside the strings do
    // not, even after an escaped quote.
    EXPECT_EQ(JsonNestingDepth(R"(["[[[[", "\"[[[", {}])"), 2);
    EXPECT_EQ(JsonNestingDepth(Nested(10'000), 300), 301);  // stops once past the limit
}
