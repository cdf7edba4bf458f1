// --record and --replay as a player or CI runs them: a recorded run played again ends with the same store, the
// same analytics (less their times), the same phase lines and the same pictures; a changed, damaged, cut or
// foreign replay says so in one line.
#include "engine/prefs/PreferenceStore.h"
#include "tests/support/RunCommand.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The streams are kept apart because they carry different things: phase lines come on stdout,
// while errors, warnings and the replay's verdict come on stderr.
struct Outcome {
    int exitCode = -1;
    std::string out;  // stdout
    std::string err;  // stderr
};

// Reads bytes unchanged, so it serves pictures as well as text. A file that cannot be opened gives
// an empty string, which is why callers check sizes or contents.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Stderr goes through a file in scratch, which must exist before the call. Each call overwrites
// that file, so its text is read into the result at once.
Outcome Encore(const std::string& arguments, const fs::path& scratch) {
    const fs::path err = scratch / "stderr.txt";
    const testing_support::CommandResult result =
        testing_support::RunCommand(std::string(ENCORE_EXECUTABLE) + " " + arguments + " 2>" + err.string());
    Outcome run;
    run.exitCode = result.exitCode;
    run.out = result.output;
    run.err = ReadText(err);
    return run;
}

// Keeps the lines that start with the prefix, in their order and without line ends. An empty
// prefix keeps every line.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix)) lines.push_back(line);
    return lines;
}

// Cuts the time field out of each line and leaves the rest to be compared exactly: a line ending
// in ,"t":12.5} ends in } afterwards. The comma belongs to the match, so no stray one stays
// behind.
std::vector<std::string> AnalyticsLessTimes(const fs::path& folder) {
    std::vector<std::string> lines;
    const std::regex time(",\"t\":[0-9.e+-]+");
    for (const std::string& line : Lines(ReadText(folder / "analytics.jsonl"), ""))
        lines.push_back(std::regex_replace(line, time, ""));
    return lines;
}

// Opens the folder's store afresh, so what is compared is what the finished run left on disk.
std::vector<engine::PreferenceStore::Entry> StoreIn(const fs::path& folder) {
    engine::PreferenceStore store(folder);
    return store.Entries();
}

// One autoplayed stretch recorded once for the suite: the main screen, the routine builder, the dressing and the
// first seconds of the show.
class ReplayedRun : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. s_folder has to be set first, because
    // Replay() reads it while the command is put together. A failed recording is not reported here
    // but in SetUp.
    static void SetUpTestSuite() {
        s_folder = new fs::path(fs::temp_directory_path() / ("encore-replayed-" + std::to_string(::getpid())));
        fs::remove_all(*s_folder);
        fs::create_directories(*s_folder / "recorded");
        s_recorded = new Outcome(Encore("--headless --autoplay --frames 700 --seed 3 --data-dir " +
                                            (*s_folder / "recorded").string() + " --record " + Replay().string(),
                                        *s_folder));
    }
    // The folder goes first, as its path is needed for that; only then are the two objects
    // deleted.
    static void TearDownTestSuite() {
        fs::remove_all(*s_folder);
        delete s_folder;
        delete s_recorded;
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // recording that did not succeed.
        ASSERT_EQ(s_recorded->exitCode, 0) << s_recorded->err;
        // Each test writes into its own subfolder and leaves the shared recording beside it
        // untouched.
        scratch = *s_folder / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(scratch);
    }

    static fs::path Replay() { return *s_folder / "run.replay"; }
    // The recording with `from` replaced by `to` (once), as a new file.
    [[nodiscard]] fs::path Edited(const std::string& from, const std::string& to) const {
        std::string text = ReadText(Replay());
        const size_t at = text.find(from);
        // ASSERT cannot be used in a function that returns a value. EXPECT marks the test as
        // failed, and the check below keeps replace from being called with npos, which would
        // throw.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        const fs::path file = scratch / "edited.replay";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed to a run.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    // Gives neither seed nor frame count, so both have to come from the replay file. The data
    // folder is the same on every call, and one that holds progress is refused; a test that
    // replays more than once must remove it in between.
    [[nodiscard]] Outcome Replayed(const fs::path& replay, const std::string& more = "") const {
        return Encore(
            "--replay " + replay.string() + " --headless --data-dir " + (scratch / "data").string() + " " + more,
            scratch);
    }

    static inline fs::path* s_folder = nullptr;
    static inline Outcome* s_recorded = nullptr;
    fs::path scratch;
};

}  // namespace

TEST_F(ReplayedRun, EndsWithTheRecordedStoreAnalyticsAndPhaseLines) {
    const Outcome replay = Replayed(Replay());
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_NE(replay.err.find("every check matched its recording"), std::string::npos) << replay.err;

    const std::vector<std::string> phases = Lines(s_recorded->out, "phase ");
    // A lower bound on the recording itself; without it two empty lists would compare equal and
    // prove nothing.
    EXPECT_GE(phases.size(), 5u) << s_recorded->out;
    EXPECT_EQ(Lines(replay.out, "phase "), phases);
    EXPECT_EQ(StoreIn(scratch / "data"), StoreIn(*s_folder / "recorded"));
    // Times are left out on both sides; the order and all other content of the lines must agree.
    const std::vector<std::string> analytics = AnalyticsLessTimes(*s_folder / "recorded");
    EXPECT_GE(analytics.size(), 2u);
    EXPECT_EQ(AnalyticsLessTimes(scratch / "data"), analytics);
}

TEST_F(ReplayedRun, TwoReplaysTakeTheSamePicturesAtTheSameFrames) {
    std::vector<std::string> shots[2];
    for (int round = 0; round < 2; ++round) {
        // The first round leaves progress in the folder, and the second would be refused because
        // of it.
        fs::remove_all(scratch / "data");
        const fs::path base = scratch / ("shot" + std::to_string(round) + ".png");
        const Outcome replay = Replayed(Replay(), "--screenshot-at 420,690 --screenshot " + base.string());
        ASSERT_EQ(replay.exitCode, 0) << replay.err;
        for (const char* frame : {"420", "690"}) {
            // The frame number is added before the extension: shot0.png gives shot0-420.png and
            // shot0-690.png.
            const fs::path shot = scratch / ("shot" + std::to_string(round) + "-" + frame + ".png");
            if (!fs::exists(shot)) GTEST_SKIP() << "no GL context: " << replay.err;
            shots[round].push_back(ReadText(shot));
        }
    }
    ASSERT_EQ(shots[0].size(), 2u);
    // Guards the comparison below: if every picture were the same blank frame, two replays would
    // agree without showing anything.
    EXPECT_NE(shots[0][0], shots[0][1]) << "the outfit screen and the show look alike";
    // EXPECT_TRUE with == instead of EXPECT_EQ, which would print the bytes of whole PNG files on
    // a failure.
    EXPECT_TRUE(shots[0] == shots[1]) << "a replay's pictures changed from one replay to the next";
}

TEST_F(ReplayedRun, ARunThatGoesOtherwiseNamesTheFirstFrameThatDiffers) {
    // The routine builder's line says money 0; a recording that says 5 no longer matches the run.
    std::smatch found;
    // The match results point into this string, so it has to be a named object that outlives them.
    const std::string text = ReadText(Replay());
    // Group 1 is the frame number and group 2 whatever stands between the phase name and the
    // money. The line ends at both sides are part of the match, so money 0 cannot match the start
    // of a longer number.
    ASSERT_TRUE(std::regex_search(text, found, std::regex("\n([0-9]+) check phase routine builder ([^\n]*)money 0\n")));
    const std::string frame = found[1];
    // Replaces the whole match, so both line ends are put back. Only the last number changes: a
    // check at frame 300 stays at frame 300 and now expects money 5.
    const Outcome replay =
        Replayed(Edited(found[0].str(), "\n" + frame + " check phase routine builder " + found[2].str() + "money 5\n"));
    EXPECT_EQ(replay.exitCode, 1);
    EXPECT_NE(replay.err.find("differs from its recording at frame " + frame + " "), std::string::npos) << replay.err;
    EXPECT_NE(replay.err.find("money 5"), std::string::npos) << replay.err;
}

TEST_F(ReplayedRun, CutOrDamagedFilesPlayUpToWhereTheyBreakAndSaySoInOneLine) {
    const std::string text = ReadText(Replay());
    // The position just after the frame number of the outfit check, so that line has begun but
    // says nothing yet.
    const size_t middle = text.find(" check phase outfit");
    ASSERT_NE(middle, std::string::npos);
    struct Case {
        const char* name;
        std::string text;
    };
    // Nine more characters end the cut file in " check ph", in the middle of a word. The damaged
    // one gets unreadable bytes after the frame number and then goes on with the rest of the
    // recording, so the run must stop trusting the file there although good lines follow.
    const Case cases[] = {{"cut", text.substr(0, middle + 9)},
                          {"damaged", text.substr(0, middle) + " ch\x01\xff\n" + text.substr(middle)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = scratch / (std::string(c.name) + ".replay");
        std::ofstream(file, std::ios::binary) << c.text;
        fs::remove_all(scratch / "data");
        const Outcome replay = Replayed(file);
        // 3 stands for a damaged file whose readable part matched, apart from 1 for a run that
        // differs and 2 for a replay that is refused.
        EXPECT_EQ(replay.exitCode, 3) << replay.err;
        const std::vector<std::string> warnings = Lines(replay.err, "[warning] replay ");
        ASSERT_EQ(warnings.size(), 1u) << replay.err;
        EXPECT_NE(warnings[0].find("is damaged"), std::string::npos) << warnings[0];
        EXPECT_NE(replay.err.find("every check matched its recording up to its damaged line"), std::string::npos)
            << replay.err;
        EXPECT_EQ(Lines(replay.out, "phase ").size(), 2u) << "the main screen and the routine builder, not the outfit";
    }
}

TEST_F(ReplayedRun, OtherContentAnotherVersionOrAPlayersProgressIsRefusedInOneLine) {
    const std::string text = ReadText(Replay());
    std::smatch day, content;
    ASSERT_TRUE(std::regex_search(text, day, std::regex("file \"GLD/Day.csv\" ([0-9a-f]{16})")));
    ASSERT_TRUE(std::regex_search(text, content, std::regex("content ([0-9a-f]{16})")));
    std::string other = text;
    // Both hashes are changed: the one for the whole content and the one for a single file, which
    // lets the message name Day.csv. The matches point into text, so editing the copy does not
    // disturb them.
    other.replace(other.find(day[1].str()), 16, "0000000000000000");
    other.replace(other.find(content[0].str()), content[0].length(), "content 1111111111111111");
    std::ofstream(scratch / "other.replay", std::ios::binary) << other;
    // Only the first line, which carries the format version, is exchanged; everything after its
    // line end stays as recorded.
    std::ofstream(scratch / "v9.replay", std::ios::binary) << "encore-replay 9\n" << text.substr(text.find('\n') + 1);

    struct Case {
        fs::path file;
        const char* says;
    };
    for (const Case& c : {Case{scratch / "other.replay", "recorded with other content (changed: GLD/Day.csv)"},
                          Case{scratch / "v9.replay", "format version 9, and this build plays version 1"}}) {
        SCOPED_TRACE(c.says);
        const Outcome replay = Replayed(c.file);
        EXPECT_EQ(replay.exitCode, 2);
        const std::vector<std::string> errors = Lines(replay.err, "[error]");
        ASSERT_EQ(errors.size(), 1u) << replay.err;
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
        // Even the first phase line would show up on stdout, so an empty one means the refusal
        // came before any phase.
        EXPECT_TRUE(replay.out.empty()) << "the game did not start";
    }

    // A folder with progress in it is the player's: a replay never plays over it.
    const std::vector<engine::PreferenceStore::Entry> progress = StoreIn(*s_folder / "recorded");
    // Aims the replay at the folder its own recording filled. The entries are taken before and
    // compared after, so a refusal that had already written something would be noticed.
    const Outcome replay = Encore(
        "--replay " + Replay().string() + " --headless --data-dir " + (*s_folder / "recorded").string(), scratch);
    EXPECT_EQ(replay.exitCode, 2);
    EXPECT_NE(replay.err.find("would overwrite the progress"), std::string::npos) << replay.err;
    EXPECT_EQ(StoreIn(*s_folder / "recorded"), progress);
}

// A window steps whole frames as the wall clock asks for them: however the frames fell in time, its recording is
// what the same input makes headless.
TEST(ReplayedWindow, ARunRecordedInRealTimePlaysTheSameHeadless) {
    // This test stands outside the fixture, since it needs a recording made without --headless,
    // and so it makes and removes its own folder.
    const fs::path folder = fs::temp_directory_path() / ("encore-replayed-window-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path replay = folder / "window.replay";
    const Outcome recorded = Encore("--autoplay --frames 240 --seed 4 --data-dir " + (folder / "recorded").string() +
                                        " --record " + replay.string(),
                                    folder);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    // Only the replay gets --headless, and it goes to a separate data folder, so that the two
    // stores can be compared afterwards.
    const Outcome replayed =
        Encore("--replay " + replay.string() + " --headless --data-dir " + (folder / "replayed").string(), folder);
    EXPECT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(Lines(replayed.out, "phase "), Lines(recorded.out, "phase "));
    // Makes sure the 240 frames reached a second phase, so the comparison above covers at least
    // one change of phase.
    EXPECT_GE(Lines(recorded.out, "phase ").size(), 2u) << recorded.out;
    EXPECT_EQ(StoreIn(folder / "replayed"), StoreIn(folder / "recorded"));
    fs::remove_all(folder);
}
