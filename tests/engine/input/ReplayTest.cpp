// Replay files: what a recorder writes reads back as the same input, frame for frame and bit for bit, and a
// damaged, cut or foreign file is refused or played up to where it breaks, never crashing.
#include "engine/input/Replay.h"
#include "tests/support/Frames.h"

#include "../../support/TempDir.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputBackend.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

using fixture::kFrame;

// The values are picked to strain the format: the seed is 2^64 - 1, which a signed 64-bit integer
// or a double cannot hold exactly, and names and stored text carry spaces, quotes and a backslash
// that must survive quoting.
ReplayHeader SmallHeader() {
    ReplayHeader header;
    header.seed = 18446744073709551615ull;
    header.scene = "scenes/Game";
    header.width = 1125;
    header.height = 2436;
    header.safeArea = std::array{0.0f, 102.0f, 1125.0f, 2202.0f};
    header.language = "French";
    header.files = {{"GLD/Day.csv", "0123456789abcdef"}, {"a b/with \"quotes\".txt", "fedcba9876543210"}};
    header.content = "00000000deadbeef";
    header.store = {{"Day", "int", "2"}, {"CurUnlockValue", "float", "0.33333334"}, {"Lang", "string", "a \"b\"\\ c"}};
    return header;
}

// Binary mode keeps line ends as they are on disk, and a file that does not open gives an empty
// string.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every pointer sample of each frame, as the UI event system would see it.
using Frames = std::vector<std::vector<PointerSample>>;

// Pointers are read after each step, so element i holds the state after i + 1 steps, and a frame
// with no pointers still adds an empty entry. That keeps two runs comparable by index.
Frames StepAndWatch(Engine& engine, int frames) {
    Frames seen;
    for (int i = 0; i < frames; ++i) {
        engine.Step(kFrame);
        seen.push_back(Input::Pointers());
    }
    return seen;
}

// Sizes are compared before anything is indexed, for the runs and then for each frame. Order
// counts too: the same samples listed in another order within a frame are a difference.
bool Same(const Frames& a, const Frames& b) {
    if (a.size() != b.size()) return false;
    for (size_t f = 0; f < a.size(); ++f) {
        if (a[f].size() != b[f].size()) return false;
        for (size_t i = 0; i < a[f].size(); ++i) {
            const PointerSample &x = a[f][i], &y = b[f][i];
            // Positions and deltas are compared with no tolerance, so a rounding error of one
            // float step in the replayed input fails the run.
            if (x.id != y.id || x.position != y.position || x.delta != y.delta ||
                x.pressedThisFrame != y.pressedThisFrame || x.releasedThisFrame != y.releasedThisFrame ||
                x.held != y.held || x.canceled != y.canceled)
                return false;
        }
    }
    return true;
}

}  // namespace

TEST(ReplayFile, HeaderAndEveryKindOfLineReadBackAsWritten) {
    fixture::TempDir dir("encore-replay");
    const auto file = dir.Path() / "run.replay";
    ReplayWriter writer;
    ASSERT_TRUE(writer.Open(file, SmallHeader()));
    writer.Check(0, "analytics {\"event\":\"setup\"}");
    // At a width of 1125 one pixel is 750 / 1125 design units, so x = 562.5 is stored as 375, the
    // value checked below.
    writer.Input(3, InputEvent{.type = InputEvent::Type::PointerDown, .pointerId = 0, .position = {562.5f, 1000.25f}},
                 1125);
    writer.Input(4, InputEvent{.type = InputEvent::Type::KeyDown, .key = KeyCode::Escape}, 1125);
    writer.Input(4, InputEvent{.type = InputEvent::Type::ButtonUp, .button = 2}, 1125);
    writer.Size(5, 1080, 1920);
    // The last line is at frame 5, so this call is only 4 frames on and the one after it is 10.
    // Frame 9 must therefore be missing from the list of lines read back, and frame 15 present.
    writer.Frame(9);   // too soon after the last line: no mark
    writer.Frame(15);  // ten frames of nothing: a mark
    writer.Quit(16);
    writer.Close();

    std::string error;
    const auto replay = ReadReplay(file, error);
    ASSERT_TRUE(replay) << error;
    const ReplayHeader want = SmallHeader();
    EXPECT_EQ(replay->header.seed, want.seed);
    EXPECT_EQ(replay->header.scene, want.scene);
    EXPECT_EQ(replay->header.width, 1125);
    EXPECT_EQ(replay->header.height, 2436);
    EXPECT_EQ(replay->header.safeArea, want.safeArea);
    EXPECT_EQ(replay->header.language, "French");
    EXPECT_EQ(replay->header.files, want.files);
    EXPECT_EQ(replay->header.content, want.content);
    EXPECT_EQ(replay->header.store, want.store);

    using Kind = ReplayEntry::Kind;
    std::vector<std::pair<int, Kind>> lines;
    // Frame and kind are compared as one ordered list, so an extra mark, a lost line or two
    // swapped lines all show up here.
    for (const ReplayEntry& e : replay->entries) lines.emplace_back(e.frame, e.kind);
    EXPECT_EQ(lines, (std::vector<std::pair<int, Kind>>{{0, Kind::Check},
                                                        {3, Kind::Input},
                                                        {4, Kind::Input},
                                                        {4, Kind::Input},
                                                        {5, Kind::Size},
                                                        {15, Kind::Frame},
                                                        {16, Kind::Quit}}));
    EXPECT_EQ(replay->entries[0].text, "analytics {\"event\":\"setup\"}");
    EXPECT_EQ(replay->entries[1].design, glm::dvec2(375.0, 1000.25 * 750.0 / 1125.0));
    EXPECT_EQ(replay->entries[2].event.key, KeyCode::Escape);
    EXPECT_EQ(replay->entries[3].event.button, 2);
    EXPECT_EQ(replay->entries[4].width, 1080);
    EXPECT_TRUE(replay->quit);
    EXPECT_EQ(replay->lastFrame, 16);
    // Zero means that reading reached the end without meeting a broken line.
    EXPECT_EQ(replay->stoppedAtLine, 0);
}

// Design units come back as the very float pixel they were made from, whatever the screen's width.
TEST(ReplayFile, PixelsThroughDesignUnitsAndTextComeBackExactly) {
    // Thirds, values just under a whole pixel and a negative one are where a rounding slip on the
    // way through text would show.
    const std::vector<float> pixels = {0.0f, 1.0f / 3.0f, 269.99997f, 539.0f, 1124.9999f, 2435.123f, -0.5f};
    for (const int width : {320, 540, 750, 1125, 1242, 4095}) {
        for (const float p : pixels) {
            // The design position is held in doubles, and fmt prints a double with the digits
            // needed to read it back unchanged, so the only narrowing to float is the last step.
            const glm::dvec2 design = ToDesign({p, p * 1.7f}, width);
            std::string error;
            const auto replay = ParseReplay(
                fmt::format("encore-replay 1\nseed 1\nscreen 9 9\nlanguage English\ncontent 0000000000000000\n"
                            "1 move -1 {} {}\n",
                            design.x, design.y),
                error);
            ASSERT_TRUE(replay) << error;
            ASSERT_EQ(replay->entries.size(), 1u);
            // The width given here must be the one given to ToDesign. The header's own 9 by 9
            // screen plays no part in the conversion.
            EXPECT_EQ(FromDesign(replay->entries[0].design, width), glm::vec2(p, p * 1.7f))
                << "pixel " << p << " on a screen " << width << " wide";
        }
    }
}

// The input system's own view of each frame is the same when the recorded file drives it instead of the script,
// including a quick tap that the input system splits over two frames and a second finger.
TEST(ReplayFile, AReplayedRunSeesTheRecordedPointersFrameForFrame) {
    fixture::TempDir dir("encore-replay");
    const auto file = dir.Path() / "run.replay";
    constexpr int kWidth = 1080;
    Frames recorded;
    {
        // Both runs start from a reset clock, so that their frames line up.
        Time::Reset();
        Engine engine;
        auto& input = engine.GetSubsystem<InputSystem>();
        auto& script = input.AddBackend(std::make_unique<ScriptedInputBackend>());
        ReplayWriter writer;
        ASSERT_TRUE(writer.Open(file, SmallHeader()));
        // Declared after the engine and the writer it refers to, the recorder is destroyed before
        // them. The block's end also closes down the first engine and the writer before the file
        // is read.
        InputRecorder recorder(input, writer, kWidth);
        script.Drag({{100.3f, 200.7f}, {400.1f, 1200.9f}}, 0.25f, 0);
        script.WaitFrames(3, 1).Tap({777.7f, 333.3f}, 1);
        script.Press({10.0f, 20.0f}).Release();  // the mouse
        script.KeyPress(KeyCode::Space);
        recorded = StepAndWatch(engine, 40);
        writer.Quit(41);
    }
    std::string error;
    const auto replay = ReadReplay(file, error);
    ASSERT_TRUE(replay) << error;
    Time::Reset();
    Engine engine;
    auto& input = engine.GetSubsystem<InputSystem>();
    // Positions are turned back into pixels with the recording's width of 1080, not the 1125 in
    // the header. Any other width would scale every pointer and break the exact comparison.
    input.AddBackend(std::make_unique<ReplayInputBackend>(*replay, kWidth));
    Frames replayed;
    bool spaceSeen = false;
    // The loop repeats StepAndWatch because a key press has to be looked for after each step. It
    // must run the same 40 frames, since runs of different lengths never compare equal.
    for (int i = 0; i < 40; ++i) {
        engine.Step(kFrame);
        replayed.push_back(Input::Pointers());
        spaceSeen = spaceSeen || Input::GetKeyDown(KeyCode::Space);
    }
    EXPECT_TRUE(Same(recorded, replayed));
    EXPECT_TRUE(spaceSeen);
}

// One damaged text and its outcome: either the whole file is refused with an error, or the entries
// before the broken line are kept.
struct BrokenCase {
    const char* name;
    std::string text;
    int stoppedAtLine;    // 0 with `refused` set: no replay at all
    const char* refused;  // a fragment of the error line
    int entriesKept;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in failures,
// where it would otherwise dump the struct's bytes.
void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.name;
}

// Empty on purpose: it only gives the suite its name and its parameter type.
class DamagedReplay : public ::testing::TestWithParam<BrokenCase> {};

const std::string kHead = "encore-replay 1\nseed 5\nscreen 540 960\nlanguage English\ncontent 0123456789abcdef\n";

TEST_P(DamagedReplay, IsRefusedOrPlayedUpToWhereItBreaks) {
    const BrokenCase& c = GetParam();
    std::string error;
    const auto replay = ParseReplay(c.text, error);
    // A refused text has no replay to look into, so this branch returns before the checks below
    // dereference it.
    if (c.refused) {
        EXPECT_FALSE(replay);
        EXPECT_NE(error.find(c.refused), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
        return;
    }
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->stoppedAtLine, c.stoppedAtLine);
    EXPECT_FALSE(replay->stoppedBecause.empty());
    EXPECT_EQ(static_cast<int>(replay->entries.size()), c.entriesKept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedReplay,
    ::testing::Values(BrokenCase{"Empty", "", 0, "empty", 0},
                      BrokenCase{"NotAReplay", "PNG\x89 garbage\n\x01\x02\n", 0, "not a replay", 0},
                      BrokenCase{"OtherVersion", "encore-replay 2\nseed 5\n", 0, "format version 2", 0},
                      BrokenCase{"DamagedHeader", "encore-replay 1\nseed -3\n1 frame\n", 0, "line 2 of the header", 0},
                      BrokenCase{"IncompleteHeader", "encore-replay 1\nseed 5\n1 frame\n", 0, "incomplete", 0},
                      BrokenCase{"HeaderCutShort", "encore-replay 1\nseed 5\nscreen 54", 0, "cut short", 0},
                      BrokenCase{"LastLineCut", kHead + "1 down -1 10 20\n2 up -1 10", 7, nullptr, 1},
                      BrokenCase{"GarbageLine", kHead + "1 down -1 10 20\n\x7f\x45LF\x02\n2 up -1 10 20\n", 7, nullptr,
                                 1},
                      BrokenCase{"FrameGoesBack", kHead + "5 down -1 10 20\n4 up -1 10 20\n", 7, nullptr, 1},
                      BrokenCase{"LineAfterQuit", kHead + "5 quit\n6 frame\n", 7, nullptr, 1},
                      BrokenCase{"PositionOutOfAnyScreen", kHead + "1 frame\n2 move -1 1e300 5\n", 7, nullptr, 1},
                      BrokenCase{"NotANumber", kHead + "1 move -1 nan 5\n", 6, nullptr, 0},
                      BrokenCase{"PointerIdOutOfRange", kHead + "1 down 4000000000 1 1\n", 6, nullptr, 0},
                      BrokenCase{"UnknownKey", kHead + "1 key-down Hyper\n", 6, nullptr, 0},
                      BrokenCase{"TrailingWords", kHead + "1 up 0 1 2 3\n", 6, nullptr, 0}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST(ReplayFile, AFileThatCannotBeReadIsOneLineNamingIt) {
    std::string error;
    EXPECT_FALSE(ReadReplay("/nonexistent/run.replay", error));
    EXPECT_NE(error.find("/nonexistent/run.replay"), std::string::npos) << error;
}

// A killed run leaves what it wrote, flushed: the file reads up to its last line while the writer still has it.
TEST(ReplayFile, EveryLineIsOnDiskAsSoonAsItIsWritten) {
    fixture::TempDir dir("encore-replay");
    const auto file = dir.Path() / "run.replay";
    ReplayWriter writer;
    ASSERT_TRUE(writer.Open(file, SmallHeader()));
    writer.Input(1, InputEvent{.type = InputEvent::Type::PointerDown, .pointerId = 0, .position = {5.0f, 6.0f}}, 1125);
    // Being 29 frames after the last line, this call does write a mark, and the last frame read
    // back is 30 rather than 1.
    writer.Frame(30);
    std::string error;
    // Neither Quit nor Close has been called, so text still sitting in the writer's buffer would
    // be missing here. A file without a quit line still parses; it just reports no quit.
    const auto replay = ParseReplay(ReadText(file), error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->lastFrame, 30);
    EXPECT_FALSE(replay->quit);
}
