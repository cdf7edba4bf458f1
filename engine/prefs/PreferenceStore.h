#pragma once
// The key-value preference store: typed values by key, kept in memory and committed to
// `prefs.sqlite3` (SQLite, WAL journal, synchronous NORMAL) by Save().
//
//   engine::Prefs().SetInt("Day", 2);
//   engine::Prefs().Save();               // one transaction for everything changed since the last save
//   int day = engine::Prefs().GetInt("Day", 1);
//
// Kinds: a key holds one int, float or string at a time; a Set of another kind replaces the value
// and its kind. A Get of another kind than the key holds (GetFloat on an int key, say) logs a
// warning and returns the default; it never converts. Floats are kept in single precision and read
// back bit for bit. The file is one table any SQLite tool can read:
//   prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), value NOT NULL)
//
// A file that is not a preference database (garbage, a database of another shape, a damaged one) is
// renamed to `prefs.sqlite3.corrupt-<time>` beside it, never deleted; one error line names both
// paths and the store starts empty. A file that cannot be reached at all (no permission, folder
// missing) is left alone: the store then keeps values in memory only and Save() returns false. A file that
// can only be read (a read-only data folder) is read, and one error line says progress cannot be saved.
//
// A file whose key index is damaged while its rows are sound is rebuilt at open (the newest row of a key wins).
// A file deleted or replaced while the game runs is noticed by Save(), which writes the whole record again into a
// new file.
//
// Main thread only.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PreferenceStore {
public:
    static constexpr std::string_view kFileName = "prefs.sqlite3";

    // Opens (or creates) `folder`/prefs.sqlite3 and reads every value into memory. The folder is
    // created when missing.
    explicit PreferenceStore(const std::filesystem::path& folder);
    // Closes the file. Unsaved changes are dropped: Save() is the only write.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    void SetInt(std::string_view key, int value);
    [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetFloat(std::string_view key, float value);
    [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    void SetString(std::string_view key, std::string_view value);
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // True whatever the kind of the value.
    [[nodiscard]] bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Commits every change since the last successful save (sets and deletions) in one transaction.
    // True when everything is on disk (also when there was nothing to write). On failure the error
    // is logged, nothing is written and the changes stay pending for the next Save().
    bool Save();

    [[nodiscard]] bool HasUnsavedChanges() const { return m_clearAll || !m_dirty.empty(); }
    // False when the file could not be opened or created: values then live in memory only.
    [[nodiscard]] bool IsPersistent() const { return m_db != nullptr; }
    [[nodiscard]] const std::filesystem::path& FilePath() const { return m_file; }

private:
    using Value = std::variant<int, float, std::string>;
    enum class OpenResult { Ok, NotOurs, Unreachable };

    void Open();
    OpenResult TryOpen(std::string& reason);
    bool TryOpenReadOnly(std::string& reason);
    OpenResult RepairIndex(std::string& reason);
    [[nodiscard]] bool FileIsStillOurs() const;
    OpenResult CheckSchema(bool& empty, std::string& reason);
    int LoadValues();  // an SQLite result code
    bool Prepare(std::string& reason);
    void Close();
    std::filesystem::path MoveAside(std::string& error) const;

    void Set(std::string_view key, Value value);
    template <typename T>
    [[nodiscard]] const T* Find(std::string_view key, const char* wantedKind) const;
    bool Step(sqlite3_stmt* statement);

    std::filesystem::path m_file;
    // The file we opened, to notice one deleted or replaced under us.
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_rollback = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    sqlite3_stmt* m_deleteAll = nullptr;

    std::map<std::string, Value, std::less<>> m_values;
    std::set<std::string, std::less<>> m_dirty;  // keys to write (present) or delete (absent) on Save
    bool m_clearAll = false;                     // DeleteAll() since the last save
};

// The process's store, in the app's persistent data folder (Platform::PersistentDataPath()), opened
// on first use. The app's quit notification saves it (Platform::NotifyQuit()).
PreferenceStore& Prefs();
// Replaces the process's store with one in `folder` (tests point it at a temp folder). The previous
// store is closed without saving. Returns the new store.
PreferenceStore& OpenPrefs(const std::filesystem::path& folder);
// Closes the process's store without saving; the next Prefs() opens it again.
void ClosePrefs();

}  // namespace engine
