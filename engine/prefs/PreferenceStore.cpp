#include "engine/prefs/PreferenceStore.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <pthread.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Which writer this build has (set by ENCORE_PREFS_WRITER in the top CMakeLists.txt).
#if defined(ENCORE_PREFS_FRAME_WRITER)
constexpr bool kWriterThread = false;
#else
constexpr bool kWriterThread = true;
#endif

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), "
    "value NOT NULL)";
// The game is the only writer; a lock held longer than this is another program poking at the file.
constexpr int kBusyTimeoutMs = 250;
// The journal stays small. After a burst of commits, once the writer has had a quiet second, it folds the journal
// into the file and empties it; a checkpoint inside every few commits would instead cost the commits that follow
// it the disk's sync (ten times their usual time here). SQLite's own checkpoint every 1000 pages still bounds a
// burst that never pauses, and what a checkpoint leaves is cut back to this size.
constexpr std::chrono::seconds kQuietSpell{1};
constexpr int kJournalSizeLimit = 256 * 1024;
// SQLite keeps no NaN (it turns one into NULL), so a NaN float is written as this text.
constexpr std::string_view kNaNText = "NaN";

// Our table, as written by kCreateTable, from the column list on: a table that differs anywhere (another CHECK, a
// default, WITHOUT ROWID) is not ours. Runs of blanks count as one, and none is needed beside brackets and commas.
std::string TableShape(std::string_view sql) {
    const size_t open = sql.find('(');
    if (open == std::string_view::npos) return {};
    std::string shape;
    bool blank = false;
    for (const char c : sql.substr(open)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            blank = true;
            continue;
        }
        const bool tight = c == '(' || c == ')' || c == ',';
        if (blank && !tight && !shape.empty() && shape.back() != '(' && shape.back() != ',') shape += ' ';
        blank = false;
        shape += c;
    }
    return shape;
}

// A commit that failed for one of these may succeed when tried again (a lock let go, room made on the disk).
bool RetryMayMend(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_NOMEM:
        case SQLITE_INTERRUPT:
        case SQLITE_PROTOCOL:
            return true;
        default:
            return false;
    }
}

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string_view();
}

const char* KindName(const std::variant<int, float, std::string>& value) {
    switch (value.index()) {
        case 0:
            return "int";
        case 1:
            return "float";
        default:
            return "string";
    }
}

// Equal down to the bit, so that 0.0f over -0.0f still counts as a change.
bool SameValue(const std::variant<int, float, std::string>& a, const std::variant<int, float, std::string>& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        const float fb = std::get<float>(b);
        return std::memcmp(fa, &fb, sizeof(float)) == 0;
    }
    return a == b;
}

// Runs a query and hands each row to `row`; the result code of the whole run (SQLITE_OK when done).
int ForEachRow(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) row(statement);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string Timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::filesystem::path Canonical(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(file, error);
    if (error) canonical = std::filesystem::absolute(file, error).lexically_normal();
    return canonical;
}

// The stores open in this process. Never destroyed: a store may still close while the process exits.
struct OpenStores {
    std::mutex mutex;
    std::vector<PreferenceStore*> stores;
};

OpenStores& Opened() {
    static auto* opened = new OpenStores;
    return *opened;
}

}  // namespace

// Steps the writers of this process's stores at the end of every frame of the engine that owns it.
class PrefsFrameStep final : public Subsystem {
public:
    explicit PrefsFrameStep(Engine& engine) : m_engine(engine) { engine.Schedule(FramePhase::EndOfFrame, this); }
    ~PrefsFrameStep() override { m_engine.Unschedule(this); }
    PrefsFrameStep(const PrefsFrameStep&) = delete;
    PrefsFrameStep& operator=(const PrefsFrameStep&) = delete;

    void Tick(FramePhase) override {
        OpenStores& opened = Opened();
        const std::lock_guard lock(opened.mutex);
        for (PreferenceStore* store : opened.stores)
            if (store->m_stepped) store->StepWriter();
    }

private:
    Engine& m_engine;
};

PreferenceStore::PreferenceStore(const std::filesystem::path& folder, std::chrono::milliseconds commitInterval)
    : m_file(folder / kFileName), m_canonicalFile(Canonical(m_file)), m_commitInterval(commitInterval) {
    WaitForOtherStoresOnThisFile();
    Open();
    m_persistent = m_db != nullptr;
    if (m_persistent) StartWriter();
}

PreferenceStore::~PreferenceStore() {
    StopWriter();
    Close();
    OpenStores& opened = Opened();
    const std::lock_guard lock(opened.mutex);
    std::erase(opened.stores, this);
}

void PreferenceStore::WaitForOtherStoresOnThisFile() {
    OpenStores& opened = Opened();
    const std::lock_guard lock(opened.mutex);
    // What they saved may still be on its way to the file: let it arrive before this store reads it.
    for (PreferenceStore* other : opened.stores)
        if (other->m_canonicalFile == m_canonicalFile) other->WaitForWriter();
    opened.stores.push_back(this);
}

void PreferenceStore::Open() {
    std::error_code error;
    std::filesystem::create_directories(m_file.parent_path(), error);
    if (error) {
        Log::Error("prefs: cannot create the folder {}: {}; preferences are kept in memory only",
                   m_file.parent_path().string(), error.message());
        return;
    }

    std::string reason;
    OpenResult result = TryOpen(reason, m_values);
    if (result == OpenResult::Ok) return;
    Close();
    m_values.clear();
    if (result == OpenResult::Unreachable) {
        // A read-only folder or file: the player's progress is still there to read.
        std::string readOnlyReason;
        if (std::filesystem::exists(m_file, error) && TryOpenReadOnly(readOnlyReason)) {
            Log::Error("prefs: {} can only be read ({}); your progress is loaded but cannot be saved",
                       m_file.string(), reason);
            return;
        }
        Close();
        m_values.clear();
        Log::Error("prefs: cannot open {}: {}; preferences are kept in memory only", m_file.string(), reason);
        return;
    }

    std::string moveError;
    const std::filesystem::path aside = MoveAside(moveError);
    if (aside.empty()) {
        Log::Error(
            "prefs: {} is not a preference database ({}) and cannot be moved aside ({}); preferences are "
            "kept in memory only",
            m_file.string(), reason, moveError);
        return;
    }
    Log::Error("prefs: {} is not a preference database ({}); moved it to {} and started a fresh store",
               m_file.string(), reason, aside.string());

    result = TryOpen(reason, m_values);
    if (result != OpenResult::Ok) {
        Close();
        m_values.clear();
        Log::Error("prefs: cannot create {}: {}; preferences are kept in memory only", m_file.string(), reason);
    }
}

PreferenceStore::OpenResult PreferenceStore::TryOpen(std::string& reason, ValueMap& values) {
    const auto fail = [&](int rc) {
        reason = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        return IsDamage(rc) ? OpenResult::NotOurs : OpenResult::Unreachable;
    };

    // Serialized: the connection passes from the opening thread to the writer and back at close; SQLite's own
    // mutex makes sure no slip in that hand-over can ever use it from two threads at once.
    int rc = sqlite3_open_v2(m_file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    // SQLite opens a write-protected file for reading only, without a word: every commit would then fail.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        reason = "the file is read-only";
        return OpenResult::Unreachable;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // Until the file is known to be ours nothing may change it, not even a checkpoint on close:
    // a file that goes aside must go as the player had it.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // The first read of the file: garbage shows up here as "file is not a database".
    std::string check;
    rc = ForEachRow(m_db, "PRAGMA quick_check", [&](sqlite3_stmt* row) {
        if (!check.empty()) check += "; ";
        check += ColumnText(row, 0);
    });
    if (rc != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        reason = "damaged: " + check;
        return OpenResult::NotOurs;
    }
    bool empty = false;
    if (const OpenResult schema = CheckSchema(empty, reason); schema != OpenResult::Ok) return schema;
    // quick_check reads the rows but not the indexes; a key index that lost a row would let a save add a second
    // row for the key, which every later open ignores.
    if (!empty)
        if (const OpenResult index = RepairIndex(reason); index != OpenResult::Ok) return index;

    std::string journal;
    rc = ForEachRow(m_db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* row) { journal = ColumnText(row, 0); });
    if (rc != SQLITE_OK) return fail(rc);
    if (journal != "wal")
        Log::Warning("prefs: {} cannot use a WAL journal here; it uses {}", m_file.string(), journal);
    const std::string settings =
        "PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=" + std::to_string(kJournalSizeLimit);
    rc = sqlite3_exec(m_db, settings.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    // A game that was killed never checkpointed: fold in what its journal holds, and cut the journal back.
    sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (empty) {
        rc = sqlite3_exec(m_db, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    rc = LoadValues(values);
    if (rc != SQLITE_OK) return fail(rc);
    if (!Prepare(reason)) return OpenResult::Unreachable;
    struct stat info {};
    if (::stat(m_file.c_str(), &info) == 0) {
        m_device = static_cast<unsigned long long>(info.st_dev);
        m_inode = static_cast<unsigned long long>(info.st_ino);
    }
    return OpenResult::Ok;
}

PreferenceStore::OpenResult PreferenceStore::RepairIndex(std::string& reason) {
    std::string check;
    int rc = ForEachRow(m_db, "PRAGMA integrity_check", [&](sqlite3_stmt* row) {
        if (!check.empty()) check += "; ";
        check += ColumnText(row, 0);
    });
    if (rc != SQLITE_OK) {
        reason = sqlite3_errmsg(m_db);
        return IsDamage(rc) ? OpenResult::NotOurs : OpenResult::Unreachable;
    }
    if (check == "ok") return OpenResult::Ok;
    // The rows are sound (quick_check passed): copy them, in the order they were written, into a fresh table.
    // A key that has two rows keeps its newest.
    const std::string rebuild = std::string("BEGIN IMMEDIATE; ") + "CREATE TABLE prefs_rebuilt" +
                                (kCreateTable + std::string_view("CREATE TABLE prefs").size()) +
                                "; INSERT OR REPLACE INTO prefs_rebuilt(key, kind, value) "
                                "SELECT key, kind, value FROM prefs NOT INDEXED ORDER BY rowid; "
                                "DROP TABLE prefs; ALTER TABLE prefs_rebuilt RENAME TO prefs; COMMIT";
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    rc = sqlite3_exec(m_db, rebuild.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        reason = std::string("damaged index that cannot be rebuilt: ") + sqlite3_errmsg(m_db);
        if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return IsDamage(rc) ? OpenResult::NotOurs : OpenResult::Unreachable;
    }
    check.clear();
    rc = ForEachRow(m_db, "PRAGMA integrity_check", [&](sqlite3_stmt* row) { check += ColumnText(row, 0); });
    if (rc != SQLITE_OK || check != "ok") {
        reason = "damaged: " + check;
        return OpenResult::NotOurs;
    }
    Log::Warning("prefs: {} had a damaged key index; rebuilt it, keeping every value", m_file.string());
    return OpenResult::Ok;
}

bool PreferenceStore::TryOpenReadOnly(std::string& reason) {
    Close();
    m_values.clear();
    // Without write access there may be no room for a lock file either: immutable reads need none.
    const std::string uris[] = {"file:" + m_file.string() + "?mode=ro", "file:" + m_file.string() + "?immutable=1"};
    for (const std::string& uri : uris) {
        int rc = sqlite3_open_v2(uri.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) {
            bool empty = false;
            std::string schemaReason;
            if (CheckSchema(empty, schemaReason) == OpenResult::Ok && !empty && LoadValues(m_values) == SQLITE_OK) {
                Close();  // read; nothing is ever written through it
                return true;
            }
            m_values.clear();
        }
        reason = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        Close();
    }
    return false;
}

bool PreferenceStore::FileIsStillOurs() const {
    struct stat info {};
    if (::stat(m_file.c_str(), &info) != 0) return false;
    return static_cast<unsigned long long>(info.st_dev) == m_device &&
           static_cast<unsigned long long>(info.st_ino) == m_inode;
}

PreferenceStore::OpenResult PreferenceStore::CheckSchema(bool& empty, std::string& reason) {
    const auto fail = [&](int rc) {
        reason = sqlite3_errmsg(m_db);
        return IsDamage(rc) ? OpenResult::NotOurs : OpenResult::Unreachable;
    };

    bool hasPrefs = false;
    int otherTables = 0;
    int rc = ForEachRow(m_db, "SELECT name FROM sqlite_master WHERE type = 'table'", [&](sqlite3_stmt* row) {
        if (ColumnText(row, 0) == "prefs")
            hasPrefs = true;
        else
            ++otherTables;
    });
    if (rc != SQLITE_OK) return fail(rc);
    if (!hasPrefs) {
        if (otherTables > 0) {
            reason = "it holds other tables and no prefs table";
            return OpenResult::NotOurs;
        }
        empty = true;
        return OpenResult::Ok;
    }

    // The columns must be ours: key (the primary key), kind, value.
    std::string shape;
    rc = ForEachRow(m_db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* row) {
        if (!shape.empty()) shape += ",";
        shape += ColumnText(row, 1);
        if (sqlite3_column_int(row, 5) != 0) shape += "*";
    });
    if (rc != SQLITE_OK) return fail(rc);
    if (shape != "key*,kind,value") {
        reason = "its prefs table has the columns (" + shape + ")";
        return OpenResult::NotOurs;
    }
    // The same columns are not enough: another constraint would refuse a commit some day, and every one after.
    std::string sql;
    rc = ForEachRow(m_db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'prefs'",
                    [&](sqlite3_stmt* row) { sql = ColumnText(row, 0); });
    if (rc != SQLITE_OK) return fail(rc);
    if (TableShape(sql) != TableShape(kCreateTable)) {
        constexpr size_t kExcerpt = 160;
        reason = "its prefs table is not the game's: " + sql.substr(0, kExcerpt) + (sql.size() > kExcerpt ? "..." : "");
        return OpenResult::NotOurs;
    }
    return OpenResult::Ok;
}

int PreferenceStore::LoadValues(ValueMap& values) {
    return ForEachRow(m_db, "SELECT key, kind, value FROM prefs", [&](sqlite3_stmt* row) {
        const std::string key(ColumnText(row, 0));
        const std::string_view kind = ColumnText(row, 1);
        const int type = sqlite3_column_type(row, 2);
        if (kind == "int" && type == SQLITE_INTEGER) {
            const sqlite3_int64 value = sqlite3_column_int64(row, 2);
            if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
                values.emplace(key, static_cast<int>(value));
                return;
            }
        } else if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            // Written from a float, so the narrowing gives back the very same float.
            values.emplace(key, static_cast<float>(sqlite3_column_double(row, 2)));
            return;
        } else if (kind == "float" && type == SQLITE_TEXT && ColumnText(row, 2) == kNaNText) {
            values.emplace(key, std::numeric_limits<float>::quiet_NaN());
            return;
        } else if (kind == "string" && type == SQLITE_TEXT) {
            values.emplace(key, std::string(ColumnText(row, 2)));
            return;
        }
        // Someone edited the file by hand: skip the row, the game reads its default.
        Log::Error("prefs: {}: the value of \"{}\" is not a valid {}; ignoring it", m_file.string(), key, kind);
    });
}

bool PreferenceStore::Prepare(std::string& reason) {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&m_begin, "BEGIN IMMEDIATE"},
        {&m_commit, "COMMIT"},
        {&m_rollback, "ROLLBACK"},
        // REPLACE rather than an upsert clause: the same result on this table, and markedly cheaper per save.
        {&m_upsert, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"},
        {&m_delete, "DELETE FROM prefs WHERE key = ?1"},
        {&m_deleteAll, "DELETE FROM prefs"},
    };
    for (const auto& [statement, sql] : statements) {
        if (sqlite3_prepare_v2(m_db, sql, -1, statement, nullptr) != SQLITE_OK) {
            reason = sqlite3_errmsg(m_db);
            return false;
        }
    }
    return true;
}

void PreferenceStore::Close() {
    for (sqlite3_stmt** statement : {&m_begin, &m_commit, &m_rollback, &m_upsert, &m_delete, &m_deleteAll}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    sqlite3_close(m_db);
    m_db = nullptr;
}

std::filesystem::path PreferenceStore::MoveAside(std::string& error) const {
    const std::string stem = m_file.string() + ".corrupt-" + Timestamp();
    std::filesystem::path aside = stem;
    for (int n = 2; std::filesystem::exists(aside); ++n) aside = stem + "-" + std::to_string(n);

    std::error_code code;
    std::filesystem::rename(m_file, aside, code);
    if (code) {
        error = code.message();
        return {};
    }
    // A journal left beside the bad file belongs to it: keep them together, and keep it away from
    // the fresh database, which would otherwise try to replay it.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path companion = m_file.string() + suffix;
        if (std::filesystem::exists(companion, code)) std::filesystem::rename(companion, aside.string() + suffix, code);
    }
    return aside;
}

void PreferenceStore::Set(std::string_view key, Value value) {
    const auto it = m_values.find(key);
    if (it != m_values.end()) {
        if (SameValue(it->second, value)) return;
        it->second = std::move(value);
    } else {
        m_values.emplace(std::string(key), std::move(value));
    }
    m_dirty.emplace(key);
}

template <typename T>
const T* PreferenceStore::Find(std::string_view key, const char* wantedKind) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return nullptr;
    if (const T* value = std::get_if<T>(&it->second)) return value;
    Log::Warning("prefs: \"{}\" holds kind '{}', not '{}'; reading the default", key, KindName(it->second),
                 wantedKind);
    return nullptr;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    Set(key, value);
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    const int* value = Find<int>(key, "int");
    return value ? *value : defaultValue;
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const float* value = Find<float>(key, "float");
    return value ? *value : defaultValue;
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* value = Find<std::string>(key, "string");
    return value ? *value : std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

std::vector<PreferenceStore::Entry> PreferenceStore::Entries() const {
    return {m_values.begin(), m_values.end()};
}

PreferenceStore::Kind PreferenceStore::KindOf(std::string_view key) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return Kind::None;
    switch (it->second.index()) {
        case 0:
            return Kind::Int;
        case 1:
            return Kind::Float;
        default:
            return Kind::String;
    }
}

void PreferenceStore::DeleteKey(std::string_view key) {
    // Marked even when absent from memory: a row skipped at load still leaves the file.
    if (const auto it = m_values.find(key); it != m_values.end()) m_values.erase(it);
    m_dirty.emplace(key);
}

void PreferenceStore::DeleteAll() {
    m_values.clear();
    m_dirty.clear();
    m_clearAll = true;
}

void PreferenceStore::Changes::ClearAll() {
    clearAll = true;
    changes.clear();
}

void PreferenceStore::Changes::Merge(Changes&& later) {
    if (later.clearAll) ClearAll();
    for (auto& [key, value] : later.changes) Put(key, std::move(value));
}

bool PreferenceStore::Save() {
    const bool changed = m_clearAll || !m_dirty.empty();
    if (!m_persistent) return !changed;  // memory only; said so when opening
    if (m_batchDepth > 0) {
        // Keys of an open batch go together: this save is the batch's, when it closes.
        const std::lock_guard lock(m_mutex);
        return !m_failing;
    }

    bool failing = false;
    bool wake = false;
    {
        // Straight into the queue: a key saved again before the writer took it (the money, coin after coin)
        // only has its value replaced. The writer holds the lock just long enough to take the queue.
        const std::lock_guard lock(m_mutex);
        failing = m_failing;
        if (!changed && !failing) return true;
        if (m_clearAll) m_queued.ClearAll();
        for (const std::string& key : m_dirty) {
            const auto it = m_values.find(key);
            m_queued.Put(key, it == m_values.end() ? std::nullopt : std::optional<Value>(it->second));
        }
        ++m_requested;
        wake = m_writerIdle;
    }
    m_dirty.clear();
    m_clearAll = false;

    if (m_stepped) {
        // The end of this frame commits it; with no frame loop running there is nothing to wait for.
        if (Engine::HasCurrent()) {
            Engine::Current().GetSubsystem<PrefsFrameStep>();
            return !failing;
        }
        return WaitForWriter();
    }
    // A writer that is committing or pacing looks at the queue again by itself.
    if (wake) m_wake.notify_one();
    return !failing;
}

PreferenceStore::Batch::Batch(PreferenceStore& store) : m_store(&store) {
    ++m_store->m_batchDepth;
}

bool PreferenceStore::Batch::Close() {
    if (!m_store) return true;
    PreferenceStore& store = *std::exchange(m_store, nullptr);
    if (--store.m_batchDepth > 0) return true;
    // Saved whether or not someone asked inside: what the batch set belongs on disk together.
    return store.Save();
}

void PreferenceStore::SetAfterCommit(std::function<void()> afterCommit) {
    const std::lock_guard lock(m_mutex);
    m_afterCommit = std::move(afterCommit);
}

bool PreferenceStore::Flush() {
    const bool handedOver = Save();
    if (!m_persistent) return handedOver;
    return WaitForWriter();
}

bool PreferenceStore::WaitForWriter() {
    std::unique_lock lock(m_mutex);
    if (m_completed == m_requested) return !m_failing;
    if (m_stepped) {
        // The stepped writer's turn comes now, without the interval.
        WriteQueued(lock);
        return !m_failing;
    }
    ++m_waiters;
    m_wake.notify_one();  // a pacing writer commits now
    m_done.wait(lock, [this] { return m_completed == m_requested; });
    --m_waiters;
    return !m_failing;
}

bool PreferenceStore::HasUnsavedChanges() const {
    if (m_clearAll || !m_dirty.empty()) return true;
    const std::lock_guard lock(m_mutex);
    return m_completed != m_requested || m_failing;
}

PreferenceStore::WriterStats PreferenceStore::Stats() const {
    const std::lock_guard lock(m_mutex);
    return m_stats;
}

void PreferenceStore::StartWriter() {
    m_record = m_values;
    m_stepped = true;
    if (!kWriterThread) return;
    try {
        m_writer = std::thread([this] { Run(); });
        m_stepped = false;
    } catch (const std::system_error& error) {
        Log::Error("prefs: cannot start the writer thread ({}); {} is written at the end of each frame instead",
                   error.what(), m_file.string());
    }
}

void PreferenceStore::StopWriter() {
    if (m_stepped) {
        WaitForWriter();  // closing commits everything handed over
        return;
    }
    if (!m_writer.joinable()) return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_writer.join();  // it leaves once everything queued is tried
}

bool PreferenceStore::IntervalIsOver() const {
    return !m_lastCommit || std::chrono::steady_clock::now() >= *m_lastCommit + m_commitInterval;
}

void PreferenceStore::Run() {
    pthread_setname_np(pthread_self(), "prefs-writer");  // how profilers and debuggers list it
    std::unique_lock lock(m_mutex);
    const auto work = [this] { return m_stop || m_completed != m_requested; };
    for (;;) {
        m_writerIdle = true;
        if (m_commitsSinceCheckpoint == 0) {
            m_wake.wait(lock, work);
        } else if (!m_wake.wait_for(lock, kQuietSpell, work)) {
            lock.unlock();
            CheckpointAfterBurst();
            lock.lock();
            continue;
        }
        m_writerIdle = false;
        if (m_completed == m_requested) return;
        // The saves of a burst queue up behind the last commit until the interval is over; someone waiting for
        // the disk, or closing the store, ends the wait. Before the first commit there is nothing to wait for.
        if (m_lastCommit)
            m_wake.wait_until(lock, *m_lastCommit + m_commitInterval, [this] { return m_stop || m_waiters > 0; });
        WriteQueued(lock);
    }
}

void PreferenceStore::StepWriter() {
    std::unique_lock lock(m_mutex);
    if (m_completed == m_requested) {
        lock.unlock();
        if (m_commitsSinceCheckpoint > 0 && m_lastCommit &&
            std::chrono::steady_clock::now() >= *m_lastCommit + kQuietSpell)
            CheckpointAfterBurst();
        return;
    }
    if (IntervalIsOver()) WriteQueued(lock);
}

void PreferenceStore::CheckpointAfterBurst() {
    m_commitsSinceCheckpoint = 0;
    // Another program reading the file can make it wait or give up; the next burst tries again.
    if (m_db) sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void PreferenceStore::WriteQueued(std::unique_lock<std::mutex>& lock) {
    // Everything queued since the last look goes into one transaction: the state of the latest save.
    const unsigned long long request = m_requested;
    Changes taken = std::exchange(m_queued, Changes{});
    const std::function<void()> afterCommit = m_afterCommit;
    lock.unlock();

    if (taken.clearAll) m_record.clear();
    for (const auto& [key, value] : taken.changes) {
        if (value) {
            m_record.insert_or_assign(key, *value);
        } else if (const auto it = m_record.find(key); it != m_record.end()) {
            m_record.erase(it);
        }
    }
    m_pending.Merge(std::move(taken));
    const auto start = std::chrono::steady_clock::now();
    const bool written = !m_pending.Empty();
    const bool ok = !written || Commit();
    const auto end = std::chrono::steady_clock::now();
    if (written) m_lastCommit = end;
    if (written && ok && afterCommit) afterCommit();

    lock.lock();
    m_completed = request;
    m_failing = !ok;
    m_stats.busy += std::chrono::duration_cast<std::chrono::nanoseconds>(end - start);
    if (written && ok) ++m_stats.commits;
    m_done.notify_all();
}

void PreferenceStore::ReportFailure(const std::string& message) {
    // Once for a run of failures: with a save per landed coin, a line per save would flood the log.
    if (m_reported) return;
    m_reported = true;
    Log::Write(LogLevel::Error, message);
}

bool PreferenceStore::ReopenForWholeRecord() {
    // Deleted or replaced under us: a commit into the old file would vanish with it. Start a new file and write
    // the whole record into it.
    if (m_db)
        Log::Warning("prefs: {} was removed while the game ran; writing every value into a new file", m_file.string());
    Close();
    std::error_code folderError;  // the whole data folder may have gone
    std::filesystem::create_directories(m_file.parent_path(), folderError);
    ValueMap found;  // what a file put in its place holds gives way to the record
    std::string reason;
    if (TryOpen(reason, found) != OpenResult::Ok) {
        Close();
        ReportFailure(fmt::format("prefs: cannot create {}: {}; the changes stay pending", m_file.string(), reason));
        return false;
    }
    m_pending.ClearAll();
    for (const auto& [key, value] : m_record) m_pending.Put(key, value);
    return true;
}

bool PreferenceStore::Step(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

bool PreferenceStore::Commit() {
    if ((!m_db || !FileIsStillOurs()) && !ReopenForWholeRecord()) return false;

    bool ok = Step(m_begin);
    if (ok && m_pending.clearAll) ok = Step(m_deleteAll);
    for (auto change = m_pending.changes.begin(); ok && change != m_pending.changes.end(); ++change) {
        const std::string& key = change->first;
        if (!change->second) {
            sqlite3_bind_text(m_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            ok = Step(m_delete);
            continue;
        }
        const Value& value = *change->second;
        sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_upsert, 2, KindName(value), -1, SQLITE_STATIC);
        if (const int* number = std::get_if<int>(&value)) {
            sqlite3_bind_int(m_upsert, 3, *number);
        } else if (const float* real = std::get_if<float>(&value)) {
            if (std::isnan(*real))
                sqlite3_bind_text(m_upsert, 3, kNaNText.data(), static_cast<int>(kNaNText.size()), SQLITE_STATIC);
            else
                sqlite3_bind_double(m_upsert, 3, static_cast<double>(*real));
        } else {
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_text(m_upsert, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        ok = Step(m_upsert);
    }
    if (ok) ok = Step(m_commit);

    if (!ok) {
        const std::string error = sqlite3_errmsg(m_db);
        const int rc = sqlite3_extended_errcode(m_db);
        if (!sqlite3_get_autocommit(m_db)) Step(m_rollback);
        if (RetryMayMend(rc))
            ReportFailure(
                fmt::format("prefs: cannot save {}: {}; the changes stay pending and are tried again "
                            "with the next save",
                            m_file.string(), error));
        else
            ReportFailure(
                fmt::format("prefs: cannot save {}: {}; trying again cannot mend this, so progress is "
                            "not saved from here on",
                            m_file.string(), error));
        return false;
    }
    m_pending = Changes{};
    ++m_commitsSinceCheckpoint;
    if (m_reported) {
        m_reported = false;
        Log::Info("prefs: {} is saved again, with every change kept while it failed", m_file.string());
    }
    return true;
}

}  // namespace engine
