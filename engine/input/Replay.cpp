/*
 * Writes a run's input as lines of text and parses such text back into events stamped with their
 * frame. On the way out, InputRecorder's observer passes taken events to ReplayWriter, which turns
 * positions into design units and sends what follows the header through Line. On the way in,
 * ReadReplay loads the file, ParseReplay walks it from magic line to header to body, and
 * ReplayInputBackend keeps the input entries and hands them out by Time::frameCount. Open has to
 * succeed before anything is recorded, since lines sent to a closed or failed writer are dropped.
 * The words the writer formats and those the two line parsers expect must change together.
 */
#include "engine/input/Replay.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

namespace engine {

namespace {

constexpr std::string_view kMagic = "encore-replay";
// Past this a file is no replay this game wrote (an hour of play is a few hundred kilobytes).
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;
// Compared after the newline and a trailing carriage return are taken off, so a line of exactly
// 65536 bytes still passes.
constexpr size_t kMaxLineBytes = 64u << 10;
// Fits an int with room to spare, so ParseIntIn can narrow to it and the difference of two frames
// cannot overflow.
constexpr int kMaxFrame = 1'000'000'000;
constexpr int kMaxPointerId = 63;
// Design units: far past any screen is damage, not a position.
constexpr double kMaxCoordinate = 1e6;

// Key names as the file writes them, in KeyCode order.
const std::array<std::string, static_cast<size_t>(KeyCode::Count)>& KeyNames() {
    // Built once, on first use. The index is the KeyCode value, so the blocks below must follow
    // the enum: ten fixed names put "A" at 10, "Alpha0" at 36 and "F1" at 46, and "F12" ends the
    // table at 57. A key code added to the enum needs its name at the same place here.
    static const auto names = [] {
        std::array<std::string, static_cast<size_t>(KeyCode::Count)> n;
        const char* fixed[] = {"None", "Escape",    "Return",     "Space",   "Backspace",
                               "Tab",  "LeftArrow", "RightArrow", "UpArrow", "DownArrow"};
        size_t i = 0;
        for (const char* name : fixed) n[i++] = name;
        for (char c = 'A'; c <= 'Z'; ++c) n[i++] = std::string(1, c);
        // The left side has to be a std::string: a bare literal plus a char would move a pointer
        // instead of joining text.
        for (char c = '0'; c <= '9'; ++c) n[i++] = std::string("Alpha") + c;
        for (int f = 1; f <= 12; ++f) n[i++] = "F" + std::to_string(f);
        return n;
    }();
    return names;
}

// Starts at 1, so "None" is refused as a key; ReplayWriter::Input does not write it either.
std::optional<KeyCode> KeyFromName(std::string_view name) {
    const auto& names = KeyNames();
    for (size_t i = 1; i < names.size(); ++i)
        if (names[i] == name) return static_cast<KeyCode>(i);
    return std::nullopt;
}

std::string Quote(std::string_view text) {
    // Compact JSON escapes line breaks and quotes, so any text stays on one line and ParseQuoted
    // can find its end. Bytes that are not valid UTF-8 become the replacement character; the
    // default handler would throw.
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Shortest text that reads back as the same number, whatever the locale.
std::string Number(double value) {
    // A float is widened before it gets here: 0.1f is written as 0.10000000149011612, which
    // narrows back to the same float.
    return fmt::format("{}", value);
}

// Splits off the next space-separated word.
std::string_view NextWord(std::string_view& rest) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    // The word is a view into the caller's line. An empty word means that nothing is left, which
    // is how the parsers notice a missing field. From "12 down" it takes "12" and leaves " down";
    // the space is skipped by the next call.
    const size_t end = rest.find(' ');
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return word;
}

// The whole word has to be the number: "12x", "+5" and a value beyond long long all give none.
std::optional<long long> ParseInt(std::string_view word) {
    long long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// The range is checked on the long long, before the cast, so a huge number is refused rather than
// wrapped. The bounds passed in must themselves fit an int.
std::optional<int> ParseIntIn(std::string_view word, long long min, long long max) {
    const auto value = ParseInt(word);
    if (!value || *value < min || *value > max) return std::nullopt;
    return static_cast<int>(*value);
}

// The classic locale keeps the decimal point a point, whatever the program's global locale is.
std::optional<double> ParseReal(std::string_view word) {
    if (word.empty() || word.size() > 64) return std::nullopt;
    std::istringstream in{std::string(word)};
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    // Reading a number that fills the word runs into the end of the stream, so a missing eof means
    // leftovers, as in "1.5x". An overflow such as 1e999 sets fail.
    if (in.fail() || !in.eof() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A JSON string at the start of `rest` (after spaces), taken off it.
std::optional<std::string> ParseQuoted(std::string_view& rest) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.empty() || rest.front() != '"') return std::nullopt;
    // Finds the closing quote before the JSON parser is called. A backslash skips the character
    // after it, so the inner quote of "a\"b" does not end the string. A backslash at the very end
    // carries `end` past the text, which the check below catches along with a missing quote.
    size_t end = 1;
    while (end < rest.size() && rest[end] != '"') end += rest[end] == '\\' ? 2 : 1;
    if (end >= rest.size()) return std::nullopt;
    // With exceptions off, bad JSON gives a discarded value, which is not a string and so ends as
    // none.
    const auto value = nlohmann::json::parse(rest.substr(0, end + 1), nullptr, false);
    if (!value.is_string()) return std::nullopt;
    rest.remove_prefix(end + 1);
    return value.get<std::string>();
}

// Sixteen lower-case hex digits; upper case is refused, so equal hashes are equal as text.
bool IsHash(std::string_view word) {
    return word.size() == 16 && word.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Reads one header line into `header`; false when it is not one.
bool ParseHeaderLine(std::string_view line, ReplayHeader& header, std::string& why) {
    // Each branch takes its words off `rest`, so the last check can refuse leftovers. A repeated
    // seed, scene or screen line replaces the earlier value, while file and store lines add up.
    // `return why = ..., false` sets the reason and returns false through the comma operator. A
    // failure may leave `header` partly filled; ParseReplay then throws it away.
    std::string_view rest = line;
    const std::string_view word = NextWord(rest);
    if (word == "seed") {
        const std::string_view text = NextWord(rest);
        // Parsed directly as unsigned, because ParseInt's long long cannot hold the upper half of
        // the seed's range.
        std::uint64_t seed = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) return why = "a bad seed", false;
        header.seed = seed;
    } else if (word == "scene") {
        const auto scene = ParseQuoted(rest);
        if (!scene) return why = "a bad scene", false;
        header.scene = *scene;
    } else if (word == "screen") {
        const auto w = ParseIntIn(NextWord(rest), 1, 100'000);
        const auto h = ParseIntIn(NextWord(rest), 1, 100'000);
        if (!w || !h) return why = "a bad screen size", false;
        header.width = *w;
        header.height = *h;
    } else if (word == "safe-area") {
        // Looks ahead on a copy: when the word is not "none" it is the first of the four numbers
        // and must still be in `rest`.
        std::string_view probe = rest;
        if (NextWord(probe) == "none") {
            header.safeArea.reset();
            rest = probe;
        } else {
            std::array<float, 4> area{};
            for (float& v : area) {
                const auto value = ParseReal(NextWord(rest));
                if (!value || std::abs(*value) > kMaxCoordinate) return why = "a bad safe area", false;
                v = static_cast<float>(*value);
            }
            header.safeArea = area;
        }
    } else if (word == "language") {
        header.language = std::string(NextWord(rest));
        if (header.language.empty()) return why = "no language", false;
    } else if (word == "file") {
        auto path = ParseQuoted(rest);
        const std::string_view hash = NextWord(rest);
        if (!path || !IsHash(hash)) return why = "a bad file line", false;
        header.files.push_back({std::move(*path), std::string(hash)});
    } else if (word == "content") {
        const std::string_view hash = NextWord(rest);
        if (!IsHash(hash)) return why = "a bad content hash", false;
        header.content = std::string(hash);
    } else if (word == "store") {
        auto key = ParseQuoted(rest);
        const std::string_view kind = NextWord(rest);
        if (!key) return why = "a bad store line", false;
        ReplayHeader::StoreValue value{std::move(*key), std::string(kind), {}};
        if (kind == "int") {
            const std::string_view text = NextWord(rest);
            if (!ParseIntIn(text, INT32_MIN, INT32_MAX)) return why = "a bad store value", false;
            // The number is only checked here; its text is kept as written, so no conversion can
            // alter it.
            value.value = std::string(text);
        } else if (kind == "float") {
            const std::string_view text = NextWord(rest);
            if (!ParseReal(text)) return why = "a bad store value", false;
            value.value = std::string(text);
        } else if (kind == "string") {
            auto text = ParseQuoted(rest);
            if (!text) return why = "a bad store value", false;
            value.value = std::move(*text);
        } else {
            return why = "a bad store kind", false;
        }
        header.store.push_back(std::move(value));
    } else {
        return why = "an unknown header line", false;
    }
    // Refuses "screen 750 1334 2", and also text stuck to a closing quote, as in scene "a"b.
    if (!NextWord(rest).empty()) return why = "more than the line should hold", false;
    return true;
}

// None is no error here: ParseEntryLine goes on to try its other words.
std::optional<InputEvent::Type> PointerType(std::string_view word) {
    using Type = InputEvent::Type;
    if (word == "down") return Type::PointerDown;
    if (word == "move") return Type::PointerMove;
    if (word == "up") return Type::PointerUp;
    if (word == "cancel") return Type::PointerCancel;
    return std::nullopt;
}

// Reads one line after the header; false when it is damaged.
bool ParseEntryLine(std::string_view line, ReplayEntry& entry, std::string& why) {
    std::string_view rest = line;
    // Frame 0 is the scene's loading, before the first frame is stepped.
    const auto frame = ParseIntIn(NextWord(rest), 0, kMaxFrame);
    if (!frame) return why = "no frame number", false;
    entry.frame = *frame;
    const std::string_view word = NextWord(rest);
    using Type = InputEvent::Type;
    if (const auto type = PointerType(word)) {
        // All three words are read before the test, in separate statements, since each call moves
        // `rest` on. A missing word is empty and fails its parse.
        const auto id = ParseIntIn(NextWord(rest), Input::kMousePointerId, kMaxPointerId);
        const auto x = ParseReal(NextWord(rest));
        const auto y = ParseReal(NextWord(rest));
        if (!id || !x || !y || std::abs(*x) > kMaxCoordinate || std::abs(*y) > kMaxCoordinate)
            return why = "a bad pointer event", false;
        entry.kind = ReplayEntry::Kind::Input;
        entry.event = InputEvent{.type = *type, .pointerId = *id};
        // The event's own position stays unset: it depends on the width of the screen that plays
        // the replay, so ReplayInputBackend::Poll fills it in.
        entry.design = {*x, *y};
    } else if (word == "button-down" || word == "button-up") {
        const auto button = ParseIntIn(NextWord(rest), 1, 2);
        if (!button) return why = "a bad mouse button", false;
        entry.kind = ReplayEntry::Kind::Input;
        entry.event = InputEvent{.type = word == "button-down" ? Type::ButtonDown : Type::ButtonUp, .button = *button};
    } else if (word == "key-down" || word == "key-up") {
        const auto key = KeyFromName(NextWord(rest));
        if (!key) return why = "an unknown key", false;
        entry.kind = ReplayEntry::Kind::Input;
        entry.event = InputEvent{.type = word == "key-down" ? Type::KeyDown : Type::KeyUp, .key = *key};
    } else if (word == "size") {
        const auto w = ParseIntIn(NextWord(rest), 1, 100'000);
        const auto h = ParseIntIn(NextWord(rest), 1, 100'000);
        if (!w || !h) return why = "a bad screen size", false;
        entry.kind = ReplayEntry::Kind::Size;
        entry.width = *w;
        entry.height = *h;
    } else if (word == "check") {
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        if (rest.empty()) return why = "an empty check", false;
        entry.kind = ReplayEntry::Kind::Check;
        entry.text = std::string(rest);
        // A check owns the rest of its line, inner spaces included, so it must return before the
        // test for leftover words.
        return true;
    } else if (word == "frame") {
        // Carries nothing but its frame number, which moves ReplayFile::lastFrame on through
        // stretches without input.
        entry.kind = ReplayEntry::Kind::Frame;
    } else if (word == "quit") {
        entry.kind = ReplayEntry::Kind::Quit;
    } else {
        return why = "an unknown line", false;
    }
    if (!NextWord(rest).empty()) return why = "more than the line should hold", false;
    return true;
}

}  // namespace

// Both axes are scaled by the width, which keeps the proportions: on a screen 1500 wide, (300,
// 900) becomes (150, 450). The arithmetic is in doubles for the sake of the round trip, and a
// width below 1 counts as 1 so that nothing divides by zero.
glm::dvec2 ToDesign(glm::vec2 pixels, int screenWidth) {
    const double width = std::max(1, screenWidth);
    return glm::dvec2(pixels) * kDesignWidth / width;
}

// Rounds to float only at the very end. The width may differ from the recorded one: design x 150
// is pixel 300 at a width of 1500 and pixel 600 at 3000.
glm::vec2 FromDesign(glm::dvec2 design, int screenWidth) {
    const double width = std::max(1, screenWidth);
    return glm::vec2(design * width / kDesignWidth);
}

std::optional<ReplayFile> ReadReplay(const std::filesystem::path& file, std::string& error) {
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(file, code);
    if (code) {
        error = fmt::format("replay {}: cannot be read: {}", file.string(), code.message());
        return std::nullopt;
    }
    if (size > kMaxFileBytes) {
        error = fmt::format("replay {}: {} bytes is far more than a replay holds; not played", file.string(), size);
        return std::nullopt;
    }
    // Binary mode keeps the bytes as they are, so the count read matches the file size on
    // platforms that translate line ends.
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    // A file that shrank since its size was taken fails here, because read reports a short count
    // as failure. An empty file passes and gets its message from ParseReplay.
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        error = fmt::format("replay {}: cannot be read", file.string());
        return std::nullopt;
    }
    auto replay = ParseReplay(text, error);
    if (!replay) error = fmt::format("replay {}: {}", file.string(), error);
    return replay;
}

// Takes lines off the front of `text`. Until the first entry line, trouble returns none with
// `error` set; after it, trouble calls stop and leaves the loop, and the entries so far are
// returned. A caller has to look at stoppedAtLine to tell a full read from a partial one.
std::optional<ReplayFile> ParseReplay(std::string_view text, std::string& error) {
    ReplayFile replay;
    ReplayHeader& header = replay.header;
    int lineNumber = 0;
    bool inBody = false;
    // Zero is a valid seed, so the value cannot show whether the line was there. Width, content
    // and language need no flag, because their defaults cannot come from a valid line.
    bool seenSeed = false;
    auto stop = [&](std::string why) {
        replay.stoppedAtLine = lineNumber;
        replay.stoppedBecause = std::move(why);
    };
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            // A run killed mid-write leaves its last line without its end.
            if (!inBody) {
                error = fmt::format("the header is cut short at line {}", lineNumber);
                return std::nullopt;
            }
            // Dropped even if it would parse: "12 key-down F1" may be the beginning of "F12".
            stop("it is cut short");
            break;
        }
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxLineBytes) {
            if (!inBody) {
                error = fmt::format("line {} is far too long for a replay", lineNumber);
                return std::nullopt;
            }
            stop("it is far too long");
            break;
        }
        if (lineNumber == 1) {
            std::string_view rest = line;
            if (NextWord(rest) != kMagic) {
                error = "not a replay (its first line should be \"encore-replay VERSION\")";
                return std::nullopt;
            }
            const auto version = ParseIntIn(NextWord(rest), 1, 1'000'000);
            if (!version || !NextWord(rest).empty()) {
                error = "line 1 is damaged (it should be \"encore-replay VERSION\")";
                return std::nullopt;
            }
            // Checked before any other line is read, so a file of another version gets this
            // message and not one about a damaged line.
            if (*version != kReplayFormatVersion) {
                error = fmt::format("format version {}, and this build plays version {}; record it again", *version,
                                    kReplayFormatVersion);
                return std::nullopt;
            }
            header.version = *version;
            continue;
        }
        if (line.empty()) continue;
        std::string why;
        // A leading digit is what ends the header, so no header word may start with one. From then
        // on every line goes to ParseEntryLine, and a header word found there stops the reading.
        if (!inBody && !(line.front() >= '0' && line.front() <= '9')) {
            if (!ParseHeaderLine(line, header, why)) {
                error = fmt::format("line {} of the header is damaged ({})", lineNumber, why);
                return std::nullopt;
            }
            seenSeed = seenSeed || line.starts_with("seed ");
            continue;
        }
        if (!inBody) {
            if (!seenSeed || header.width == 0 || header.content.empty() || header.language.empty()) {
                error = fmt::format("the header is incomplete (seed, screen, language and content are needed)");
                return std::nullopt;
            }
            inBody = true;
        }
        // Tested before parsing, so whatever follows the quit stops the reading, even a
        // well-formed line. Blank lines were already skipped.
        if (replay.quit) {
            stop("it comes after the quit");
            break;
        }
        ReplayEntry entry;
        if (!ParseEntryLine(line, entry, why)) {
            stop(why);
            break;
        }
        // Equal frames are normal, as one frame can hold several events. ReplayInputBackend::Poll
        // walks the entries once, front to back, and relies on this order.
        if (entry.frame < replay.lastFrame) {
            stop("its frame goes back in time");
            break;
        }
        replay.lastFrame = entry.frame;
        replay.quit = entry.kind == ReplayEntry::Kind::Quit;
        replay.entries.push_back(std::move(entry));
    }
    // Also covers a file that holds nothing but its magic line.
    if (!inBody && lineNumber <= 1) {
        error = "the file is empty";
        return std::nullopt;
    }
    // The same test as at the first entry line, for a file that has none. A complete header alone
    // is a valid replay without entries, such as a run that ended before its first line was
    // written.
    if (!inBody && (!seenSeed || header.width == 0 || header.content.empty() || header.language.empty())) {
        error = "the header is incomplete (seed, screen, language and content are needed)";
        return std::nullopt;
    }
    return replay;
}

bool ReplayWriter::Open(const std::filesystem::path& file, const ReplayHeader& header) {
    m_file = file;
    // The state of an earlier file is cleared first: a leftover failure would keep IsOpen false,
    // and a leftover frame number would delay the first frame marks.
    m_failed = false;
    m_lastFrame = 0;
    std::error_code error;
    // An error here is not reported on its own; a directory that is still missing makes the open
    // below fail, and that is logged.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    m_out.open(file, std::ios::binary | std::ios::trunc);
    if (!m_out) {
        Log::Error("replay {}: cannot be written", file.string());
        m_failed = true;
        return false;
    }
    // The magic line has to come first. The parser takes the other header lines in whatever order
    // they come, as long as all stand before the first entry.
    std::string text = fmt::format("{} {}\nseed {}\nscene {}\nscreen {} {}\n", kMagic, header.version,
                                   header.seed, Quote(header.scene), header.width, header.height);
    if (header.safeArea) {
        const auto& a = *header.safeArea;
        text += fmt::format("safe-area {} {} {} {}\n", Number(a[0]), Number(a[1]), Number(a[2]), Number(a[3]));
    } else {
        text += "safe-area none\n";
    }
    // Written without quotes, so the language must be a single non-empty word for ParseHeaderLine
    // to accept it.
    text += fmt::format("language {}\n", header.language);
    for (const auto& f : header.files) text += fmt::format("file {} {}\n", Quote(f.path), f.hash);
    text += fmt::format("content {}\n", header.content);
    // Strings alone are quoted; ints and floats stay bare words, since the parser picks how to
    // read the value from the kind.
    for (const auto& s : header.store)
        text += fmt::format("store {} {} {}\n", Quote(s.key), s.kind, s.kind == "string" ? Quote(s.value) : s.value);
    m_out << text << std::flush;
    if (!m_out) {
        Log::Error("replay {}: cannot be written", file.string());
        m_failed = true;
    }
    return IsOpen();
}

// Every line of the body passes through here, so every one of them moves m_lastFrame and thereby
// puts off the next frame mark.
void ReplayWriter::Line(int frame, std::string_view text) {
    if (!IsOpen()) return;
    m_out << frame << ' ' << text << '\n' << std::flush;
    m_lastFrame = frame;
    if (!m_out) {
        m_failed = true;  // one line, not one per event
        Log::Error("replay {}: cannot be written any more; it ends at frame {}", m_file.string(), frame);
    }
}

void ReplayWriter::Input(int frame, const InputEvent& e, int screenWidth) {
    using Type = InputEvent::Type;
    const auto pointer = [&](const char* what) {
        const glm::dvec2 at = ToDesign(e.position, screenWidth);
        Line(frame, fmt::format("{} {} {} {}", what, e.pointerId, Number(at.x), Number(at.y)));
    };
    switch (e.type) {
        case Type::PointerDown:
            return pointer("down");
        case Type::PointerMove:
            return pointer("move");
        case Type::PointerUp:
            return pointer("up");
        case Type::PointerCancel:
            return pointer("cancel");
        case Type::ButtonDown:
        case Type::ButtonUp:
            // Button 0 is the mouse pointer's press; buttons past the middle one do nothing.
            if (e.button < 1 || e.button > 2) return;
            return Line(frame,
                        fmt::format("{} {}", e.type == Type::ButtonDown ? "button-down" : "button-up", e.button));
        case Type::KeyDown:
        case Type::KeyUp: {
            const auto i = static_cast<size_t>(e.key);
            // Guards the table index below, and leaves out keys that KeyFromName could not read
            // back.
            if (e.key == KeyCode::None || i >= KeyNames().size()) return;
            return Line(frame, fmt::format("{} {}", e.type == Type::KeyDown ? "key-down" : "key-up", KeyNames()[i]));
        }
    }
}

void ReplayWriter::Size(int frame, int width, int height) {
    Line(frame, fmt::format("size {} {}", width, height));
}

void ReplayWriter::Check(int frame, std::string_view text) {
    // A line break would split the check in two, and its second half would be read as an entry of
    // its own and could end the reading. "a\nb" is written as "check a b".
    std::string line(text);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    Line(frame, "check " + line);
}

void ReplayWriter::Frame(int frame, bool always) {
    // With the last line at frame 40, the next mark comes at 50. With `always`, a call at 43
    // writes one at once, and a call at 40 writes nothing because that frame is already in the
    // file.
    if (frame - m_lastFrame >= kFrameMarkEvery || (always && frame > m_lastFrame)) Line(frame, "frame");
}

// Has to be the last line written: ParseReplay stops at whatever follows it.
void ReplayWriter::Quit(int frame) {
    Line(frame, "quit");
}

void ReplayWriter::Close() {
    if (m_out.is_open()) m_out.close();
}

InputRecorder::InputRecorder(InputSystem& input, ReplayWriter& writer, int screenWidth)
    : m_input(input), m_writer(writer), m_width(screenWidth) {
    // The frame and the width are read when an event is taken, not when the hook is set, so
    // SetScreenWidth applies from the next event. The lambda holds `this`, and the recorder holds
    // references, so the input system and the writer must both outlive it.
    m_input.SetTakenObserver([this](const InputEvent& event) { m_writer.Input(Time::frameCount, event, m_width); });
}

InputRecorder::~InputRecorder() {
    // Without this the input system would go on calling a lambda whose recorder is gone.
    m_input.SetTakenObserver({});
}

// Copies the entries it plays, so `replay` need not outlive the backend. Size, check, frame and
// quit entries are left out and have to be handled by whoever runs the replay.
ReplayInputBackend::ReplayInputBackend(const ReplayFile& replay, int screenWidth) : m_width(screenWidth) {
    for (const ReplayEntry& entry : replay.entries)
        if (entry.kind == ReplayEntry::Kind::Input) m_events.push_back(entry);
}

// m_next only moves forward, so a second call on the same frame adds nothing. If the frame count
// jumps from 5 to 8, the events of 6 and 7 are dropped rather than delivered late.
void ReplayInputBackend::Poll(std::vector<InputEvent>& events) {
    const int frame = Time::frameCount;
    while (m_next < m_events.size() && m_events[m_next].frame < frame) ++m_next;  // never reached: skipped
    for (; m_next < m_events.size() && m_events[m_next].frame == frame; ++m_next) {
        const ReplayEntry& entry = m_events[m_next];
        InputEvent event = entry.event;
        // Scaled at the moment of delivery, so a width set between frames counts for the events
        // that follow.
        event.position = FromDesign(entry.design, m_width);
        events.push_back(event);
    }
}

}  // namespace engine
