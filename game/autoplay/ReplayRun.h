#pragma once
// Recording a run of the game and playing it back exactly (the file: engine/input/Replay.h).
//
// A recording writes what the run started from (seed, scene, screen, safe area, device language, the content's
// hashes, the store), every input event the input system takes, and checks of what the run showed and kept: each
// screen the game moves to (with day, level and money), each change of the money and of the store, and each
// analytics event. A
// replay puts the same start in place, plays the same events through the same input path and makes the same
// checks; the first check that differs names its frame. Both print one line per screen:
//   phase     12.35s  day 1 level 1  money     0  routine builder
#include "engine/input/InputSystem.h"
#include "engine/input/Replay.h"
#include "engine/sdk/SandboxSdk.h"
#include "game/autoplay/AutoPlay.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The content a replay depends on, under the assets root: the design tables, the templates, the language tables
// and the scenes, each with its hash, in path order.
[[nodiscard]] std::vector<engine::ReplayHeader::File> ContentFiles(const std::filesystem::path& assets);
[[nodiscard]] std::string ContentHash(const std::vector<engine::ReplayHeader::File>& files);
// What differs between the content a replay was recorded with and this one, as "changed: a, b; new: c; gone: d";
// empty when nothing does.
[[nodiscard]] std::string ContentChanges(const std::vector<engine::ReplayHeader::File>& recorded,
                                         const std::vector<engine::ReplayHeader::File>& now);

// The store as it stands, and putting a recorded one in place (everything else in it goes).
[[nodiscard]] std::vector<engine::ReplayHeader::StoreValue> StoreValues();
void RestoreStore(const std::vector<engine::ReplayHeader::StoreValue>& values);

// What a run shows and keeps, frame by frame: the checks of a replay.
class RunWatch {
public:
    using Sink = std::function<void(const std::string& check)>;
    // `print` gets the phase lines (none: not printed).
    RunWatch(Sink sink, std::function<void(const std::string&)> print);

    // After every frame: a check for a new screen, for new money and for every store key that changed.
    void AfterFrame();
    // An analytics line, less its time.
    void Analytics(const std::string& line);

private:
    Sink m_sink;
    std::function<void(const std::string&)> m_print;
    AutoPlay::Phase m_phase = AutoPlay::Phase::None;
    int m_money = 0;
    std::vector<engine::ReplayHeader::StoreValue> m_store;
};

// Where a run starts, as the app knows it.
struct RunStart {
    std::uint64_t seed = 0;
    std::string scene;
    std::optional<std::array<float, 4>> safeArea;
    std::filesystem::path assets;
};

// Records the running game into a replay file.
class RunRecording {
public:
    // Writes the header (the store as it is now: call it before the scene loads) and hooks the input system and
    // the SDK. False after one error line when the file cannot be written.
    bool Start(const std::filesystem::path& file, const RunStart& start, engine::InputSystem& input,
               engine::sdk::SandboxSdk& sdk, std::function<void(const std::string&)> print);
    // After every Engine::Step.
    void AfterFrame();
    // The screen became this size; the frame about to be stepped sees it first.
    void Resized(int width, int height);
    // After Engine::Quit(): what quitting changed, and the quit.
    void Finish();
    // Ends the file without a quit (the run is dropped): its replay ends at the frame stepped last.
    void Stop();
    [[nodiscard]] const std::filesystem::path& Path() const { return m_writer.Path(); }

private:
    engine::ReplayWriter m_writer;
    std::unique_ptr<engine::InputRecorder> m_recorder;
    std::unique_ptr<RunWatch> m_watch;
    engine::sdk::SandboxSdk* m_sdk = nullptr;
    bool m_quitting = false;
    int m_quitFrame = 0;
};

// Plays a replay file back.
class RunReplay {
public:
    // Reads FILE and holds it against this build's content; none after one clear line (another format version,
    // other content, not a replay). A damaged or cut file is played up to where it breaks (one warning line).
    static std::unique_ptr<RunReplay> Load(const std::filesystem::path& file, const std::filesystem::path& assets);

    [[nodiscard]] const engine::ReplayHeader& Header() const { return m_replay.header; }
    // Puts the recorded start in place: screen, safe area, device language and store (the seed is the app's).
    void PrepareStart() const;
    // Plays the recorded input into `input` and watches the run. `until`: stop after that frame (0: the end).
    void Attach(engine::InputSystem& input, engine::sdk::SandboxSdk& sdk, int until,
                std::function<void(const std::string&)> print);

    // True while `frame` (the one about to be stepped) is part of the replay.
    [[nodiscard]] bool Plays(int frame) const;
    // A screen size the recording changed to before `frame`.
    [[nodiscard]] std::optional<std::pair<int, int>> SizeBefore(int frame) const;
    // The screen is now this wide (positions are scaled to it).
    void Resized(int width);
    // After every Engine::Step.
    void AfterFrame();
    // After Engine::Quit(). Says how the replay went in one line: 0 when every check matched, 1 when one
    // differed, 3 when they matched up to a damaged or cut line where the file stopped being read.
    int Finish();

private:
    void Compare(int frame);

    std::filesystem::path m_file;
    engine::ReplayFile m_replay;
    int m_until = 0;
    int m_end = 0;  // the last frame to step
    engine::ReplayInputBackend* m_backend = nullptr;
    std::unique_ptr<RunWatch> m_watch;
    std::vector<std::string> m_seen;  // checks of the frame being compared
    size_t m_nextCheck = 0;           // into m_checks
    std::vector<const engine::ReplayEntry*> m_checks;
    int m_frame = 0;
    bool m_differed = false;
};
