#pragma once
// Replays: a run's input written down as it happens, and read back to play the very same run again.
//
// A replay is a text file, one line per thing (docs/replay-format.md): a header that says what the run started
// from (seed, screen, safe area, language, content, the store), then, frame by frame, every input event the
// input system took, window size changes, checks (what the run showed and kept, compared by a replay), frame
// marks, and the quit. Pointer positions are in design units: screen pixels scaled so that the screen is
// kDesignWidth wide (the canvas's reference width), origin at the bottom left, so a file reads the same whatever
// phone made it. Every line is flushed as it is written: a run that crashes or is killed keeps its replay.
//
// Nothing here knows the game or the platform: the app (or the browser's shell) fills the header, feeds the
// writer through an InputRecorder, and plays a file back through a ReplayInputBackend.
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr int kReplayFormatVersion = 1;
// Design units across the screen's width.
inline constexpr double kDesignWidth = 750.0;

struct ReplayHeader {
    int version = kReplayFormatVersion;
    std::uint64_t seed = 0;
    std::string scene;
    int width = 0;  // the screen in pixels when the run started
    int height = 0;
    std::optional<std::array<float, 4>> safeArea;  // x, y, width, height in pixels; none: the whole screen
    std::string language;                          // the device's language
    struct File {
        std::string path;  // under the assets root
        std::string hash;  // 16 hex digits
        friend bool operator==(const File&, const File&) = default;
    };
    std::vector<File> files;  // the content the run played, in path order
    std::string content;      // one hash over all of them
    struct StoreValue {
        std::string key;
        std::string kind;   // "int", "float" or "string"
        std::string value;  // ints and floats as decimal text, strings as they are
        friend bool operator==(const StoreValue&, const StoreValue&) = default;
    };
    std::vector<StoreValue> store;  // the preference store when the run started
};

// One line after the header.
struct ReplayEntry {
    enum class Kind { Input, Size, Check, Frame, Quit };
    int frame = 0;
    Kind kind = Kind::Frame;
    InputEvent event;        // Input; a pointer's position is in `design`
    glm::dvec2 design{0.0};  // a pointer's position in design units
    int width = 0;           // Size, pixels
    int height = 0;
    std::string text;  // Check
};

struct ReplayFile {
    ReplayHeader header;
    std::vector<ReplayEntry> entries;  // in frame order
    // The last frame the run is known to have played; with a quit, the frame on which it quit (never stepped).
    int lastFrame = 0;
    bool quit = false;
    // Where reading stopped before the end of the file (0: it read to the end), and why.
    int stoppedAtLine = 0;
    std::string stoppedBecause;
};

// Reads a replay file. A header that cannot be used (not a replay, another format version, a damaged line
// before the first frame) gives none and one line in `error`. A damaged or cut line after the header ends the
// reading there: what came before is kept and stoppedAtLine says where.
[[nodiscard]] std::optional<ReplayFile> ReadReplay(const std::filesystem::path& file, std::string& error);
[[nodiscard]] std::optional<ReplayFile> ParseReplay(std::string_view text, std::string& error);

// Writes a replay as the run goes.
class ReplayWriter {
public:
    // Frames between two frame marks while nothing else is written: how much of a killed run can be lost.
    static constexpr int kFrameMarkEvery = 10;

    // Creates the file and writes the header; false with one error line when it cannot be written.
    bool Open(const std::filesystem::path& file, const ReplayHeader& header);
    [[nodiscard]] bool IsOpen() const { return m_out.is_open() && !m_failed; }
    [[nodiscard]] const std::filesystem::path& Path() const { return m_file; }

    // An event as the input system took it, its position in pixels of a screen `screenWidth` wide.
    void Input(int frame, const InputEvent& event, int screenWidth);
    void Size(int frame, int width, int height);
    void Check(int frame, std::string_view text);
    // Called every frame: writes a frame mark when nothing was written for kFrameMarkEvery frames (or `always`,
    // when the frame is the last and not yet written).
    void Frame(int frame, bool always = false);
    void Quit(int frame);
    void Close();

private:
    void Line(int frame, std::string_view text);

    std::filesystem::path m_file;
    std::ofstream m_out;
    bool m_failed = false;
    int m_lastFrame = 0;
};

// Pixels to design units and back, for a screen `screenWidth` pixels wide. Exact both ways: a float pixel
// position turned into design units and back is the same float.
[[nodiscard]] glm::dvec2 ToDesign(glm::vec2 pixels, int screenWidth);
[[nodiscard]] glm::vec2 FromDesign(glm::dvec2 design, int screenWidth);

// Hooks an input system: every event it takes goes to the writer, in design units, with the frame it was taken
// on (Time::frameCount). The browser's shell and the desktop app record the same way.
class InputRecorder {
public:
    InputRecorder(InputSystem& input, ReplayWriter& writer, int screenWidth);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // The screen's width changed (a resized window): positions are scaled by the new one from now on.
    void SetScreenWidth(int width) { m_width = width; }

private:
    InputSystem& m_input;
    ReplayWriter& m_writer;
    int m_width;
};

// Plays the input of a replay: on each frame, the events recorded for it (Time::frameCount), in their order.
class ReplayInputBackend : public InputBackend {
public:
    ReplayInputBackend(const ReplayFile& replay, int screenWidth);
    void SetScreenWidth(int width) { m_width = width; }
    void Poll(std::vector<InputEvent>& events) override;

private:
    std::vector<ReplayEntry> m_events;
    size_t m_next = 0;
    int m_width;
};

}  // namespace engine
