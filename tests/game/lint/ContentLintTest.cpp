// The linter on the shipped assets and on copies broken in each way it checks: each break is named with its file
// and row.
#include "game/lint/ContentLint.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Binary mode hands over the bytes unchanged, carriage returns and byte-order marks included. A
// file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole content. The stream is a temporary that closes at the end of the statement,
// so the text is on disk before the linter reads it.
void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Replaces the first `from` in the file by `to`; the case is wrong when the text is not there.
void Edit(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = ReadFile(file);
    const size_t at = text.find(from);
    // A failed assertion leaves only Edit(), not the calling test: the failure is recorded and the
    // case goes on with an unedited file.
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    text.replace(at, from.size(), to);
    WriteFile(file, text);
}

// Writes one "file:row: message" line for each fault, the form the expected strings below are
// written in. Row 0 appears where a fault has no single row, such as a missing file.
std::string Lines(const std::vector<LintFault>& faults) {
    std::string all;
    for (const auto& f : faults) all += f.file + ":" + std::to_string(f.row) + ": " + f.message + "\n";
    return all;
}

TEST(ContentLint, TheShippedAssetsHaveNoFault) {
    const auto faults = LintContent(ENCORE_ASSETS_DIR);
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

// One way to break the assets. The name becomes part of both the folder and the test name, so it
// must be unique and made of letters, digits or underscores.
struct BrokenCopy {
    const char* name;
    std::function<void(const fs::path& root)> breakIt;
    // Each entry is searched for as plain text, so it may be a fragment. Where the row number
    // should not matter, a line is split around it into two entries, which are then looked up
    // independently.
    std::vector<std::string> expected;  // lines that must be among the faults
};

class ContentLintBroken : public ::testing::TestWithParam<BrokenCopy> {};

TEST_P(ContentLintBroken, NamesTheFault) {
    const BrokenCopy& c = GetParam();
    // The process id and the case name keep test processes running side by side out of each
    // other's copies; the removal below clears a leftover from an earlier run.
    const fs::path root = fs::temp_directory_path() / ("encore-lint-" + std::to_string(::getpid()) + "-" + c.name);
    fs::remove_all(root);
    fs::copy(ENCORE_ASSETS_DIR, root, fs::copy_options::recursive);
    // The break is made after the copy and only inside it, so the shipped assets stay intact for
    // the other cases.
    c.breakIt(root);
    // All faults are joined into one text and only the expected ones are looked up, so a break may
    // cause further faults without failing its case.
    const std::string faults = Lines(LintContent(root));
    for (const std::string& line : c.expected)
        EXPECT_NE(faults.find(line), std::string::npos) << line << "\n" << faults;
    fs::remove_all(root);
}

// Each edit is kept small so that the named fault is the one it causes. NotADecimal puts two
// letters O in place of the zeros of 100, and MoreLevelsThanMarkers asks for 7 levels where 6
// markers exist. OversizedSprite grows a file to 17 x 1048576 = 17825792 bytes, past the limit of
// 16 x 1048576 = 16777216.
const BrokenCopy kBroken[] = {
    {"ByteOrderMark",
     [](const fs::path& r) { WriteFile(r / "GLD/Day.csv", "\xEF\xBB\xBF" + ReadFile(r / "GLD/Day.csv")); },
     {"GLD/Day.csv:1: starts with a byte-order mark"}},
    {"NotADecimal",
     [](const fs::path& r) { Edit(r / "GLD/Day.csv", "1,3,1,100", "1,3,1,1OO"); },
     {"GLD/Day.csv:2: field 3 '1OO' is not a decimal integer"}},
    {"MoreLevelsThanMarkers",
     [](const fs::path& r) { Edit(r / "GLD/Day.csv", "1,3,1,100", "1,7,1,100"); },
     {"GLD/Day.csv:2: day 1 has 7 levels but the main screen has 6 level markers"}},
    {"EmptyLineAhead",
     [](const fs::path& r) { Edit(r / "GLD/Day.csv", "1,3,1,100\n", "1,3,1,100\n\n"); },
     {"GLD/Day.csv:3: empty line ahead of a row the game looks up"}},
    {"UnlockRowTooShort",
     [](const fs::path& r) { Edit(r / "GLD/ItemsUnlock.csv", "Pose 2,0,\n", "Pose 2,0\n"); },
     {"GLD/ItemsUnlock.csv:3: needs 3 fields, has 2"}},
    {"NoMoveOnDayOne",
     [](const fs::path& r) {
         // Moving all three starting moves from 0 to 1 causes two faults: nothing is left to
         // unlock before day 1, and day 1 now has more than the 3 poses allowed.
         for (const char* move : {"Pose 1", "Pose 2", "Pose 3"})
             Edit(r / "GLD/ItemsUnlock.csv", std::string(move) + ",0,", std::string(move) + ",1,");
     },
     {"GLD/ItemsUnlock.csv:0: no move unlocks before day 1, so day 1 has no move to want",
      "GLD/ItemsUnlock.csv:5: more than 3 Poses items unlock on day 1"}},
    {"MoveWithoutIcon",
     [](const fs::path& r) { fs::remove(r / "Top3.png"); },
     {"GLD/ItemsUnlock.csv:4: move 3 has no sprite 'Top3'"}},
    {"ItemWithoutModel",
     [](const fs::path& r) { fs::remove(r / "suit_000_02.glb"); },
     {"item 'suit_000_02' has no model"}},
    {"MoveWithoutClip",
     [](const fs::path& r) { Edit(r / "anim/Teacher.controller.json", "\"Teacher7\",", ""); },
     {"anim/Teacher has no trigger 'Teacher7'"}},
    {"KeyMissingInALanguage",
     [](const fs::path& r) { Edit(r / "Russian.txt", "main_start = ", "main_star = "); },
     {"key 'main_start' is not in Russian"}},
    {"LanguageLineWithoutSeparator",
     [](const fs::path& r) { Edit(r / "German.txt", "button_skip = ", "button_skip "); },
     {"German.txt:12: no ' = ' between key and text"}},
    {"MissingTemplate",
     [](const fs::path& r) { fs::remove(r / "Money.template.json"); },
     {"Money.template.json:0: missing; the game cannot be played without it"}},
    {"MissingDancer",
     [](const fs::path& r) { fs::remove(r / "player3.template.json"); },
     {"GLD/Day.csv:0: customer 3 has no dancer template 'player3'"}},
    {"MissingScreenSprite",
     [](const fs::path& r) { fs::remove(r / "ui/hand_tip.png"); },
     {"ui/MainSceneUI.template.json:", ": no sprite 'ui/hand_tip'"}},
    {"MissingStageSet",
     [](const fs::path& r) { fs::remove(r / "models/Scene02.glb"); },
     {"scenes/Game.scene.json:", ": no template or model 'models/Scene02'"}},
    {"MissingController",
     [](const fs::path& r) { fs::remove(r / "anim/Teacher.controller.json"); },
     {": no animation controller 'anim/Teacher'",
      "anim/Teacher.controller.json:0: missing; the game loads 'anim/Teacher'"}},
    {"DeepTemplate",  // deep enough to overflow a recursive walk
     [](const fs::path& r) {
         // The 60,000 opening brackets are matched by as many closing ones, so the text is still
         // well-formed JSON and its depth is the only thing wrong with it.
         WriteFile(r / "ui/Deep.template.json", R"({"objects": [{"name": "D", "rect": )" + std::string(60'000, '[') +
                                                    std::string(60'000, ']') + "}]}");
     },
     {"ui/Deep.template.json:0: nested deeper than 256 levels"}},
    {"OversizedSprite",
     [](const fs::path& r) { fs::resize_file(r / "ui/panel.png", std::uintmax_t{17} << 20); },
     {"ui/panel.png:0: 17825792 bytes, more than the 16 MB the game reads of a .png file"}},
    {"MissingMixerGroup",
     [](const fs::path& r) { Edit(r / "AudioMixer.mixer.json", "Master/SFX\"}", "Master/FX\"}"); },
     {"AudioMixer.mixer.json:0: no group or parameter 'SFX'"}},
};

// The case name replaces the running index in the test name, so a failure reads
// NamesTheFault/ByteOrderMark instead of NamesTheFault/0.
INSTANTIATE_TEST_SUITE_P(Each, ContentLintBroken, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

// What the game cannot be played without stops it at start-up with one line; what it can do without does not.
TEST(ContentPlayable, BrokenRequiredFilesStopTheGameWithOneLine) {
    // Keeps the first half of the bytes, which leaves JSON unclosed or ends a table partway
    // through.
    const auto cut = [](const fs::path& file) {
        const std::string text = ReadFile(file);
        WriteFile(file, text.substr(0, text.size() / 2));
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path& root)> breakIt;
        const char* line;  // the start of the one error line; empty when the game can be played
    };
    const Case cases[] = {
        {"HudCut", [&](const fs::path& r) { cut(r / "ui/HUD.template.json"); }, "ui/HUD.template.json: not valid JSON"},
        {"MainScreenMissing", [](const fs::path& r) { fs::remove(r / "ui/MainSceneUI.template.json"); },
         "ui/MainSceneUI.template.json: missing; the game cannot be played without it"},
        {"FontsLinkedOut",
         [](const fs::path& r) {
             // The fonts move to a sibling folder and a link takes their place, so the path still
             // opens a real file, but one that lies outside the assets root.
             fs::rename(r / "fonts", r.parent_path() / (r.filename().string() + "-fonts"));
             fs::create_directory_symlink(r.parent_path() / (r.filename().string() + "-fonts"), r / "fonts");
         },
         "fonts/DejaVuSans.ttf: not a file inside the assets folder"},
        {"UnlockTableCut", [&](const fs::path& r) { cut(r / "GLD/ItemsUnlock.csv"); }, "GLD/ItemsUnlock.csv: row "},
        {"DayTableGarbage", [](const fs::path& r) { WriteFile(r / "GLD/Day.csv", "\x01\x02garbage\nx,y\n"); },
         "GLD/Day.csv: row 2: needs 4 fields"},
        {"DayTableHeaderOnly", [](const fs::path& r) { WriteFile(r / "GLD/Day.csv", "\x7f\x45LF binary\n"); },
         "GLD/Day.csv: no day rows"},
        {"SpriteMissing", [](const fs::path& r) { fs::remove(r / "ui/hand_tip.png"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root =
            fs::temp_directory_path() / ("encore-playable-" + std::to_string(::getpid()) + "-" + c.name);
        fs::remove_all(root);
        fs::copy(ENCORE_ASSETS_DIR, root, fs::copy_options::recursive);
        c.breakIt(root);
        // Created inside the loop and after the break, so the count of errors below belongs to
        // this case alone.
        engine::LogCapture log;
        const bool playable = ContentIsPlayable(root);
        const auto errors = log.Texts(engine::LogLevel::Error);
        if (std::string_view(c.line).empty()) {
            EXPECT_TRUE(playable);
            EXPECT_TRUE(errors.empty());
        } else {
            EXPECT_FALSE(playable);
            // Stops here on any other count, because the next line reads errors[0] and an empty
            // list has no such element.
            ASSERT_EQ(errors.size(), 1u);
            // Only the start is compared, so a case can leave out details: the cut unlock table
            // expects "row " without saying which row the cut falls in.
            EXPECT_TRUE(errors[0].starts_with(c.line)) << errors[0];
        }
        fs::remove_all(root);
        // Removing the copy deletes the link but not the folder it points to, so the moved fonts
        // are removed separately. For the other cases this path does not exist and the call does
        // nothing.
        fs::remove_all(root.parent_path() / (root.filename().string() + "-fonts"));
    }
}

}  // namespace
