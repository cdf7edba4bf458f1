// The encore executable as a player or CI runs it: headless runs, screenshots, and clear failures.
#include "engine/media/Texture.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/support/RunCommand.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    // Stays -1 until a run fills it in, so an unfilled result cannot pass for success.
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// The arguments go into the command line unquoted, so a space splits them in two. Both streams are
// merged because the tests look for error lines and notices in one text.
RunResult RunEncore(const std::string& arguments) {
    const testing_support::CommandResult run =
        testing_support::RunCommand(std::string(ENCORE_EXECUTABLE) + " " + arguments + " 2>&1");
    return RunResult{run.exitCode, run.output};
}

// Gives each test an empty folder of its own, so stored progress, logs and pictures of one test
// cannot reach another.
class EncoreRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart, and the test name keeps
        // tests of one program apart.
        folder = fs::temp_directory_path() / ("encore-app-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again, so a folder left by an earlier run could have the same name;
        // its progress would change the result.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The options a repeatable run needs; tests append their own after them. SetUp does not make
    // the data folder, so the game starts with none, and two runs in one test share it.
    [[nodiscard]] std::string Common() const { return "--headless --seed 7 --data-dir " + (folder / "data").string(); }

    // The PNG decoded, or none.
    static std::shared_ptr<engine::Texture> Decode(const fs::path& png) {
        std::ifstream in(png, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The 1x1 size is only a starting value: the tests read Width and Height after LoadImage
        // to learn the picture's own size.
        auto texture = std::make_shared<engine::Texture>(1, 1);
        // A file that is missing gives no bytes, so it ends as null just like one that is not a
        // PNG.
        if (bytes.empty() || !texture->LoadImage(bytes)) return nullptr;
        return texture;
    }

    fs::path folder;
};

}  // namespace

TEST_F(EncoreRun, HeadlessRunWritesAScreenshotOfTheWindowSize) {
    const fs::path shot = folder / "out.png";
    const RunResult run = RunEncore(Common() + " --frames 5 --screenshot " + shot.string());
    // Checked before the skip below: a headless run that gets no GL context must still end with 0,
    // and only its picture may be lacking.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    if (run.output.find("cannot open the game's window") != std::string::npos)
        GTEST_SKIP() << "no GL context on this machine: " << run.output;
    const auto image = Decode(shot);
    ASSERT_TRUE(image) << "not a PNG: " << shot;
    // No --size was given, so these are the default window's measures.
    EXPECT_EQ(image->Width(), 540);
    EXPECT_EQ(image->Height(), 960);
    EXPECT_TRUE(fs::exists(folder / "data" / "encore.log")) << "the log goes to the data folder";
}

TEST_F(EncoreRun, SizeOptionSetsTheWindowAndAScreenshotSeriesIsNumbered) {
    // The shots folder is not made here, so the run has to create it.
    const fs::path shot = folder / "shots" / "s.png";
    // One second with a shot every 0.5 gives two pictures. The number goes between the name and
    // its extension and starts at 1: s.png becomes s-0001.png and s-0002.png.
    const RunResult run =
        RunEncore(Common() + " --size 300x500 --seconds 1 --screenshot-every 0.5 --screenshot " + shot.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    if (run.output.find("cannot open the game's window") != std::string::npos)
        GTEST_SKIP() << "no GL context on this machine: " << run.output;
    for (const char* name : {"s-0001.png", "s-0002.png"}) {
        const auto image = Decode(folder / "shots" / name);
        ASSERT_TRUE(image) << name << "\n" << run.output;
        EXPECT_EQ(image->Width(), 300);
        EXPECT_EQ(image->Height(), 500);
    }
}

TEST_F(EncoreRun, BadInputIsOneClearLineAndANonZeroExit) {
    struct Case {
        std::string arguments;
        std::string line;
    };
    // Each line is searched for as a part of the output, so a prefix such as a log level may stand
    // before it.
    const Case cases[] = {
        {"--size 0x0 --frames 1", "--size wants WIDTHxHEIGHT in pixels, like 540x960, not '0x0'"},
        {"--safe-area 1,2 --frames 1", "--safe-area wants x,y,width,height in pixels, not '1,2'"},
        {"--lang Klingon --frames 1", "unknown language \"Klingon\""},
        {"--scene NoSuchScene --frames 1", "scenes/NoSuchScene"},
        {"--assets " + (fs::temp_directory_path() / "no-such-assets").string(),
         "cannot find the game's assets; build the project or pass --assets DIR"},
    };
    for (const Case& c : cases) {
        const RunResult run = RunEncore(Common() + " " + c.arguments);
        // EXPECT rather than ASSERT, so one failing case does not hide those after it.
        EXPECT_NE(run.exitCode, 0) << c.arguments;
        EXPECT_NE(run.output.find(c.line), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

namespace {

// --lang is the player's choice: stored, so a later run without it still speaks that language.
TEST_F(EncoreRun, LangStoresThePlayersChoiceForLaterRuns) {
    const RunResult first = RunEncore(Common() + " --frames 2 --lang Russian");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    {
        // The inner block closes this store before the second run opens the same folder.
        const engine::PreferenceStore stored(folder / "data");
        EXPECT_EQ(stored.GetString("MelloLanguageSetting_SAVEKEY"), "Russian");
    }
    const RunResult second = RunEncore(Common() + " --frames 2");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // Opened afresh, because the question is what the second run left on disk: a run without
    // --lang must not put a default over the choice.
    const engine::PreferenceStore stored(folder / "data");
    EXPECT_EQ(stored.GetString("MelloLanguageSetting_SAVEKEY"), "Russian");
}

}  // namespace

TEST_F(EncoreRun, CommandLineValuesAreCheckedBeforeTheGameStarts) {
    struct Case {
        std::string arguments;
        std::string fragment;
        // How many [error] lines the whole output may hold; a case names it only when it differs
        // from 1.
        size_t errorLines = 1;
    };
    const std::string longName(300, 'n');
    // The cases that start with --headless bring their own data folder or seed.
    const std::string own = "--headless --seed 7 ";
    // The numbers sit at the edges of parsing. nan makes every ordered comparison false, so a
    // plain range check can miss it; 1e400 is beyond a double; 18446744073709551616 is 2 to the
    // 64th, one more than a 64-bit unsigned number holds. /dev/null exists but is no folder, and
    // /proc takes no new ones.
    const Case cases[] = {
        {"--seconds nan", "--seconds"},
        {"--seconds inf", "--seconds"},
        {"--seconds -1", "--seconds"},
        {"--seconds 1e400", "--seconds"},
        {"--frames -1", "--frames"},
        {"--frames 1.5", "--frames"},
        {"--headless --seed -1", "--seed wants a whole number"},
        {"--headless --seed 18446744073709551616", "--seed wants a whole number"},
        {"--no-such-option", "no-such-option"},
        {own + "--data-dir /dev/null --frames 1", "--data-dir '/dev/null' cannot be used"},
        {own + "--data-dir /proc/forbidden/data --frames 1", "--data-dir '/proc/forbidden/data' cannot be used"},
        {"--screenshot /proc/shots/x.png --screenshot-every 1 --frames 1", "--screenshot folder"},
        // Shorter than a frame: refused rather than a shot every frame of a long run.
        {"--screenshot x.png --screenshot-every 1e-9 --frames 1", "wants at least one frame"},
        // The refused lookup, then the scene manager's own "no scene" line; no abort.
        {"--scene " + longName + " --frames 1", "longer than the system allows", 2},
        {"--assets /tmp/" + longName, "cannot find the game's assets"},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters, since two of the cases carry a name of 300.
        SCOPED_TRACE(c.arguments.substr(0, 80));
        // Cases that bring their own --headless are passed as they are; putting Common() in front
        // would give --seed or --data-dir twice.
        const RunResult run =
            RunEncore(c.arguments.starts_with("--headless") ? c.arguments : Common() + " " + c.arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.output.find(c.fragment), std::string::npos) << run.output;
        // One error line, short: no bound printed as hundreds of digits, no abort's trace.
        size_t errors = 0;
        // Each search starts one past the last hit, so the same mark is not counted twice, and
        // npos ends the loop.
        for (size_t at = run.output.find("[error]"); at != std::string::npos; at = run.output.find("[error]", at + 1))
            ++errors;
        EXPECT_EQ(errors, c.errorLines) << run.output;
        // The length runs from the first mark to the end of its line. If that line has no end,
        // lineEnd is npos and the difference is huge, so the check fails.
        const size_t lineEnd = run.output.find('\n', run.output.find("[error]"));
        EXPECT_LT(lineEnd - run.output.find("[error]"), 300u) << run.output;
    }
}

// A read-only data folder is played from when it holds progress; an empty one could keep nothing and stops the
// game before it starts.
TEST_F(EncoreRun, AReadOnlyDataFolderIsUsableOnlyWithProgressInIt) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root; run as a normal user to check this";
    const fs::path data = folder / "readonly";
    fs::create_directories(data);
    // Read and execute let the game list and enter the folder, but without write it can create
    // nothing there.
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
    const RunResult empty = RunEncore("--headless --seed 7 --frames 1 --data-dir " + data.string());
    EXPECT_NE(empty.exitCode, 0);
    EXPECT_NE(empty.output.find("read-only and holds no progress"), std::string::npos) << empty.output;

    // Write permission comes back for a moment, so that the store below can put progress into the
    // folder.
    fs::permissions(data, fs::perms::owner_all);
    {
        engine::PreferenceStore store(data);
        store.SetInt("Day", 2);
        // Progress must be on disk before the folder is locked again, or the second run would find
        // it as empty as the first did.
        ASSERT_TRUE(store.Flush());
    }
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
    const RunResult played = RunEncore("--headless --seed 7 --frames 1 --data-dir " + data.string());
    // Unlocked before the checks, whatever they find: TearDown cannot delete files out of a folder
    // that lacks write permission.
    fs::permissions(data, fs::perms::owner_all);
    // The two checks go together: the run is not refused for lack of progress, yet it tells the
    // player that nothing new will be kept.
    EXPECT_EQ(played.output.find("holds no progress"), std::string::npos) << played.output;
    EXPECT_NE(played.output.find("cannot be saved"), std::string::npos) << played.output;
}

TEST_F(EncoreRun, ZeroFramesMeansNoLimitAsTheHelpSays) {
    const RunResult help = RunEncore("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("Stop after N frames (0: no limit)"), std::string::npos) << help.output;
    // With no frame limit something else has to end the run, so --seconds stops it after a tenth
    // of a second.
    const RunResult run = RunEncore(Common() + " --frames 0 --seconds 0.1");
    if (run.exitCode != 0 && run.output.find("window") != std::string::npos)
        GTEST_SKIP() << "no GL context on this machine: " << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// A required screen cut in half: the game stops before it starts, with one line naming the file, as it does for a
// missing scene; the same folder played with another scene is not its business.
TEST_F(EncoreRun, ABrokenRequiredFileStopsTheGameAtStartUp) {
    const fs::path assets = folder / "assets";
    // The test damages a file, so it works on a copy and leaves the built assets whole for the
    // other tests.
    fs::copy(ENCORE_ASSETS_DIR, assets, fs::copy_options::recursive);
    const fs::path hud = assets / "ui" / "HUD.template.json";
    const auto size = fs::file_size(hud);
    // Half of a JSON document leaves its outer bracket open, so it cannot parse: a file of 1000
    // bytes keeps its first 500.
    fs::resize_file(hud, size / 2);
    const RunResult run = RunEncore(Common() + " --frames 30 --assets " + assets.string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("[error] ui/HUD.template.json: not valid JSON"), std::string::npos) << run.output;
    size_t errors = 0;
    // Counts the marks over the whole output, so a second error that follows from the first would
    // fail the test too.
    for (size_t at = run.output.find("[error]"); at != std::string::npos; at = run.output.find("[error]", at + 1))
        ++errors;
    EXPECT_EQ(errors, 1u) << run.output;
}
