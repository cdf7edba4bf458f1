/*
 * Checks a folder of game content for missing, malformed or mismatched files and returns what it
 * finds as a list of faults. A Linter reads the files and appends to one shared list. Later checks
 * look into that list so as not to repeat a file already found broken, and they use customer
 * numbers and text keys gathered by earlier ones, so the order of the checks matters. Faults
 * marked stopsTheGame decide whether the content counts as playable; the others are only reported.
 * The functions at the end offer the same faults as a list, as a yes or no with a log entry, or as
 * printed text with an exit code.
 */
#include "game/lint/ContentLint.h"

#include "engine/core/Log.h"
#include "engine/resources/JsonFile.h"
#include "engine/resources/Resources.h"
#include "game/localization/GameLanguage.h"
#include "game/tables/GameGLDBase.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Paths are relative to the assets folder with forward slashes. They also serve as the file name
// in faults, which is what HasFatal compares.
constexpr const char* kDayTable = "GLD/Day.csv";
constexpr const char* kUnlockTable = "GLD/ItemsUnlock.csv";
constexpr const char* kMainScreen = "ui/MainSceneUI.template.json";
constexpr int kMaxItemsPerUnlockDay = 3;  // the unlock panel's layouts stop at three icons

// One object serves one run: Run moves the fault list out, while the gathered customers,
// controllers and keys stay behind in the members.
class Linter {
public:
    explicit Linter(fs::path root) : m_root(std::move(root)) {}

    // Required files go first so that HasFatal can silence later messages about the same file. The
    // day table goes before CheckFixedPaths, which reads the customers it gathers.
    std::vector<LintFault> Run() {
        CheckRequiredFiles();
        CheckSizes();
        CheckByteOrderMarks();
        CheckDayTable();
        CheckUnlockTable();
        CheckFixedPaths();
        CheckScreenReferences();
        return std::move(m_faults);
    }

private:
    // `row` counts from 1, as an editor numbers lines. It is 0 when the fault concerns the whole
    // file or the line was not found.
    void Fault(const std::string& file, int row, std::string message) {
        m_faults.push_back({file, row, std::move(message)});
    }
    // Names are compared as plain text, so a file must be spelled the same way in the fault and in
    // the question: relative to the root, with forward slashes.
    [[nodiscard]] bool HasFatal(const std::string& file) const {
        return std::any_of(m_faults.begin(), m_faults.end(),
                           [&](const LintFault& f) { return f.stopsTheGame && f.file == file; });
    }
    // A fault the game cannot be played with.
    void Fatal(const std::string& file, int row, std::string message) {
        m_faults.push_back({file, row, std::move(message), true});
    }
    [[nodiscard]] bool Exists(const std::string& path) const { return fs::is_regular_file(m_root / path); }
    // The extension is appended to the base as it stands, so it must bring its own dot:
    // "models/teacher" and ".glb" ask for "models/teacher.glb".
    [[nodiscard]] bool ExistsAny(const std::string& base, std::initializer_list<const char*> extensions) const {
        return std::any_of(extensions.begin(), extensions.end(), [&](const char* ext) { return Exists(base + ext); });
    }
    // Binary mode hands over the bytes as they are on disk, without line-end translation. An empty
    // file gives an empty string; nullopt means the file could not be opened.
    [[nodiscard]] std::optional<std::string> Read(const std::string& path) const {
        std::ifstream in(m_root / path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    // A file that cannot be opened gives nullopt without a fault, so reporting its absence is left
    // to other checks. One that opens but does not parse gets its fault in ParseChecked.
    std::optional<nlohmann::json> ReadJson(const std::string& path) {
        const auto text = Read(path);
        if (!text) return std::nullopt;
        auto document = ParseChecked(path, *text);
        if (!document) return std::nullopt;
        return document;
    }
    // A file nested deeper than the game reads is a fault of its own: the walks below never see it.
    std::optional<nlohmann::json> ParseChecked(const std::string& path, const std::string& text) {
        if (HasFatal(path)) return std::nullopt;  // a required file already found broken is said once
        // The depth is measured on the raw text, before a document is built from it. The limit
        // also bounds the recursion of Walk, which is given documents that came through here.
        if (engine::JsonNestingDepth(text) > engine::kMaxJsonDepth) {
            Fault(path, 0, fmt::format("nested deeper than {} levels", engine::kMaxJsonDepth));
            return std::nullopt;
        }
        // With the last argument false the parser does not throw on bad input but returns a
        // discarded value, which the next line tests for.
        auto document = nlohmann::json::parse(text, nullptr, false);
        if (document.is_discarded()) {
            Fault(path, 0, "not valid JSON");
            return std::nullopt;
        }
        return document;
    }
    // Guards the std::stoi calls, which throw on text that holds no number. Blanks around the
    // digits and one sign are accepted, so " +3 " passes, while "", "3.5" and "3a" do not.
    [[nodiscard]] static bool IsDecimal(const std::string& field) {
        static const std::regex decimal(R"(\s*[+-]?[0-9]+\s*)");
        return std::regex_match(field, decimal);
    }

    // Every file against its kind's size limit: the game refuses a larger one unread.
    void CheckSizes() {
        for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
            std::error_code error;
            // The overload with an error code reports failure as false instead of throwing, so an
            // entry that cannot be examined is passed over and the scan goes on.
            if (!entry.is_regular_file(error)) continue;
            const auto size = entry.file_size(error);
            const auto limit = engine::Resources::SizeLimit(entry.path());
            // On failure file_size returns the largest possible value, so without the error test
            // an unreadable file would be reported as too big. A file of exactly the limit passes.
            // Shifting by 20 turns bytes into MB: 8388608 prints as 8.
            if (!error && size > limit)
                Fault(fs::relative(entry.path(), m_root).generic_string(), 0,
                      fmt::format("{} bytes, more than the {} MB the game reads of a {} file", size, limit >> 20,
                                  entry.path().extension().string()));
        }
    }

    // Every text file the game reads as text: a byte-order mark would become part of its first key or field.
    void CheckByteOrderMarks() {
        for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
            if (!entry.is_regular_file()) continue;
            const std::string ext = entry.path().extension().string();
            if (ext != ".csv" && ext != ".txt" && ext != ".json") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            char head[3] = {};
            in.read(head, 3);
            // Checking the count keeps a file shorter than three bytes from being compared beyond
            // what was read. The mark stands at the very start, hence row 1.
            if (in.gcount() == 3 && head[0] == '\xEF' && head[1] == '\xBB' && head[2] == '\xBF')
                Fault(fs::relative(entry.path(), m_root).generic_string(), 1, "starts with a byte-order mark");
        }
    }

    // A name scan stops at nothing, so a row with no fields ahead of the last searched row hides what follows
    // from the scans that need field 0.
    void CheckNoEmptyRowBefore(const std::string& file, const GLDTable& rows, size_t lastSearched) {
        // The bound is exclusive: with the last searched row at index 5, indexes 0 to 4 are
        // examined, and an empty one at index 2 is reported as row 3.
        for (size_t r = 0; r < lastSearched && r < rows.size(); ++r)
            if (rows[r].empty()) Fault(file, static_cast<int>(r + 1), "empty line ahead of a row the game looks up");
    }

    void CheckDayTable() {
        const auto text = Read(kDayTable);
        if (!text) {
            Fatal(kDayTable, 0, "missing (the day table)");
            return;
        }
        const GLDTable rows = GameGLDBase::Parse(*text);
        // 0 means the number of markers is not known, and the comparison with a day's levels is
        // then left out.
        const int markers = LevelMarkerCount();
        size_t lastDayRow = 0;
        // Row 0 is the header; a day's block starts at a row whose field 0 holds its number.
        int expectedDay = 1;
        for (size_t r = 1; r < rows.size(); ++r) {
            const GLDRow& row = rows[r];
            const int line = static_cast<int>(r + 1);
            // Passed over without a word here; CheckNoEmptyRowBefore at the end reports those that
            // stand ahead of the last day row.
            if (row.empty()) continue;
            // The width has to be settled first, since the code below indexes fields 0 to 3
            // directly.
            if (row.size() < 4) {
                Fatal(kDayTable, line,
                      "needs 4 fields (Day, LevelCount, CustomerNum, CashReward), has " + std::to_string(row.size()));
                continue;
            }
            for (int field : {2, 3})
                if (!IsDecimal(row[field]))
                    Fault(kDayTable, line,
                          "field " + std::to_string(field) + " '" + row[field] + "' is not a decimal integer");
            // Taken from the rows inside a day's block as well as from its first row, because each
            // level can bring a different customer. CheckFixedPaths later looks for a dancer
            // template for each number.
            if (IsDecimal(row[2])) m_customers.insert(std::stoi(row[2]));
            if (row[0].empty()) continue;
            // Recorded before the numbers are checked, so a day row with bad numbers still counts
            // as a row that empty lines must not precede.
            lastDayRow = r;
            if (!IsDecimal(row[0]) || !IsDecimal(row[1])) {
                Fatal(kDayTable, line, "a day's first row needs decimal integers in fields 0 and 1");
                continue;
            }
            const int day = std::stoi(row[0]);
            const int levels = std::stoi(row[1]);
            if (day != expectedDay)
                Fault(kDayTable, line,
                      "day " + std::to_string(day) + " where day " + std::to_string(expectedDay) + " comes next");
            // Counting goes on from the day actually read, so one gap gives one fault: days 1, 2,
            // 4, 5 are reported at 4, and 5 is then the expected day.
            expectedDay = day + 1;
            if (levels < 1) Fatal(kDayTable, line, "day " + std::to_string(day) + " has no level");
            if (markers > 0 && levels > markers)
                Fault(kDayTable, line,
                      "day " + std::to_string(day) + " has " + std::to_string(levels) +
                          " levels but the main screen has " + std::to_string(markers) + " level markers");
            // The block of a day holds one row per level.
            size_t end = r + 1;
            while (end < rows.size() && !rows[end].empty() && rows[end][0].empty()) ++end;
            // The block includes the day's own row. With that row at r = 1 and two more rows whose
            // field 0 is empty, the scan stops at end = 4, and 4 - 1 = 3 rows must equal the
            // LevelCount.
            if (static_cast<int>(end - r) != levels)
                Fault(kDayTable, line,
                      "day " + std::to_string(day) + " says " + std::to_string(levels) + " levels but its block has " +
                          std::to_string(end - r) + " rows");
        }
        // It keeps its starting value when no row got as far as a parsed day number, as in a table
        // with just a header.
        if (expectedDay == 1)
            Fatal(kDayTable, 0, "no day rows under the header (Day, LevelCount, CustomerNum, CashReward)");
        CheckNoEmptyRowBefore(kDayTable, rows, lastDayRow);
    }

    // Finds the first MainSceneUIView component in the main screen that has a LevelRoot list and
    // returns that list's length, or 0 when there is none to be had.
    int LevelMarkerCount() {
        // A screen that CheckRequiredFiles rejected comes back as nothing here, so the lookup
        // below starts from an object with an "objects" list.
        const auto screen = ReadJson(kMainScreen);
        if (!screen) return 0;
        for (const auto& object : screen->value("objects", nlohmann::json::array()))
            for (const auto& component : object.value("components", nlohmann::json::array()))
                if (component.value("type", "") == "MainSceneUIView" && component.contains("fields") &&
                    component["fields"].contains("LevelRoot") && component["fields"]["LevelRoot"].is_array())
                    return static_cast<int>(component["fields"]["LevelRoot"].size());
        return 0;
    }

    void CheckUnlockTable() {
        const auto text = Read(kUnlockTable);
        if (!text) {
            Fatal(kUnlockTable, 0, "missing (the item unlock table)");
            return;
        }
        const GLDTable rows = GameGLDBase::Parse(*text);
        // Holds the heading most recently passed; the item rows below belong to it until the next
        // heading row.
        std::string section;
        std::set<std::string> headings;
        std::map<std::pair<std::string, int>, int> perDay;  // (section, unlock day) -> items
        bool moveForDayOne = false;
        size_t lastNamedRow = 0;
        // Starts at row 0, as this table is divided by heading rows and has no header row to skip.
        for (size_t r = 0; r < rows.size(); ++r) {
            const GLDRow& row = rows[r];
            const int line = static_cast<int>(r + 1);
            // The slider's item is searched in field 2 of every row, so every row needs three fields.
            if (row.size() < 3) {
                Fatal(kUnlockTable, line, "needs 3 fields, has " + std::to_string(row.size()));
                continue;
            }
            if (row[0] == "Poses" || row[0] == "Suit" || row[0] == "Shoes") {
                section = row[0];
                headings.insert(section);
                // Headings count as named rows as well, so an empty line ahead of the last heading
                // is reported even if no item follows it.
                lastNamedRow = r;
                continue;
            }
            if (row[0].empty()) continue;
            lastNamedRow = r;
            if (section.empty()) {
                Fatal(kUnlockTable, line, "'" + row[0] + "' stands before the first heading");
                continue;
            }
            // The slider day may be left empty, and a bad one is an ordinary fault. The unlock day
            // below is required, and a bad one is fatal.
            if (!row[2].empty() && !IsDecimal(row[2]))
                Fault(kUnlockTable, line, "slider day '" + row[2] + "' is not a decimal integer");
            if (!IsDecimal(row[1])) {
                Fatal(kUnlockTable, line, "unlock day '" + row[1] + "' is not a decimal integer");
                continue;
            }
            const int day = std::stoi(row[1]);
            // Testing for equality reports a crowded day once per section: the fourth suit of day
            // 2 brings the count to 3 + 1 and is reported, the fifth is not.
            if (++perDay[{section, day}] == kMaxItemsPerUnlockDay + 1)
                Fault(kUnlockTable, line,
                      "more than " + std::to_string(kMaxItemsPerUnlockDay) + " " + section + " items unlock on day " +
                          std::to_string(day));
            if (section == "Poses") {
                const std::string prefix = "Pose ";
                // Searching backwards from position 0 can match only at the start, so this is a
                // prefix test. For "Pose 4" the text after the five characters of the prefix is
                // "4", which gives move 4.
                if (row[0].rfind(prefix, 0) != 0 || !IsDecimal(row[0].substr(prefix.size()))) {
                    Fault(kUnlockTable, line, "a move's name is 'Pose ' and its number, not '" + row[0] + "'");
                    continue;
                }
                // Unlock days below 1 count as open from the start; a move with unlock day 1 does
                // not satisfy the day 1 check after the loop.
                if (day < 1) moveForDayOne = true;
                CheckMoveArt(line, std::stoi(row[0].substr(prefix.size())));
            } else {
                CheckItemArt(line, row[0]);
            }
        }
        // Looks at the set gathered over the whole table, so the headings may come in a different
        // order.
        for (const char* heading : {"Poses", "Suit", "Shoes"})
            if (!headings.contains(heading)) Fatal(kUnlockTable, 0, std::string("no '") + heading + "' heading row");
        // Asked only when the heading exists; without it the missing heading has been reported
        // already, and this fault would merely follow from it.
        if (headings.contains("Poses") && !moveForDayOne)
            Fault(kUnlockTable, 0, "no move unlocks before day 1, so day 1 has no move to want");
        CheckNoEmptyRowBefore(kUnlockTable, rows, lastNamedRow);
    }

    // Move 4 needs the sprites 4.png and Top4.png, the triggers "4" and "Teacher4" in anim/Player,
    // and "Teacher4" in anim/Teacher. Each one lacking is a fault of its own on the move's row in
    // the unlock table.
    void CheckMoveArt(int line, int move) {
        const std::string number = std::to_string(move);
        for (const std::string& sprite : {number, "Top" + number})
            if (!Exists(sprite + ".png"))
                Fault(kUnlockTable, line, "move " + number + " has no sprite '" + sprite + "'");
        const std::string dancer = "Teacher" + number;
        if (!ControllerHas("anim/Player", number))
            Fault(kUnlockTable, line, "anim/Player has no trigger '" + number + "'");
        if (!ControllerHas("anim/Player", dancer))
            Fault(kUnlockTable, line, "anim/Player has no trigger '" + dancer + "'");
        if (!ControllerHas("anim/Teacher", dancer))
            Fault(kUnlockTable, line, "anim/Teacher has no trigger '" + dancer + "'");
    }

    // The item's name in the table doubles as the base of its file names, so a rename has to
    // change the table, the icon and the model together.
    void CheckItemArt(int line, const std::string& item) {
        if (!Exists(item + ".png")) Fault(kUnlockTable, line, "item '" + item + "' has no icon sprite");
        if (!ExistsAny(item, {".glb", ".gltf"})) Fault(kUnlockTable, line, "item '" + item + "' has no model");
    }

    // A trigger the controller lists and a state of the same name that plays a clip.
    bool ControllerHas(const std::string& controller, const std::string& trigger) {
        auto found = m_controllers.find(controller);
        // The set of usable names is built on the first question about a controller and kept. An
        // unreadable controller is kept as an empty set, so its JSON fault is said once even
        // though several moves ask for it.
        if (found == m_controllers.end()) {
            std::set<std::string> names;
            if (auto document = ReadJson(controller + ".controller.json")) {
                std::set<std::string> states;
                for (const auto& state : document->value("states", nlohmann::json::array()))
                    if (state.is_object() && state.contains("clip")) states.insert(state.value("name", ""));
                // States are gathered first because a trigger counts only if a state with a clip
                // has the same name. A trigger without such a state is left out and looks missing
                // to the caller.
                for (const auto& name : document->value("triggers", nlohmann::json::array()))
                    if (name.is_string() && states.contains(name.get<std::string>())) names.insert(name);
            }
            found = m_controllers.emplace(controller, std::move(names)).first;
        }
        return found->second.contains(trigger);
    }

    // Every language table: each line "key = text", each key once, and every key the screens use present.
    void CheckLanguageTables() {
        std::map<std::string, std::set<std::string>> tables;
        for (const auto& entry : fs::directory_iterator(m_root)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
            const std::string language = entry.path().stem().string();
            // Text files whose name is not a language the game knows are not language tables and
            // are left alone. The scan covers the top folder, not its subfolders.
            if (!ParseGameLanguage(language)) continue;
            const std::string file = entry.path().filename().string();
            // Creates the entry even if the file turns out to be empty, so an empty table counts
            // as present but lacks every key.
            std::set<std::string>& keys = tables[language];
            std::istringstream lines(*Read(file));
            std::string line;
            for (int number = 1; std::getline(lines, line); ++number) {
                if (line.empty()) continue;
                // The first separator divides the line, so "A = b = c" has the key "A" and the
                // text "b = c". The blanks around the sign are required: "A=b" is a fault.
                const size_t separator = line.find(" = ");
                if (separator == std::string::npos) {
                    Fault(file, number, "no ' = ' between key and text");
                    continue;
                }
                // Insertion fails for a key that is already in the set, which is how a repeat
                // within the same file shows.
                if (!keys.insert(line.substr(0, separator)).second)
                    Fault(file, number, "key '" + line.substr(0, separator) + "' again (the first text is used)");
            }
        }
        if (!tables.contains("English")) Fault("English.txt", 0, "missing (the English language table)");
        // The fault is placed on the screen line where the key was first met, not in the language
        // file, and there is one for each language that lacks it.
        for (const auto& [key, where] : m_localizationKeys)
            for (const auto& [language, keys] : tables)
                if (!keys.contains(key)) Fault(where.first, where.second, "key '" + key + "' is not in " + language);
    }

    // What the game scene cannot be played without: its screens, the templates the code copies, the fonts and the
    // two design tables. Each must be a file inside the folder; the JSON ones must read (the tables are checked
    // row by row below).
    void CheckRequiredFiles() {
        // These spellings become the file names in the fatal faults, so they have to match the
        // paths later checks build for HasFatal to recognise them.
        static constexpr const char* kRequired[] = {
            "scenes/Game.scene.json",
            "ui/UIRoot.template.json",
            "ui/HUD.template.json",
            "ui/MainSceneUI.template.json",
            "ui/CreatePoleDanceUI.template.json",
            "ui/SelectOutfitUI.template.json",
            "ui/SelectShoesUI.template.json",
            "ui/OnShowUI.template.json",
            "ui/ResultUI.template.json",
            "ui/LockPanel.template.json",
            "CreatePoleDanceUIButton.template.json",
            "DressAndShoesItem.template.json",
            "Money.template.json",
            "UnlockItem.template.json",
            "fonts/DejaVuSans.ttf",
            "fonts/DejaVuSans-Bold.ttf",
            kDayTable,
            kUnlockTable,
        };
        for (const char* path : kRequired) {
            const fs::path file = m_root / path;
            std::error_code error;
            // symlink_status looks at the link itself, so a link whose target is gone is not
            // called missing here but goes on to the confinement check with its own message.
            if (!fs::exists(fs::symlink_status(file, error))) {
                Fatal(path, 0, "missing; the game cannot be played without it");
                continue;
            }
            if (!engine::Resources::IsConfinedFile(file, m_root, false)) {
                Fatal(path, 0, "not a file inside the assets folder (a link out of it?); the game cannot use it");
                continue;
            }
            if (fs::file_size(file, error) == 0 && !error) {
                Fatal(path, 0, "empty; the game cannot be played without it");
                continue;
            }
            // Fonts and the two tables are done at this point; the rest of the loop reads JSON.
            if (!std::string_view(path).ends_with(".json")) continue;
            const auto text = Read(path);
            if (!text) {
                Fatal(path, 0, "cannot be read");
                continue;
            }
            // Depth, syntax and shape are tested here rather than through ParseChecked because a
            // failure in a required file has to be fatal, and ParseChecked records ordinary
            // faults.
            if (engine::JsonNestingDepth(*text) > engine::kMaxJsonDepth) {
                Fatal(path, 0, fmt::format("nested deeper than {} levels", engine::kMaxJsonDepth));
                continue;
            }
            // The shape matters beyond this check: LevelMarkerCount relies on a main screen that
            // passed being an object with an "objects" list.
            const auto document = nlohmann::json::parse(*text, nullptr, false);
            if (document.is_discarded())
                Fatal(path, 0, "not valid JSON");
            else if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
                Fatal(path, 0, "expected an object with an \"objects\" list");
        }
    }

    // Paths the game's code loads by name.
    void CheckFixedPaths() {
        // Extensions in one entry are alternatives, and one of them is enough. The first is also
        // the one named in the fault, so a missing teacher model is reported as
        // models/teacher.glb.
        const std::vector<std::pair<std::string, std::vector<const char*>>> fixed = {
            {"Level1", {".png"}},
            {"Level2", {".png"}},
            {"Level3", {".png"}},
            {"CreatePoleDanceUIButton", {".template.json"}},
            {"DressAndShoesItem", {".template.json"}},
            {"Money", {".template.json"}},
            {"UnlockItem", {".template.json"}},
            {"AudioMixer", {".mixer.json"}},
            {"anim/Player", {".controller.json"}},
            {"anim/Teacher", {".controller.json"}},
            {"models/teacher", {".glb", ".gltf"}},
            {"debug/debug_settings", {".asset.json"}},
            {"BuildConfig", {".asset.json"}},
            {"GLD/_ComFileSyncTool", {".asset.json"}},
            {"scenes/Game", {".scene.json"}},
            {"fonts/DejaVuSans", {".ttf"}},
        };
        for (const auto& [path, extensions] : fixed) {
            const std::string& base = path;                     // clang before 16 cannot capture a structured binding
            if (HasFatal(base + extensions.front())) continue;  // said above
            // An entry with two extensions fails only if neither file exists.
            if (std::none_of(extensions.begin(), extensions.end(), [&](const char* e) { return Exists(base + e); }))
                Fault(path + extensions.front(), 0, "missing; the game loads '" + path + "'");
        }
        // The dancer of each level is the template "player" + the day table's customer number.
        for (int customer : m_customers)
            if (!Exists("player" + std::to_string(customer) + ".template.json"))
                Fault(kDayTable, 0,
                      "customer " + std::to_string(customer) + " has no dancer template 'player" +
                          std::to_string(customer) + "'");
        // Group names and exposed parameter names go into one set, so a required name may be met
        // by either kind.
        if (auto mixer = ReadJson("AudioMixer.mixer.json")) {
            std::set<std::string> names;
            for (const auto& group : mixer->value("groups", nlohmann::json::array())) {
                const std::string path = group.is_object() ? group.value("path", "") : "";
                // Keeps the last part of the path: "Master/BGM" becomes "BGM". Without a slash
                // rfind returns npos, and adding 1 wraps it to 0, so the whole text is kept.
                names.insert(path.substr(path.rfind('/') + 1));
            }
            for (const auto& parameter : mixer->value("exposedParameters", nlohmann::json::array()))
                if (parameter.is_object()) names.insert(parameter.value("name", ""));
            for (const char* name : {"BGM", "SFX", "BGM_Volume", "SFX_Volume"})
                if (!names.contains(name))
                    Fault("AudioMixer.mixer.json", 0, std::string("no group or parameter '") + name + "'");
        }
    }

    // Sprites, fonts, sounds and nested templates that scenes and templates name, and their text keys.
    void CheckScreenReferences() {
        for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            // Other JSON files, such as controllers and the mixer, are not walked for references.
            const bool scene = name.ends_with(".scene.json") || name.ends_with(".template.json");
            if (!scene) continue;
            const std::string file = fs::relative(entry.path(), m_root).generic_string();
            // The text is kept beside the parsed document because the document does not record
            // line numbers; LineOf searches the text for them.
            const auto text = Read(file);
            if (!text) continue;
            const auto document = ParseChecked(file, *text);
            if (!document) continue;
            // The visitor judges a string by its key alone, at whatever depth it sits, so a new
            // field that reuses a name such as "sprite" or "font" is checked as a reference as
            // well.
            Walk(*document, [&](const std::string& key, const std::string& value) {
                const int line = LineOf(*text, "\"" + key + "\"", value);
                // try_emplace leaves an existing entry alone, so a key used by many screens keeps
                // the first place it was met.
                if (key == "LocalizationKey" && !value.empty()) m_localizationKeys.try_emplace(value, file, line);
                if (value.empty()) return;
                if (key == "sprite" && !Exists(value + ".png")) Fault(file, line, "no sprite '" + value + "'");
                if (key == "font" && !Exists(value + ".ttf")) Fault(file, line, "no font '" + value + "'");
                // A nested instance may be a template or a model file, so three extensions are
                // tried.
                if (key == "instance" && !ExistsAny(value, {".template.json", ".glb", ".gltf"}))
                    Fault(file, line, "no template or model '" + value + "'");
                if (key == "controller" && !Exists(value + ".controller.json"))
                    Fault(file, line, "no animation controller '" + value + "'");
                // Sounds are recognised by the folder at the start of the value, whatever the key
                // is called, so a clip named without that folder is not looked up.
                if ((value.starts_with("sounds/") || value.starts_with("music/")) &&
                    !ExistsAny(value, {".wav", ".ogg"}))
                    Fault(file, line, "no sound '" + value + "'");
            });
        }
        // Language keys are checked after the references that name them are gathered.
        CheckLanguageTables();
    }

    // Goes through the document depth first and hands over each string that is the value of an
    // object key. Strings that stand directly in an array have no key and are not visited, but
    // objects inside arrays are.
    static void Walk(const nlohmann::json& node,
                     const std::function<void(const std::string&, const std::string&)>& visit) {
        if (node.is_object()) {
            for (const auto& [key, value] : node.items()) {
                if (value.is_string()) visit(key, value.get<std::string>());
                Walk(value, visit);
            }
        } else if (node.is_array()) {
            for (const auto& value : node) Walk(value, visit);
        }
    }

    // The line of the first place where `key` is followed by the value's text.
    static int LineOf(const std::string& text, const std::string& key, const std::string& value) {
        // Dumping the value adds the quotes and escapes it would have in JSON, so it can be
        // compared with the file's text as written.
        const std::string quoted = nlohmann::json(value).dump();
        size_t at = 0;
        while ((at = text.find(key, at)) != std::string::npos) {
            // Skips the colon and blanks between key and value, but not a line break. For
            // "sprite": "Top1" the comparison starts at the opening quote of "Top1".
            const size_t next = text.find_first_not_of(" :\t", at + key.size());
            if (next != std::string::npos && text.compare(next, quoted.size(), quoted) == 0)
                return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
            at += key.size();
        }
        // Reached when the file writes the pair differently from the dumped form, for instance
        // with other escapes; the fault then carries row 0.
        return 0;
    }

    fs::path m_root;
    std::vector<LintFault> m_faults;
    // Filled by CheckDayTable and read by CheckFixedPaths.
    std::set<int> m_customers;
    // Controller path without its extension, to the triggers that have a state with a clip; filled
    // on demand by ControllerHas.
    std::map<std::string, std::set<std::string>> m_controllers;
    std::map<std::string, std::pair<std::string, int>> m_localizationKeys;  // key -> first file and line using it
};

}  // namespace

std::vector<LintFault> LintContent(const fs::path& assets) {
    // The directory iterators in Linter throw on a path that is not a folder, so this case is
    // answered before one is made.
    if (!fs::is_directory(assets)) return {{assets.string(), 0, "not a folder"}};
    return Linter(assets).Run();
}

// Runs the whole lint but logs a single entry: the first fatal fault, with the number of further
// ones. Ordinary faults neither change the answer nor appear in the log.
bool ContentIsPlayable(const fs::path& assets) {
    const auto faults = LintContent(assets);
    const auto first = std::find_if(faults.begin(), faults.end(), [](const LintFault& f) { return f.stopsTheGame; });
    if (first == faults.end()) return true;
    // Counting starts after the first one, so three fatal faults log the first message followed by
    // "(and 2 more".
    const auto more = std::count_if(first + 1, faults.end(), [](const LintFault& f) { return f.stopsTheGame; });
    std::string what = first->message;
    if (more > 0) what += fmt::format(" (and {} more; encore lint lists them)", more);
    // Row 0 is turned into an empty place, as it names no line.
    engine::Log::FileFault(engine::LogLevel::Error, first->file,
                           first->row > 0 ? fmt::format("row {}", first->row) : "", what);
    return false;
}

// Prints one line per fault as file:row: message, fatal and ordinary ones alike, then a summary
// line.
int RunLint(const fs::path& assets, std::ostream& out) {
    const auto faults = LintContent(assets);
    for (const LintFault& fault : faults) out << fault.file << ":" << fault.row << ": " << fault.message << "\n";
    out << (faults.empty() ? "lint: no faults in " : "lint: " + std::to_string(faults.size()) + " faults in ")
        << assets.string() << std::endl;
    // Meant as a process exit code: an ordinary fault gives 1 just as a fatal one does, so this is
    // stricter than ContentIsPlayable.
    return faults.empty() ? 0 : 1;
}
