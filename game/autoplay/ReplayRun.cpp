/*
 * Turns a run into a list of text checks and compares two runs by those lists. RunWatch produces
 * the checks by comparing the screen, the money and the store with what it saw a frame earlier;
 * RunRecording sends them to the replay file beside the input, while RunReplay collects them and
 * holds them against the recorded ones. Both sides use the same RunWatch, so the order in which it
 * emits checks is part of the comparison. The content hashes decide beforehand whether a replay
 * may be played at all, and the store helpers carry the starting preferences from one run to the
 * other.
 */
#include "game/autoplay/ReplayRun.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/flow/GameData.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// FNV-1a, 64 bits: a fingerprint of content, not a defence against anyone.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull) {
    // Passing an earlier result as `hash` continues it, which is how ContentHash chains several
    // strings. The cast matters where char is signed: a byte of 0x80 or more would otherwise be
    // sign-extended and flip the upper bits too.
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Zero-padded to 16 digits, so 255 becomes 00000000000000ff and hashes have one fixed width.
std::string Hex(std::uint64_t value) {
    return fmt::format("{:016x}", value);
}

// Expects a path relative to the assets root with forward slashes. A .txt counts only directly
// under the root: "English.txt" does, "notes/English.txt" does not.
bool IsContent(const std::string& path) {
    const auto ends = [&](std::string_view suffix) { return path.ends_with(suffix); };
    if (path.starts_with("GLD/") && ends(".csv")) return true;  // design tables
    if (ends(".template.json")) return true;                    // templates
    if (path.starts_with("scenes/") && ends(".scene.json")) return true;
    return path.find('/') == std::string::npos && ends(".txt");  // language tables, one per language
}

// The comma operator sets `kind` before the text is returned. For a float, "{}" gives the shortest
// text that reads back as the same float, so the store can be restored from it.
std::string StoreText(const engine::PreferenceStore::Entry& entry, std::string& kind) {
    if (const int* i = std::get_if<int>(&entry.second)) return kind = "int", std::to_string(*i);
    if (const float* f = std::get_if<float>(&entry.second)) return kind = "float", fmt::format("{}", *f);
    kind = "string";
    return std::get<std::string>(entry.second);
}

std::string StoreCheck(const engine::ReplayHeader::StoreValue& value) {
    return fmt::format("store {} {} {}", value.key, value.kind, value.value);
}

}  // namespace

// Errors go into `error` instead of being thrown; a root that cannot be opened gives an empty
// list.
std::vector<engine::ReplayHeader::File> ContentFiles(const fs::path& assets) {
    std::vector<engine::ReplayHeader::File> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(assets, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::string path = it->path().lexically_relative(assets).generic_string();
        if (!IsContent(path)) continue;
        // Binary mode keeps line endings as they are on disk, so the hash covers the exact bytes.
        std::ifstream in(it->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        files.push_back({path, Hex(Fnv1a(bytes))});
    }
    // Directory iteration has no fixed order and ContentHash depends on the order, so the list is
    // sorted by path.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return files;
}

// Each path is hashed along with its file's hash, so renaming a file changes the result even when
// its bytes stay the same.
std::string ContentHash(const std::vector<engine::ReplayHeader::File>& files) {
    std::uint64_t hash = Fnv1a("");
    for (const auto& file : files) hash = Fnv1a(file.hash, Fnv1a(file.path + '\n', hash));
    return Hex(hash);
}

std::string ContentChanges(const std::vector<engine::ReplayHeader::File>& recorded,
                           const std::vector<engine::ReplayHeader::File>& now) {
    // Files found in both lists are erased from `before`, so what remains at the end is gone.
    // Recorded a and b against a present b with another hash and a new c gives "changed: b; new:
    // c; gone: a".
    std::map<std::string, std::string> before;
    for (const auto& file : recorded) before[file.path] = file.hash;
    std::vector<std::string> changed, added, gone;
    for (const auto& file : now) {
        const auto it = before.find(file.path);
        if (it == before.end())
            added.push_back(file.path);
        else if (it->second != file.hash)
            changed.push_back(file.path);
        if (it != before.end()) before.erase(it);
    }
    for (const auto& [path, hash] : before) gone.push_back(path);
    std::string text;
    const auto list = [&](const char* what, const std::vector<std::string>& paths) {
        if (paths.empty()) return;
        text += fmt::format("{}{}: {}", text.empty() ? "" : "; ", what, fmt::join(paths, ", "));
    };
    list("changed", changed);
    list("new", added);
    list("gone", gone);
    return text;
}

std::vector<engine::ReplayHeader::StoreValue> StoreValues() {
    std::vector<engine::ReplayHeader::StoreValue> values;
    for (const auto& entry : engine::Prefs().Entries()) {
        std::string kind;
        std::string text = StoreText(entry, kind);
        values.push_back({entry.first, kind, std::move(text)});
    }
    return values;
}

// Any kind other than "int" and "float" is stored as a string. Number texts must parse, since
// std::stoll and std::stod throw on text that is not a number.
void RestoreStore(const std::vector<engine::ReplayHeader::StoreValue>& values) {
    engine::PreferenceStore& store = engine::Prefs();
    store.DeleteAll();
    for (const auto& value : values) {
        if (value.kind == "int")
            store.SetInt(value.key, static_cast<int>(std::stoll(value.value)));
        else if (value.kind == "float")
            store.SetFloat(value.key, static_cast<float>(std::stod(value.value)));
        else
            store.SetString(value.key, value.value);
    }
    store.Flush();
}

// The store at construction is the baseline and is not reported itself, so a watch has to be made
// after the starting store is in place and before the scene changes it.
RunWatch::RunWatch(Sink sink, std::function<void(const std::string&)> print)
    : m_sink(std::move(sink)), m_print(std::move(print)), m_store(StoreValues()) {}

// Checks come out in a fixed order: screen, money, changed keys, deleted keys. m_money starts at
// 0, so a run that begins with 50 coins reports "money 50" on its first frame, while one that
// begins with none reports nothing.
void RunWatch::AfterFrame() {
    const AutoPlay::Phase phase = AutoPlay::ScreenPhase(m_phase);
    if (phase != m_phase) {
        m_phase = phase;
        const GameData& data = GameData::GetInstance();
        // The check carries no time; only the printed line does.
        m_sink(fmt::format("phase {} day {} level {} money {}", AutoPlay::PhaseName(phase), data.Day, data.Level,
                           data.Money));
        if (m_print)
            m_print(fmt::format("phase {:9.2f}s  day {} level {}  money {:5}  {}", engine::Time::time, data.Day,
                                data.Level, data.Money, AutoPlay::PhaseName(phase)));
    }
    // The money the counter shows changes with every landed coin, before the store keeps it.
    if (const int money = GameData::GetInstance().Money; money != m_money) {
        m_money = money;
        m_sink(fmt::format("money {}", money));
    }
    // The store is a handful of keys: comparing all of them every frame costs nothing worth counting.
    std::vector<engine::ReplayHeader::StoreValue> now = StoreValues();
    if (now == m_store) return;
    // A key whose value changed has no equal entry in the old list and is reported once with its
    // new value: K going from int 1 to int 2 gives "store K int 2". The key set is needed only to
    // find keys that disappeared.
    std::set<std::string> keys;
    for (const auto& value : now) keys.insert(value.key);
    for (const auto& value : now)
        if (std::find(m_store.begin(), m_store.end(), value) == m_store.end()) m_sink(StoreCheck(value));
    for (const auto& value : m_store)
        if (!keys.contains(value.key)) m_sink(fmt::format("store {} deleted", value.key));
    m_store = std::move(now);
}

// Goes to the sink at once, so a line written during a frame precedes the checks AfterFrame makes
// for it.
void RunWatch::Analytics(const std::string& line) {
    m_sink("analytics " + line);
}

bool RunRecording::Start(const fs::path& file, const RunStart& start, engine::InputSystem& input,
                         engine::sdk::SandboxSdk& sdk, std::function<void(const std::string&)> print) {
    engine::ReplayHeader header;
    header.seed = start.seed;
    header.scene = start.scene;
    const engine::ScreenSize screen = engine::Platform::GetScreenSize();
    header.width = screen.width;
    header.height = screen.height;
    header.safeArea = start.safeArea;
    header.language = engine::Platform::DeviceLanguage();
    header.files = ContentFiles(start.assets);
    header.content = ContentHash(header.files);
    header.store = StoreValues();
    // Nothing is hooked before the file is open, so a failure leaves the input system and the SDK
    // untouched.
    if (!m_writer.Open(file, header)) return false;
    m_recorder = std::make_unique<engine::InputRecorder>(input, m_writer, screen.width);
    // A check belongs to the frame that made it (an analytics event in the middle of one, too); frame 0 is the
    // scene's loading.
    m_watch = std::make_unique<RunWatch>(
        [this](const std::string& check) {
            m_writer.Check(m_quitting ? m_quitFrame : engine::Time::frameCount, check);
        },
        std::move(print));
    // Kept as a plain pointer: the SDK has to live until Finish or Stop removes the observer.
    m_sdk = &sdk;
    sdk.SetLineObserver([this](const std::string& line) { m_watch->Analytics(line); });
    engine::Log::Info("recording the run into {}", file.string());
    return true;
}

void RunRecording::AfterFrame() {
    if (!m_watch) return;
    // The frame's checks are written before the frame itself is marked.
    m_watch->AfterFrame();
    m_writer.Frame(engine::Time::frameCount);
}

void RunRecording::Resized(int width, int height) {
    if (!m_recorder) return;
    m_recorder->SetScreenWidth(width);
    // A resize happens between two steps and is filed under the next one: after frame 120 it is
    // written as 121, where RunReplay::SizeBefore(121) finds it.
    m_writer.Size(engine::Time::frameCount + 1, width, height);
}

void RunRecording::Finish() {
    if (!m_watch) return;
    // Quitting is a frame of its own that is never stepped: what it saves is checked on it.
    m_quitting = true;
    // With 500 as the last stepped frame, the quit gets 501. The sink uses this number from here
    // on because the frame counter no longer moves.
    m_quitFrame = engine::Time::frameCount + 1;
    m_watch->AfterFrame();
    m_writer.Quit(m_quitFrame);
    m_writer.Close();
    // The observer calls through m_watch, so it is removed before the watch is destroyed.
    m_sdk->SetLineObserver({});
    m_recorder.reset();
    m_watch.reset();
}

void RunRecording::Stop() {
    if (!m_watch) return;
    // No quit entry is written, so a replay of this file steps through the last frame and makes no
    // comparison for quitting.
    m_writer.Frame(engine::Time::frameCount, true);
    m_writer.Close();
    m_sdk->SetLineObserver({});
    m_recorder.reset();
    m_watch.reset();
}

std::unique_ptr<RunReplay> RunReplay::Load(const fs::path& file, const fs::path& assets) {
    std::string error;
    auto replay = engine::ReadReplay(file, error);
    if (!replay) {
        engine::Log::Write(engine::LogLevel::Error, error);
        return nullptr;
    }
    const std::vector<engine::ReplayHeader::File> now = ContentFiles(assets);
    // Different tables or scenes would make the same input lead elsewhere, so the replay is
    // refused rather than left to fail at some later check.
    if (ContentHash(now) != replay->header.content) {
        const std::string changes = ContentChanges(replay->header.files, now);
        engine::Log::Error("replay {} was recorded with other content ({}); record it again", file.string(),
                           changes.empty() ? "its file list does not add up" : changes);
        return nullptr;
    }
    if (replay->stoppedAtLine > 0)
        engine::Log::Warning("replay {}: line {} is damaged ({}); playing the {} frames before it", file.string(),
                             replay->stoppedAtLine, replay->stoppedBecause, replay->lastFrame);
    auto run = std::unique_ptr<RunReplay>(new RunReplay());
    run->m_file = file;
    run->m_replay = std::move(*replay);
    const engine::ReplayFile& r = run->m_replay;
    // The quit frame was never stepped, so it is left out: a recording that quit on frame 501 ends
    // at 500, and one without a quit ends at its last frame.
    run->m_end = r.quit ? r.lastFrame - 1 : r.lastFrame;
    return run;
}

// Belongs before Attach, which takes the screen width for the input backend and the store baseline
// for the watch from what is set here. It also has to precede the scene's loading, which may read
// the store.
void RunReplay::PrepareStart() const {
    const engine::ReplayHeader& header = m_replay.header;
    engine::Platform::SetScreenSize(header.width, header.height);
    if (header.safeArea) {
        const auto& a = *header.safeArea;
        engine::Platform::SetSafeArea({a[0], a[1], a[2], a[3]});
    } else {
        engine::Platform::ClearSafeArea();
    }
    if (!engine::Platform::SetLanguageOverride(header.language)) engine::Platform::SetLanguageOverride("");
    RestoreStore(header.store);
}

void RunReplay::Attach(engine::InputSystem& input, engine::sdk::SandboxSdk& sdk, int until,
                       std::function<void(const std::string&)> print) {
    m_until = until;
    m_backend =
        &input.AddBackend(std::make_unique<engine::ReplayInputBackend>(m_replay, engine::Platform::ScreenWidth()));
    // m_checks points into m_replay.entries, so the entries must not change from here on.
    for (const engine::ReplayEntry& entry : m_replay.entries)
        if (entry.kind == engine::ReplayEntry::Kind::Check) m_checks.push_back(&entry);
    m_watch =
        std::make_unique<RunWatch>([this](const std::string& check) { m_seen.push_back(check); }, std::move(print));
    sdk.SetLineObserver([this](const std::string& line) { m_watch->Analytics(line); });
}

bool RunReplay::Plays(int frame) const {
    // With m_end at 500, an `until` of 200 stops after frame 200, and one of 900 still stops at
    // 500.
    return frame <= m_end && (m_until <= 0 || frame <= m_until);
}

// Relies on the entries being in frame order to stop early. When several sizes are filed under one
// frame, the last one wins.
std::optional<std::pair<int, int>> RunReplay::SizeBefore(int frame) const {
    std::optional<std::pair<int, int>> size;
    for (const engine::ReplayEntry& entry : m_replay.entries) {
        if (entry.frame > frame) break;
        if (entry.frame == frame && entry.kind == engine::ReplayEntry::Kind::Size)
            size = std::pair{entry.width, entry.height};
    }
    return size;
}

void RunReplay::Resized(int width) {
    if (m_backend) m_backend->SetScreenWidth(width);
}

void RunReplay::AfterFrame() {
    m_frame = engine::Time::frameCount;
    m_watch->AfterFrame();
    Compare(m_frame);
}

void RunReplay::Compare(int frame) {
    std::vector<std::string> recorded;
    // Takes everything up to `frame`, not only that frame's own checks, so those made while the
    // scene loaded (frame 0) are compared together with the first stepped frame's, just as m_seen
    // gathered them.
    while (m_nextCheck < m_checks.size() && m_checks[m_nextCheck]->frame <= frame)
        recorded.push_back(m_checks[m_nextCheck++]->text);
    std::vector<std::string> seen = std::move(m_seen);
    // A moved-from vector has no guaranteed content, so it is cleared before the next frame fills
    // it.
    m_seen.clear();
    // Only the first difference is reported, since later ones usually follow from it. Both lists
    // have been consumed by this point, so they do not pile up.
    if (m_differed || recorded == seen) return;
    m_differed = true;
    // Finds the first position where the lists part. Recorded {a, b} against seen {a} stops at 1
    // and reports "b" against nothing more.
    size_t i = 0;
    while (i < recorded.size() && i < seen.size() && recorded[i] == seen[i]) ++i;
    const std::string was = i < recorded.size() ? "\"" + recorded[i] + "\"" : "nothing more";
    const std::string is = i < seen.size() ? "\"" + seen[i] + "\"" : "nothing more";
    engine::Log::Error(
        "replay {} differs from its recording at frame {} ({:.2f} s of game time): recorded {}, "
        "replayed {}",
        m_file.string(), frame, engine::Time::time, was, is);
}

int RunReplay::Finish() {
    // A replay cut short by `until` never reached the recorded quit, so its quit checks are not
    // compared.
    const bool complete = m_until <= 0 || m_until >= m_end;
    // What quitting saved is checked only when the recorded run quit too (a killed one never did).
    if (m_replay.quit && complete && m_watch) {
        m_watch->AfterFrame();
        Compare(m_replay.lastFrame);
    }
    const int played = engine::Time::frameCount;
    std::string how = m_differed ? "it differs from its recording (the first difference is above)"
                                 : "every check matched its recording";
    if (m_replay.stoppedAtLine > 0)
        how += fmt::format(" up to its damaged line {}", m_replay.stoppedAtLine);
    else if (!m_replay.quit)
        how += "; the recorded run never quit (killed or crashed), so it ends at its last frame";
    engine::Log::Info("replay {}: played {} of {} frames; {}", m_file.string(), played, m_end, how);
    // A difference outranks damage: a damaged file whose readable part already differed gives 1,
    // not 3.
    if (m_differed) return 1;
    return m_replay.stoppedAtLine > 0 ? 3 : 0;
}
