#pragma once
// The key-value preference store: typed values by key, kept in memory and committed to
// `prefs.sqlite3` (SQLite, WAL journal, synchronous NORMAL) by the store's writer thread.
//
//   engine::Prefs().SetInt("Day", 2);
//   engine::Prefs().Save();               // hands everything changed since the last save to the writer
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
// A file deleted or replaced while the game runs is noticed by the writer, which writes the whole record again
// into a new file.
//
// The writer. Every member function is for the main thread. Save() copies the changed keys (their values, or
// their deletion, and a pending DeleteAll) into the writer's queue and returns at once: a commit costs tens of
// microseconds of file writes and locks, and now and then a checkpoint that syncs the disk, which on a phone's
// flash can take milliseconds, so it never runs inside the game's part of a frame. The writer commits the
// hand-offs in the order they were made; whatever queued up while it was busy goes into one transaction, whose
// result is the state of the latest save. So the file only moves forward, and a kill at any moment leaves it at
// the state of some earlier save, complete (SQLite commits are atomic). The writer sees only what was handed to
// it, never the values the getters read.
//
// It is one of two, chosen when the engine is built (ENCORE_PREFS_WRITER in the top CMakeLists.txt):
// - a thread of its own (native builds). The SQLite connection belongs to it while it runs: opened before the
//   thread starts, used by the writer alone, and closed after the thread is joined.
// - a writer stepped by the frame loop (builds without threads, such as the browser's, and a native build
//   whose thread cannot start): it commits at the end of the frame (Engine's EndOfFrame phase) what the frame
//   saved. With no engine running there is no frame to wait for, and a save is committed at once.
// Both behave the same to a caller, and the same tests run against each.
//
// Commits are paced: a save after a quiet spell is committed at once (the thread) or at the end of its frame
// (the stepped writer), but the writer then lets at least the commit interval pass before its next commit, so a
// burst of saves (a coin landing every few frames) becomes a few transactions a second instead of one a save.
// Flush() and closing the store (the destructor, OpenPrefs, ClosePrefs) do not wait for the interval: they have
// the queued commits finished at once. A failed commit is logged once, not once per save, and its changes stay
// queued; the next Save() tries them again together with its own. Flush() waits for the writer when a caller
// must know the changes are on disk.
//
// Keys that belong together (a level's close: money, the unlock share and the next level) are changed inside a
// PreferenceStore::Batch: everything set while it is open is handed over by one save when it closes, and the
// writer never splits a save's changes over two transactions.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PreferenceStore {
public:
    static constexpr std::string_view kFileName = "prefs.sqlite3";

    // Opens (or creates) `folder`/prefs.sqlite3, reads every value into memory and starts the writer. The
    // folder is created when missing. Another store of this process that has the same file open finishes its
    // queued commits first, so this one reads everything that store saved.
    // At most this many commits a second in a burst of saves: what a kill loses is the last tenth of a second.
    static constexpr std::chrono::milliseconds kCommitInterval{100};

    explicit PreferenceStore(const std::filesystem::path& folder,
                             std::chrono::milliseconds commitInterval = kCommitInterval);
    // Finishes the commits already handed to the writer, stops it and closes the file. Changes made since the
    // last Save() are dropped: Save() is the only way to the disk.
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
    // Every key with its value as the getters read it, in key order (a replay starts from the whole record).
    using Entry = std::pair<std::string, std::variant<int, float, std::string>>;
    [[nodiscard]] std::vector<Entry> Entries() const;
    // What a key holds, so a caller can check a stored value before reading it.
    enum class Kind { None, Int, Float, String };
    [[nodiscard]] Kind KindOf(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Hands every change since the last save (sets and deletions) to the writer, which commits it in one
    // transaction (at once, or with whatever else queued within the commit interval), and returns without
    // waiting for the disk. Also asks the writer to try again changes whose
    // commit failed. False when they cannot reach the disk as far as the store knows now: it keeps values in
    // memory only, or the writer's last commit failed (logged then; this save retries it). True otherwise,
    // also when there was nothing to write; Flush() says when it is on disk.
    bool Save();
    // Save(), then waits until the writer has tried everything handed to it, without the commit interval. True
    // when all of it is on disk.
    bool Flush();

    // Changes that must reach the disk together or not at all. While a batch is open, Save() (from anywhere: a
    // coin landing, a screen storing its state) hands nothing over; closing the outermost batch saves everything
    // changed since the last save as one transaction. Batches nest.
    //   { PreferenceStore::Batch level(store); store.SetInt("Money", m); store.SetInt("Level", l); }
    class Batch {
    public:
        explicit Batch(PreferenceStore& store);
        ~Batch() { Close(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Closes the batch now; for the outermost one, Save()'s result (true for an inner one).
        bool Close();

    private:
        PreferenceStore* m_store;
    };

    // Called after every commit that reached the disk (the browser build syncs its file system from here). It
    // runs on the writer's side: the writer thread where there is one, else the main thread, at the end of a
    // frame or inside Flush() and closing. Keep it short; it must not call back into the store.
    void SetAfterCommit(std::function<void()> afterCommit);

    // What the writer has done so far: the transactions it committed (each holds whatever had queued up) and
    // the time it spent in commits, failed ones included.
    struct WriterStats {
        unsigned long long commits = 0;
        std::chrono::nanoseconds busy{0};
    };
    [[nodiscard]] WriterStats Stats() const;

    // Changes that are not on disk yet: not saved, queued for the writer, or kept after a failed commit.
    [[nodiscard]] bool HasUnsavedChanges() const;
    // False when the file could not be opened or created: values then live in memory only.
    [[nodiscard]] bool IsPersistent() const { return m_persistent; }
    [[nodiscard]] const std::filesystem::path& FilePath() const { return m_file; }
    // True when the writer is stepped by the frame loop rather than a thread of its own.
    [[nodiscard]] bool WriterIsStepped() const { return m_stepped; }

private:
    using Value = std::variant<int, float, std::string>;
    using ValueMap = std::map<std::string, Value, std::less<>>;
    enum class OpenResult { Ok, NotOurs, Unreachable };

    // Changes on their way to the file: a value to write, or none for a key to delete; `clearAll` first empties
    // the table. A later batch merged into an earlier one wins key by key, and its clearAll drops everything
    // the earlier one held.
    struct Changes {
        bool clearAll = false;
        std::map<std::string, std::optional<Value>, std::less<>> changes;
        [[nodiscard]] bool Empty() const { return !clearAll && changes.empty(); }
        // Empties the table first: what the batch held before is dropped.
        void ClearAll();
        // A value to write, or none to delete the key; a later one for the same key replaces it.
        void Put(const std::string& key, std::optional<Value> value) {
            changes.insert_or_assign(key, std::move(value));
        }
        void Merge(Changes&& later);
    };

    void WaitForOtherStoresOnThisFile();
    void Open();
    OpenResult TryOpen(std::string& reason, ValueMap& values);
    bool TryOpenReadOnly(std::string& reason);
    OpenResult RepairIndex(std::string& reason);
    [[nodiscard]] bool FileIsStillOurs() const;
    OpenResult CheckSchema(bool& empty, std::string& reason);
    int LoadValues(ValueMap& values);  // an SQLite result code
    bool Prepare(std::string& reason);
    void Close();
    std::filesystem::path MoveAside(std::string& error) const;

    void Set(std::string_view key, Value value);
    template <typename T>
    [[nodiscard]] const T* Find(std::string_view key, const char* wantedKind) const;

    // The writer's side. Run() is the thread; StepWriter() is the stepped writer's turn at the end of a frame;
    // WriteQueued() takes what was handed over and commits it (on whichever side the writer runs).
    void StartWriter();
    void StopWriter();
    void Run();
    void StepWriter();
    void CheckpointAfterBurst();
    [[nodiscard]] bool IntervalIsOver() const;
    friend class PrefsFrameStep;
    void WriteQueued(std::unique_lock<std::mutex>& lock);
    bool Commit();
    bool ReopenForWholeRecord();
    void ReportFailure(const std::string& message);
    bool Step(sqlite3_stmt* statement);
    bool WaitForWriter();

    std::filesystem::path m_file;
    std::filesystem::path m_canonicalFile;  // to find the other stores of this process on the same file
    bool m_persistent = false;

    // Main thread: what the getters read and what changed since the last save.
    ValueMap m_values;
    std::set<std::string, std::less<>> m_dirty;  // keys to write (present) or delete (absent) on Save
    bool m_clearAll = false;                     // DeleteAll() since the last save

    // Shared with the writer, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;      // the writer waits for work here
    std::condition_variable m_done;      // Flush waits here for the writer to catch up
    Changes m_queued;                    // handed over and not yet taken by the writer
    unsigned long long m_requested = 0;  // saves that handed something over (or asked for a retry)
    unsigned long long m_completed = 0;  // of those, how many the writer has tried
    int m_waiters = 0;                   // callers waiting for the writer to catch up: no pacing for them
    bool m_writerIdle = false;           // the writer sleeps until a save wakes it
    bool m_failing = false;              // the writer's last commit failed; its changes are kept
    WriterStats m_stats;
    bool m_stop = false;
    std::function<void()> m_afterCommit;  // taken by the writer with each commit
    std::thread m_writer;
    bool m_stepped = false;  // no thread: the frame loop steps the writer (set before any save)
    const std::chrono::milliseconds m_commitInterval;

    // Main thread: open batches; a Save() inside one waits for the outermost to close.
    int m_batchDepth = 0;

    // The writer's own (the main thread is the stepped writer); a writer thread's, which the main thread touches
    // only before the thread starts and after it is joined.
    Changes m_pending;        // taken from the queue and not yet committed
    ValueMap m_record;        // every value as of the latest save taken, to write a replaced file again whole
    bool m_reported = false;  // the current run of failures has been logged
    unsigned m_commitsSinceCheckpoint = 0;
    // The writer's last commit; none yet at the start, so the first save is never held back.
    std::optional<std::chrono::steady_clock::time_point> m_lastCommit;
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
};

// The process's store, in the app's persistent data folder (Platform::PersistentDataPath()), opened
// on first use. The app's quit notification saves it and waits for the disk (Platform::NotifyQuit()).
PreferenceStore& Prefs();
// Replaces the process's store with one in `folder` (tests point it at a temp folder). The previous
// store is closed: what it saved is committed first, changes it never saved are dropped. Returns the new store.
PreferenceStore& OpenPrefs(const std::filesystem::path& folder);
// Closes the process's store the same way; the next Prefs() opens it again.
void ClosePrefs();

}  // namespace engine
