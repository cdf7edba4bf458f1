#include "engine/prefs/PreferenceStore.h"
#include "tests/support/Frames.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using engine::PreferenceStore;

namespace {

// Binary mode keeps the bytes exact, since callers compare whole database files. A file that
// cannot be opened reads as an empty string, so a test that must tell missing from empty needs
// fs::exists as well.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Replaces earlier content. The temporary stream is closed at the end of the statement, so the
// bytes are in the file before the next call opens it.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

using fixture::kFrame;

// A second, plain SQLite connection: what any tool (or a crash survivor) sees in the file.
class RawDb {
public:
    // sqlite3_open creates a missing database, which is what lets the bad-file cases build theirs
    // from nothing.
    explicit RawDb(const fs::path& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &m_db), SQLITE_OK); }
    ~RawDb() { sqlite3_close(m_db); }
    // Hands back the SQLite result code unchecked, so a test can assert success or refusal as it
    // needs. One string may hold several statements separated by semicolons.
    int Exec(const std::string& sql) { return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr); }
    // Every row as "key|kind|value|sqlite type", sorted by key.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        sqlite3_stmt* statement = nullptr;
        // typeof() shows how SQLite really stored the value: the integer 3 and the text '3' would
        // otherwise print the same row.
        EXPECT_EQ(sqlite3_prepare_v2(m_db, "SELECT key, kind, value, typeof(value) FROM prefs ORDER BY key", -1,
                                     &statement, nullptr),
                  SQLITE_OK);
        // An error ends this loop just as the last row does, so a failed read shows up as missing
        // rows in the caller's comparison.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < 4; ++i) {
                // The text is fetched before its length, because the conversion to text can change
                // the byte count. Passing that length on keeps keys with a NUL inside whole, and a
                // SQL NULL becomes an empty string.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                row += std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, i)));
                if (i < 3) row += "|";
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        return rows;
    }
    std::string Pragma(const std::string& name) {
        std::string value;
        sqlite3_exec(
            m_db, ("PRAGMA " + name).c_str(),
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                // Any value but zero would make sqlite3_exec stop with an abort.
                return 0;
            },
            &value, nullptr);
        return value;
    }

    // Every value of one column of a query, in order.
    std::vector<std::string> Column(const std::string& sql) {
        std::vector<std::string> values;
        // The lambda captures nothing so that it converts to the C callback type; the vector
        // travels through the void pointer instead.
        sqlite3_exec(
            m_db, sql.c_str(),
            [](void* out, int, char** row, char**) {
                static_cast<std::vector<std::string>*>(out)->push_back(row[0] ? row[0] : "");
                return 0;
            },
            &values, nullptr);
        return values;
    }

private:
    sqlite3* m_db = nullptr;
};

// Holds the file's write lock, as another program would, so the store's writer waits in its commit; lets go
// from another thread after `ms`, while the main thread is stuck in a call that waits for the writer.
class WriteLock {
public:
    // IMMEDIATE takes the write lock right here rather than at a first write. In WAL mode other
    // connections can still read meanwhile; only writers have to wait.
    explicit WriteLock(const fs::path& file) : m_db(file) { EXPECT_EQ(m_db.Exec("BEGIN IMMEDIATE"), SQLITE_OK); }
    ~WriteLock() {
        // The thread uses m_db, so it must end before the members are destroyed. Without a
        // ReleaseAfter() call there is nothing to join, and closing the connection rolls the
        // transaction back.
        if (m_releaser.joinable()) m_releaser.join();
    }
    // Returns at once; the rollback happens on the new thread. Call it at most once per lock,
    // since assigning over a running std::thread terminates the process.
    void ReleaseAfter(int ms) {
        m_releaser = std::thread([this, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            m_db.Exec("ROLLBACK");
        });
    }

private:
    RawDb m_db;
    std::thread m_releaser;
};

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X's, so this has to be a writable array, and
        // m_dir is taken from it only afterwards.
        char pattern[] = "/tmp/encore-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_file = m_dir / "prefs.sqlite3";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Lists the databases that were moved aside. Their -wal and -shm companions are left out, so
    // the size is the number of moves. The order is whatever the directory gives; sort before
    // comparing.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(m_dir))
            if (const std::string name = entry.path().filename().string();
                name.starts_with("prefs.sqlite3.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
                files.push_back(entry.path());
        return files;
    }

    // A frame loop, as the game has: the stepped writer commits at the end of its frames.
    std::optional<engine::Engine> m_engine{std::in_place};
    void Step() { m_engine->Step(kFrame); }
    fs::path m_dir;
    fs::path m_file;
};

TEST_F(PreferenceStoreTest, SavedValuesSurviveAReopen) {
    {
        PreferenceStore store(m_dir);
        EXPECT_TRUE(store.IsPersistent());
        store.SetInt("Day", 3);
        store.SetInt("Money", -25);
        // 0.75 is exact in binary, so both the float comparison and the printed "0.75" below can
        // be strict.
        store.SetFloat("CurUnlockValue", 0.75f);
        store.SetString("MelloLanguageSetting_SAVEKEY", "French");
        // An empty string is a stored value, not a missing key: after the reopen HasKey is true
        // and the caller's default is not used.
        store.SetString("Empty", "");
        store.SetInt("Gone", 1);
        store.SetInt("Changes", 1);
        ASSERT_TRUE(store.Save());
        // These two edits touch rows that the Save above already handed over, so the second commit
        // has to remove one row and change the kind of another.
        store.DeleteKey("Gone");
        store.SetString("Changes", "now a string");
        EXPECT_TRUE(store.HasUnsavedChanges());
        ASSERT_TRUE(store.Flush());
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
    PreferenceStore store(m_dir);
    EXPECT_EQ(store.GetInt("Day", 1), 3);
    EXPECT_EQ(store.GetInt("Money"), -25);
    EXPECT_EQ(store.GetFloat("CurUnlockValue"), 0.75f);
    EXPECT_EQ(store.GetString("MelloLanguageSetting_SAVEKEY"), "French");
    EXPECT_TRUE(store.HasKey("Empty"));
    EXPECT_EQ(store.GetString("Empty", "default"), "");
    EXPECT_FALSE(store.HasKey("Gone"));
    EXPECT_EQ(store.GetString("Changes"), "now a string");
    EXPECT_EQ(store.GetInt("Missing", 42), 42);

    // The file is the documented table, readable by any SQLite tool.
    RawDb raw(m_file);
    // Asked over a separate connection: WAL is recorded in the file itself, so it shows what the
    // store set up.
    EXPECT_EQ(raw.Pragma("journal_mode"), "wal");
    EXPECT_EQ(raw.Rows(), (std::vector<std::string>{
                              "Changes|string|now a string|text",
                              "CurUnlockValue|float|0.75|real",
                              "Day|int|3|integer",
                              "Empty|string||text",
                              "MelloLanguageSetting_SAVEKEY|string|French|text",
                              "Money|int|-25|integer",
                          }));
    EXPECT_NE(raw.Exec("INSERT INTO prefs VALUES('x', 'bool', 1)"), SQLITE_OK) << "the kind is checked";
}

TEST_F(PreferenceStoreTest, UnsavedChangesAreNotOnDisk) {
    {
        PreferenceStore store(m_dir);
        store.SetInt("Level", 2);
        ASSERT_TRUE(store.Flush());
        store.SetInt("Level", 3);
        store.SetInt("Money", 100);
        // Clears memory only. Without a Save the committed row stays, which the raw read below
        // shows while the store is still open.
        store.DeleteAll();
        store.SetInt("Other", 1);
        EXPECT_EQ(RawDb(m_file).Rows(), (std::vector<std::string>{"Level|int|2|integer"}));
    }  // closed without Save
    PreferenceStore store(m_dir);
    EXPECT_EQ(store.GetInt("Level"), 2);
    EXPECT_FALSE(store.HasKey("Money"));
    EXPECT_FALSE(store.HasKey("Other"));
}

TEST_F(PreferenceStoreTest, DeleteAllClearsTheFileOnSave) {
    {
        PreferenceStore store(m_dir);
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        ASSERT_TRUE(store.Save());
        // The clear has to reach the file too: the next Save must remove "a", which no later call
        // mentions.
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("a"));
        store.SetInt("b", 2);  // same value as on disk, but set after the clear: it must stay
        store.SetInt("c", 3);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_EQ(RawDb(m_file).Rows(), (std::vector<std::string>{"b|int|2|integer", "c|int|3|integer"}));
}

TEST_F(PreferenceStoreTest, ASavedStoreSurvivesKillNine) {
    // The store is created after the fork, inside the child. A writer thread started earlier would
    // not exist there, as fork copies only the calling thread.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child must not return into the test runner: every way out is _exit or the kill.
        PreferenceStore store(m_dir);
        store.SetInt("Day", 7);
        // One third has no exact float, so a value rounded through short decimal text would not
        // compare equal after the reopen.
        store.SetFloat("CurUnlockValue", 1.0f / 3.0f);
        store.SetString("MelloLanguageSetting_SAVEKEY", "German");
        // Exit status 3 means a save failed and 4 that the signal did not end the process; the
        // parent prints the status if the child was not killed.
        if (!store.Save()) _exit(3);
        store.SetInt("Day", 8);  // never saved
        store.SetInt("Level", 4);
        if (!store.Flush()) _exit(3);
        store.SetInt("Money", 999);  // set after the last save: lost with the process
        // SIGKILL cannot be caught, so no destructor runs and no connection is closed. What the
        // parent finds is what the flushes had put in the file.
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    engine::LogCapture capture;
    PreferenceStore store(m_dir);
    EXPECT_EQ(store.GetInt("Day"), 8);
    EXPECT_EQ(store.GetInt("Level"), 4);
    EXPECT_EQ(store.GetFloat("CurUnlockValue"), 1.0f / 3.0f);
    EXPECT_EQ(store.GetString("MelloLanguageSetting_SAVEKEY"), "German");
    EXPECT_FALSE(store.HasKey("Money"));
    // Opening after a crash is normal recovery: nothing is moved aside and nothing is logged as an
    // error.
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_TRUE(capture.Texts(engine::LogLevel::Error).empty());
}

TEST_F(PreferenceStoreTest, FloatsReadBackBitForBit) {
    float twelfths = 0.0f;
    for (int i = 0; i < 12; ++i) twelfths += 1.0f / 12.0f;  // 0.99999988f, not 1
    // Chosen for where a conversion could slip: the sign of zero, the smallest denormal, both ends
    // of the normal range, an infinity, and 2^24 + 1, which as a float is already rounded to
    // 16777216.
    const float values[] = {0.1f,
                            twelfths,
                            1.0f / 3.0f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::infinity(),
                            16777217.0f};
    {
        PreferenceStore store(m_dir);
        for (size_t i = 0; i < std::size(values); ++i) store.SetFloat("f" + std::to_string(i), values[i]);
        // NaN stays out of the array because it is checked with isnan; its exact bits are not
        // promised.
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store(m_dir);
    for (size_t i = 0; i < std::size(values); ++i) {
        // 123 is not among the values, so a key that was lost cannot pass by way of its default.
        const float back = store.GetFloat("f" + std::to_string(i), 123.0f);
        // Compares bits because == treats 0.0f and -0.0f as equal.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(values[i])) << "value " << i;
    }
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));

    // Zero over minus zero is a change like any other.
    store.SetFloat("f3", 0.0f);
    EXPECT_TRUE(store.HasUnsavedChanges());
}

TEST_F(PreferenceStoreTest, AGetOfAnotherKindReadsTheDefault) {
    PreferenceStore store(m_dir);
    store.SetInt("int", 5);
    store.SetFloat("float", 2.5f);
    // The text looks like a number on purpose: GetInt must return its default, not parse it to 7.
    store.SetString("string", "7");
    engine::LogCapture capture;
    EXPECT_EQ(store.GetFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("int", "d"), "d");
    EXPECT_EQ(store.GetInt("float", -1), -1);
    EXPECT_EQ(store.GetString("float", "d"), "d");
    EXPECT_EQ(store.GetInt("string", -1), -1);
    EXPECT_EQ(store.GetFloat("string", -1.0f), -1.0f);
    // One warning for each of the six mismatched reads above.
    EXPECT_EQ(capture.Texts(engine::LogLevel::Warning).size(), 6u);
    EXPECT_EQ(capture.Count("prefs: \"int\" holds kind 'int', not 'float'; reading the default"), 1);
    EXPECT_TRUE(store.HasKey("int") && store.HasKey("float") && store.HasKey("string"));
    EXPECT_EQ(store.GetInt("int"), 5) << "the value itself is untouched";
}

TEST_F(PreferenceStoreTest, KeysAndValuesWithSqlInThemAreJustData) {
    // Quotes, statement breaks, LIKE and GLOB wildcards, an embedded NUL and UTF-8 bytes. The NUL
    // key needs its explicit length, 3 + 1 + 6 = 10, or the string would end after "nul".
    const std::vector<std::string> keys = {
        "it's",
        "\"quoted\"",
        "'); DROP TABLE prefs; --",
        "Robert'); DELETE FROM prefs WHERE ('1'='1",
        "%_*?",
        std::string("nul\0inside", 10),
        "\xE4\xB8\xAD\xE6\x96\x87 key",
    };
    {
        PreferenceStore store(m_dir);
        for (size_t i = 0; i < keys.size(); ++i) store.SetString(keys[i], keys[i] + " value');--");
        ASSERT_TRUE(store.Save());
        // Deletion has to match the quoted key exactly too, and leave the other keys alone.
        store.DeleteKey("it's");
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store(m_dir);
    EXPECT_FALSE(store.HasKey("it's"));
    // Starts at 1 because key 0 was deleted above; the row count below is one less than the list
    // for the same reason.
    for (size_t i = 1; i < keys.size(); ++i) EXPECT_EQ(store.GetString(keys[i]), keys[i] + " value');--") << i;
    EXPECT_EQ(RawDb(m_file).Rows().size(), keys.size() - 1);
}

// Each case makes a file that is not a preference database.
struct BadFileCase {
    const char* name;
    // A plain function pointer, so the makers must be lambdas without captures. They return void,
    // which the ASSERT inside one of them requires.
    void (*make)(const fs::path& file);
};

const BadFileCase kBadFiles[] = {
    {"garbage bytes",
     [](const fs::path& file) {
         std::string bytes(4096, '\0');
         // A fixed pattern, so a failure repeats: it begins 7, 138, 18 and so does not start with
         // the header text of an SQLite file.
         for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 251);
         WriteFile(file, bytes);
         // A journal that belongs to the bad file. It has to move along with it, and the test
         // looks for it beside the aside file.
         WriteFile(file.string() + "-wal", "stale journal");
     }},
    {"text file", [](const fs::path& file) { WriteFile(file, "Day=3\nLevel=2\n"); }},
    {"prefs table of another shape",
     [](const fs::path& file) {
         RawDb raw(file);
         raw.Exec("CREATE TABLE prefs(name TEXT, data BLOB)");
         raw.Exec("INSERT INTO prefs VALUES('Day', 3)");
     }},
    {"our columns with another CHECK",
     [](const fs::path& file) {
         RawDb raw(file);
         raw.Exec("PRAGMA journal_mode=DELETE");
         raw.Exec(
             "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float')), "
             "value NOT NULL)");
         raw.Exec("INSERT INTO prefs VALUES('Level', 'int', 3)");
     }},
    {"another program's database",
     [](const fs::path& file) {
         RawDb raw(file);
         raw.Exec("PRAGMA journal_mode=DELETE");
         raw.Exec("CREATE TABLE photos(id INTEGER PRIMARY KEY, path TEXT)");
     }},
    {"database with a damaged page",
     [](const fs::path& file) {
         {
             RawDb raw(file);
             raw.Exec("PRAGMA journal_mode=DELETE");
             raw.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NOT NULL)");
             for (int i = 0; i < 400; ++i)
                 raw.Exec("INSERT INTO prefs VALUES('key" + std::to_string(i) + "', 'string', '" +
                          std::string(100, 'x') + "')");
         }
         std::string bytes = ReadFile(file);
         ASSERT_GT(bytes.size(), 4 * 4096u);
         for (size_t i = 3 * 4096; i < 3 * 4096 + 64; ++i) bytes[i] = '\x7f';  // a b-tree page header
         WriteFile(file, bytes);
     }},
};

TEST_F(PreferenceStoreTest, AFileThatIsNotAPreferenceDatabaseIsMovedAside) {
    for (const auto& c : kBadFiles) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder; an aside file left by the case before would upset
        // the count of one.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        c.make(m_file);
        // Taken before the store opens the file, as the reference for "kept as it was".
        const std::string bytes = ReadFile(m_file);
        const bool hadWal = fs::exists(m_file.string() + "-wal");

        engine::LogCapture capture;
        {
            PreferenceStore store(m_dir);
            EXPECT_TRUE(store.IsPersistent());
            // Two of the cases do contain a "Day" in some form; none of it may leak into the fresh
            // store.
            EXPECT_FALSE(store.HasKey("Day"));
            store.SetInt("Day", 2);
            EXPECT_TRUE(store.Save());
        }
        const std::vector<fs::path> aside = AsideFiles();
        // Fatal on a mismatch, because aside[0] is used below.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(ReadFile(aside[0]) == bytes) << "the player's old file is kept as it was";
        if (hadWal) {
            EXPECT_EQ(ReadFile(aside[0].string() + "-wal"), "stale journal");
        }

        const std::vector<std::string> errors = capture.Texts(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        // The space matters: the aside path begins with the same text as the original, so without
        // it a message that names just the aside file would match.
        EXPECT_NE(errors[0].find(m_file.string() + " "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(aside[0].string()), std::string::npos) << errors[0];

        // A third open, on the replacement file, proves that it is a valid database and not
        // something to be moved aside again.
        EXPECT_EQ(PreferenceStore(m_dir).GetInt("Day"), 2) << "the fresh store works";
        EXPECT_EQ(AsideFiles().size(), 1u) << "the fresh file is not moved again";
    }
}

TEST_F(PreferenceStoreTest, AnotherBadFileDoesNotOverwriteAnEarlierAsideFile) {
    WriteFile(m_file, "first garbage");
    { PreferenceStore store(m_dir); }
    // Clears what the fresh database may have left beside it, so the second garbage file stands
    // alone. Removing a file that does not exist is no error.
    fs::remove(m_file.string() + "-wal");
    fs::remove(m_file.string() + "-shm");
    WriteFile(m_file, "second garbage");
    { PreferenceStore store(m_dir); }
    std::vector<std::string> contents;
    for (const auto& path : AsideFiles()) contents.push_back(ReadFile(path));
    // Directory order is unspecified, hence the sort before comparing.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first garbage", "second garbage"}));
}

TEST_F(PreferenceStoreTest, AnEmptyFileIsAFreshDatabaseNotDamage) {
    // SQLite takes a zero-length file for an empty database, so the store can build its table in
    // it without moving anything.
    WriteFile(m_file, "");
    engine::LogCapture capture;
    PreferenceStore store(m_dir);
    store.SetInt("Day", 1);
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_TRUE(capture.Texts(engine::LogLevel::Error).empty());
}

TEST_F(PreferenceStoreTest, HandEditedRowsOfTheWrongTypeAreSkipped) {
    {
        PreferenceStore store(m_dir);
        store.SetInt("Day", 3);
        ASSERT_TRUE(store.Save());
    }
    {
        RawDb raw(m_file);
        // The table checks the kind but not whether the value fits it, so the insert succeeds and
        // the mismatch is left for the store to find when it loads.
        ASSERT_EQ(raw.Exec("INSERT INTO prefs VALUES('Level', 'int', 'two')"), SQLITE_OK);
        // Fits SQLite's 64-bit integer but not a 32-bit int, whose maximum is 2147483647. The row
        // must be skipped, not cut down to size.
        ASSERT_EQ(raw.Exec("INSERT INTO prefs VALUES('Money', 'int', 9999999999)"), SQLITE_OK);
        // A blob under the kind "string" is not text, so it is skipped as well.
        ASSERT_EQ(raw.Exec("INSERT INTO prefs VALUES('Name', 'string', x'00ff')"), SQLITE_OK);
    }
    engine::LogCapture capture;
    PreferenceStore store(m_dir);
    EXPECT_EQ(store.GetInt("Day"), 3);
    EXPECT_EQ(store.GetInt("Level", 1), 1);
    EXPECT_FALSE(store.HasKey("Money"));
    EXPECT_FALSE(store.HasKey("Name"));
    // One error for each skipped row; the sound "Day" row loads without any.
    EXPECT_EQ(capture.Texts(engine::LogLevel::Error).size(), 3u);
    EXPECT_EQ(capture.CountContaining("\"Level\""), 1);
    EXPECT_TRUE(AsideFiles().empty()) << "a bad row is not a bad file";

    store.SetInt("Level", 2);
    // HasKey says "Name" is absent, yet deleting it must still remove the row from the file.
    // "Money", which is not touched, keeps its odd row: skipping never deletes.
    store.DeleteKey("Name");
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(RawDb(m_file).Rows(),
              (std::vector<std::string>{"Day|int|3|integer", "Level|int|2|integer", "Money|int|9999999999|integer"}));
}

TEST_F(PreferenceStoreTest, AFailedCommitIsLoggedOnceAndItsChangesGoWithTheNextSave) {
    PreferenceStore store(m_dir);
    store.SetInt("Money", 10);
    store.SetInt("Gone", 1);
    ASSERT_TRUE(store.Flush());
    store.SetInt("Money", 20);
    // The deletion belongs to the commit that fails, so it too has to be remembered for the retry.
    store.DeleteKey("Gone");
    engine::LogCapture capture;
    {
        RawDb other(m_file);
        ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);  // another program holds the write lock
        EXPECT_FALSE(store.Flush());
        EXPECT_TRUE(store.HasUnsavedChanges());
        EXPECT_EQ(capture.Texts(engine::LogLevel::Error).size(), 1u);
        EXPECT_EQ(capture.CountContaining("prefs: cannot save " + m_file.string()), 1);
        // Coins keep landing while it fails: each save says so, none adds a line.
        for (int money = 30; money <= 50; money += 10) {
            // Three saves, of 30, 40 and 50. Each returns false while the failure lasts, and the
            // error count checked at the end is still one.
            store.SetInt("Money", money);
            EXPECT_FALSE(store.Save());
        }
        EXPECT_TRUE(store.HasUnsavedChanges());
        other.Exec("ROLLBACK");
    }
    EXPECT_TRUE(store.Flush()) << "the retry carries the failed changes and the later ones";
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(capture.Texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_EQ(capture.CountContaining("is saved again"), 1);
    // Only the last state counts: Money is 50 and "Gone" is gone, although that deletion was first
    // tried in the failed commit.
    EXPECT_EQ(RawDb(m_file).Rows(), (std::vector<std::string>{"Money|int|50|integer"}));
}

TEST_F(PreferenceStoreTest, AnUnreachableFolderKeepsValuesInMemory) {
    // A regular file in the folder's place stops even root from creating anything below it, which
    // permissions would not.
    WriteFile(m_dir / "blocker", "a file where the folder should be");
    engine::LogCapture capture;
    PreferenceStore store(m_dir / "blocker");
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_EQ(capture.Texts(engine::LogLevel::Error).size(), 1u);
    // Without a file the setters and getters work as usual; it is Save that reports the loss.
    store.SetInt("Day", 2);
    EXPECT_EQ(store.GetInt("Day"), 2);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadFile(m_dir / "blocker"), "a file where the folder should be");
}

TEST_F(PreferenceStoreTest, TheProcessStoreLivesInTheDataFolderAndSavesOnQuit) {
    // The platform settings and the process store are shared by the whole test program, so both
    // are put in a known state before use and again at the end.
    engine::Platform::Reset();
    engine::Platform::SetDataDirOverride(m_dir / "data");
    // Drops a store that may still be open from elsewhere, so the Prefs() call below opens one in
    // the folder just set.
    engine::ClosePrefs();
    engine::Prefs().SetInt("Day", 5);
    EXPECT_EQ(engine::Prefs().FilePath(), m_dir / "data" / "prefs.sqlite3");
    {
        // The app leaves right after the quit notification: it must not return before the value is on disk.
        WriteLock lock(m_dir / "data" / "prefs.sqlite3");
        // This thread is about to block in NotifyQuit, so the lock must be let go by another.
        // There was no Save call: the quit notification itself has to save and wait.
        lock.ReleaseAfter(50);
        engine::Platform::NotifyQuit();
    }
    EXPECT_EQ(RawDb(m_dir / "data" / "prefs.sqlite3").Rows(), (std::vector<std::string>{"Day|int|5|integer"}));

    PreferenceStore& temp = engine::OpenPrefs(m_dir / "temp");
    // OpenPrefs replaces the process store, so Prefs() now gives this one and the earlier "Day" is
    // not in it.
    EXPECT_EQ(&engine::Prefs(), &temp);
    EXPECT_FALSE(temp.HasKey("Day"));
    // Closed before TearDown deletes the folder it lives in.
    engine::ClosePrefs();
    engine::Platform::Reset();
}

// A phone may end an app it hid without a word: leaving the screen puts what was saved on disk at once, even
// while the writer paces a burst of saves.
TEST_F(PreferenceStoreTest, LeavingTheScreenPutsEverySaveOnDisk) {
    engine::Platform::Reset();
    engine::Platform::SetDataDirOverride(m_dir / "data");
    engine::ClosePrefs();
    engine::Prefs().SetInt("Money", 100);
    engine::Prefs().Save();
    engine::Prefs().SetInt("Money", 250);
    engine::Prefs().Save();  // inside the commit interval: left queued
    engine::Platform::NotifyBackground();
    EXPECT_TRUE(engine::Platform::InBackground());
    EXPECT_EQ(RawDb(m_dir / "data" / "prefs.sqlite3").Rows(), (std::vector<std::string>{"Money|int|250|integer"}));
    engine::ClosePrefs();
    engine::Platform::Reset();
}

}  // namespace

// A key index that lost rows (quick_check passes, integrity_check does not): rebuilt at open, so a save
// replaces the old row instead of adding a second one that every later open would ignore.
TEST_F(PreferenceStoreTest, ADamagedKeyIndexIsRebuiltAndEverySaveSticks) {
    // Works on a copy, as the store repairs the file in place and the fixture must stay damaged
    // for the next run.
    fs::copy_file(fs::path(ENCORE_TEST_FIXTURES) / "prefs_stale_index.sqlite3", m_file);
    // The copy takes over the source's permissions; a read-only fixture would otherwise give a
    // database that cannot be repaired.
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::owner_write);
    {
        PreferenceStore store(m_dir);
        ASSERT_TRUE(store.IsPersistent());
        EXPECT_EQ(store.GetInt("Day"), 2);
        EXPECT_EQ(store.GetInt("Money"), 12345);
        EXPECT_EQ(store.GetString("nAmK"), "Encore");
        // Writes a key that already has a row. If the index did not know that row, the insert
        // would add a second "Day" instead of replacing it.
        store.SetInt("Day", 3);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_TRUE(AsideFiles().empty()) << "sound rows are kept in place, not moved aside";
    {
        RawDb raw(m_file);
        EXPECT_EQ(raw.Pragma("integrity_check"), "ok");
        const auto rows = raw.Rows();
        // Counts rows by their "Day|" prefix; a duplicate would make this 2.
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r.starts_with("Day|"); }),
                  1);
    }
    const PreferenceStore reopened(m_dir);
    EXPECT_EQ(reopened.GetInt("Day"), 3);
    EXPECT_EQ(reopened.GetInt("Level"), 3);
}

TEST_F(PreferenceStoreTest, AFileDeletedWhileRunningIsWrittenAgainWhole) {
    PreferenceStore store(m_dir);
    store.SetInt("Day", 5);
    store.SetString("Name", "Encore");
    ASSERT_TRUE(store.Save());
    // On POSIX an open file lives on without its name, so commits could go on succeeding into a
    // file nobody can open. The store has to notice that the path is gone.
    fs::remove(m_file);
    // Only this key is new since the last save, but the new file must also get "Day" and "Name",
    // which are no longer pending changes.
    store.SetInt("Money", 40);
    ASSERT_TRUE(store.Flush());
    EXPECT_TRUE(fs::exists(m_file));

    const PreferenceStore reopened(m_dir);
    EXPECT_EQ(reopened.GetInt("Day"), 5);
    EXPECT_EQ(reopened.GetString("Name"), "Encore");
    EXPECT_EQ(reopened.GetInt("Money"), 40);
}

TEST_F(PreferenceStoreTest, AReadOnlyFolderIsReadAndSaysOnceItCannotSave) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root; run as a normal user to check this";
    {
        PreferenceStore store(m_dir);
        store.SetInt("Day", 5);
        ASSERT_TRUE(store.Save());
    }
    // Without write permission on the folder SQLite cannot create its -wal and -shm files beside
    // the database, so even reading takes a different path from the usual one.
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(m_file, fs::perms::owner_read);
    {
        engine::LogCapture capture;
        PreferenceStore store(m_dir);
        EXPECT_EQ(store.GetInt("Day", -1), 5);
        store.SetInt("Day", 6);
        EXPECT_FALSE(store.Save());
        // The repeat must fail as well, yet add no second error line.
        EXPECT_FALSE(store.Save());
        EXPECT_EQ(capture.Texts(engine::LogLevel::Error).size(), 1u);
    }
    // Write access has to come back, or TearDown could not delete the folder's content.
    fs::permissions(m_dir, fs::perms::owner_all);
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::owner_write);
}

// A burst of saves, as the coins of four fountains make: the writer merges whatever queued up while it was busy,
// yet the file only ever takes states that some save had, in the order they were made.
TEST_F(PreferenceStoreTest, ABurstOfSavesIsCommittedInOrderAndMerged) {
    PreferenceStore store(m_dir);
    store.SetInt("Counter", 0);
    store.SetInt("Stale", 1);
    ASSERT_TRUE(store.Flush());
    // Stays open for the whole burst but holds no transaction between calls, so it does not block
    // the writer.
    RawDb raw(m_file);
    // Every value of "Counter" a commit writes, in commit order.
    ASSERT_EQ(raw.Exec("CREATE TABLE seen(value); CREATE TRIGGER counted AFTER INSERT ON prefs "
                       "WHEN new.key = 'Counter' BEGIN INSERT INTO seen VALUES(new.value); END"),
              SQLITE_OK);
    constexpr int kSaves = 1000;
    {
        // The writer sits in its first commit while the rest of the burst queues up behind it.
        WriteLock lock(m_file);
        // The edits along the way test that merging keeps their order: "Temp" is set at 300,
        // everything is cleared at 500, and "Late" is set at 800. What must remain is Counter 1000
        // and "Late"; "Stale" and "Temp" must not return.
        for (int i = 1; i <= kSaves; ++i) {
            if (i == 300) store.SetInt("Temp", i);
            if (i == 500) store.DeleteAll();
            if (i == 700) store.DeleteKey("Temp");
            if (i == 800) store.SetString("Late", "kept");
            store.SetInt("Counter", i);
            store.Save();
            EXPECT_EQ(store.GetInt("Counter"), i) << "read back from memory at once";
        }
        // Let go without delay, but still from the other thread; the end of the scope joins it, so
        // the lock is free before the Flush below.
        lock.ReleaseAfter(0);
    }
    ASSERT_TRUE(store.Flush());

    const std::vector<std::string> seen = raw.Column("SELECT value FROM seen ORDER BY rowid");
    ASSERT_FALSE(seen.empty());
    // The trigger was made after the first flush, so the starting 0 is not recorded and the last
    // entry must be the final save.
    EXPECT_EQ(seen.back(), std::to_string(kSaves));
    // For example 1 and then 1000: the commit that was stuck, then one for what had queued behind
    // it. The limit leaves room for one more.
    EXPECT_LE(seen.size(), 3u) << "the queued saves went into one transaction";
    // Strictly rising values mean that no commit wrote an older state after a newer one.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(std::stoi(seen[i - 1]), std::stoi(seen[i])) << i;
    EXPECT_EQ(raw.Rows(), (std::vector<std::string>{"Counter|int|1000|integer", "Late|string|kept|text"}));
}

// After a commit the writer lets the commit interval pass before the next one, so a burst of saves goes to disk
// together; a save after a quiet spell goes at once (by the end of its frame), and Flush() or closing the store
// never wait for the interval. The interval is longer than any machine has been up: a writer that counted its
// last commit from the clock's epoch would hold back the first save.
TEST_F(PreferenceStoreTest, SavesAfterACommitWaitOutTheIntervalUnlessFlushedOrClosed) {
    using namespace std::chrono_literals;
    const auto money = [&] {
        const std::vector<std::string> rows = RawDb(m_file).Rows();
        return rows.empty() ? std::string() : rows.front();
    };
    const auto soon = [&](const std::string& row) {
        for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
            Step();
            if (money() == row) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    };
    auto store = std::make_unique<PreferenceStore>(m_dir, std::chrono::hours(24 * 365 * 10));
    store->SetInt("Money", 10);
    store->Save();
    EXPECT_TRUE(soon("Money|int|10|integer")) << "the first save of a quiet spell is committed at once";

    for (int coins = 2; coins <= 10; ++coins) {
        store->SetInt("Money", coins * 10);
        store->Save();
        Step();
    }
    std::this_thread::sleep_for(200ms);
    Step();
    EXPECT_EQ(money(), "Money|int|10|integer") << "the rest of the burst waits for the interval";
    EXPECT_EQ(store->Stats().commits, 1u);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(money(), "Money|int|100|integer");
    EXPECT_EQ(store->Stats().commits, 2u) << "the burst went in one transaction";

    store->SetInt("Money", 110);
    store->Save();
    store.reset();
    EXPECT_EQ(money(), "Money|int|110|integer") << "closing commits what was queued";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1min) << "neither waited for the interval";
}

// The writer stepped by the frame loop: a save only queues, and the end of the frame commits it, so the game's
// part of the frame never waits for the disk. With no frame loop at all there is nothing to wait for.
TEST_F(PreferenceStoreTest, TheSteppedWriterCommitsAtTheEndOfTheFrame) {
    {
        PreferenceStore probe(m_dir / "probe");
        if (!probe.WriterIsStepped()) GTEST_SKIP() << "this build's store has a writer thread";
    }
    PreferenceStore store(m_dir, std::chrono::milliseconds(0));
    store.SetInt("Money", 10);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(RawDb(m_file).Rows().empty()) << "committed inside Save()";
    EXPECT_TRUE(store.HasUnsavedChanges());
    Step();
    EXPECT_EQ(RawDb(m_file).Rows(), (std::vector<std::string>{"Money|int|10|integer"}));
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(store.Stats().commits, 1u);
    Step();
    EXPECT_EQ(store.Stats().commits, 1u) << "a frame with nothing saved commits nothing";

    // A store that outlives the frame loop commits each save at once.
    m_engine.reset();
    store.SetInt("Money", 20);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(RawDb(m_file).Rows(), (std::vector<std::string>{"Money|int|20|integer"}));
}

// Keys that belong together: a save from elsewhere while the batch is open (a coin landing) hands none of them
// over, nor does a frame's end or a Flush(); closing the outermost batch commits them in one transaction.
TEST_F(PreferenceStoreTest, ABatchReachesTheDiskWholeInOneCommit) {
    PreferenceStore store(m_dir, std::chrono::milliseconds(0));
    store.SetInt("Money", 100);
    store.SetInt("Level", 1);
    ASSERT_TRUE(store.Flush());
    const std::vector<std::string> before{"Level|int|1|integer", "Money|int|100|integer"};
    const unsigned long long commits = store.Stats().commits;
    {
        PreferenceStore::Batch level(store);
        store.SetInt("Money", 250);
        EXPECT_TRUE(store.Save());
        EXPECT_TRUE(store.Flush());
        {
            PreferenceStore::Batch inner(store);
            store.SetInt("Level", 2);
        }
        Step();
        EXPECT_EQ(store.GetInt("Level"), 2) << "read back from memory at once";
        store.SetFloat("Slider", 0.5f);
        EXPECT_EQ(RawDb(m_file).Rows(), before) << "part of the batch reached the disk";
        EXPECT_TRUE(level.Close());
        EXPECT_TRUE(level.Close()) << "closing twice is harmless";
    }
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(RawDb(m_file).Rows(),
              (std::vector<std::string>{"Level|int|2|integer", "Money|int|250|integer", "Slider|float|0.5|real"}));
    EXPECT_EQ(store.Stats().commits, commits + 1);
}

// The hook after a commit sees the commit on disk, once per transaction.
TEST_F(PreferenceStoreTest, TheHookAfterACommitSeesItOnDisk) {
    PreferenceStore store(m_dir);
    std::vector<std::vector<std::string>> seen;
    store.SetAfterCommit([&] { seen.push_back(RawDb(m_file).Rows()); });
    store.SetInt("Day", 2);
    ASSERT_TRUE(store.Flush());
    ASSERT_TRUE(store.Flush()) << "nothing new: no commit, no call";
    store.SetInt("Day", 3);
    store.Save();
    store.SetInt("Day", 4);
    ASSERT_TRUE(store.Flush());
    ASSERT_GE(seen.size(), 2u);
    ASSERT_LE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), (std::vector<std::string>{"Day|int|2|integer"}));
    EXPECT_EQ(seen.back(), (std::vector<std::string>{"Day|int|4|integer"}));
    EXPECT_EQ(seen.size(), store.Stats().commits);
}

// A commit refused for a reason no retry mends says so once, and every later save and flush says it failed.
TEST_F(PreferenceStoreTest, ACommitThatCannotSucceedIsReportedOnceAsSuch) {
    PreferenceStore store(m_dir);
    store.SetInt("Day", 1);
    ASSERT_TRUE(store.Flush());
    ASSERT_EQ(RawDb(m_file).Exec("CREATE TRIGGER refuse BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END"),
              SQLITE_OK);
    engine::LogCapture capture;
    store.SetInt("Day", 2);
    EXPECT_FALSE(store.Flush());
    for (int level = 1; level <= 3; ++level) {
        store.SetInt("Level", level);
        EXPECT_FALSE(store.Save());
        EXPECT_FALSE(store.Flush());
    }
    EXPECT_TRUE(store.HasUnsavedChanges());
    ASSERT_EQ(capture.Texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_EQ(capture.CountContaining("trying again cannot mend this"), 1);
}

// The journal stays bounded: once a burst of commits is over it is folded back into the file and emptied, and a
// journal left by a killed game is folded in at the next start.
TEST_F(PreferenceStoreTest, TheJournalStaysSmall) {
    const auto walSize = [&] {
        std::error_code error;
        const auto size = fs::file_size(m_file.string() + "-wal", error);
        return error ? 0u : static_cast<unsigned long long>(size);
    };
    constexpr unsigned long long kBound = 512 * 1024;
    {
        PreferenceStore store(m_dir, std::chrono::milliseconds(0));
        for (int i = 0; i < 400; ++i) {
            store.SetString("Pad" + std::to_string(i % 20), std::string(3000, static_cast<char>('a' + i % 26)));
            ASSERT_TRUE(store.Flush());
        }
        ASSERT_GT(walSize(), kBound) << "the burst was meant to leave a long journal";
        bool folded = false;
        for (int frame = 0; frame < 2000 && !folded; ++frame) {
            Step();
            folded = walSize() == 0;
            if (!folded) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(folded) << "the end of the burst left " << walSize() << " bytes of journal";
    }

    // A game killed with a long journal: the next start folds it in and keeps every value.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        RawDb raw(m_file);
        raw.Exec("PRAGMA journal_mode=WAL");
        raw.Exec("PRAGMA wal_autocheckpoint=0");
        for (int i = 0; i < 200; ++i)
            raw.Exec("INSERT OR REPLACE INTO prefs VALUES('Big" + std::to_string(i) + "', 'string', '" +
                     std::string(2000, 'z') + "')");
        _exit(0);  // no close: nothing checkpoints
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_GT(walSize(), kBound);
    const PreferenceStore reopened(m_dir);
    EXPECT_EQ(walSize(), 0u);
    EXPECT_EQ(reopened.GetString("Big199"), std::string(2000, 'z'));
}

// The whole data folder removed while the game runs: the next commit makes it again and writes every value.
TEST_F(PreferenceStoreTest, ADataFolderDeletedWhileRunningIsMadeAgain) {
    const fs::path folder = m_dir / "data";
    PreferenceStore store(folder);
    store.SetInt("Day", 4);
    ASSERT_TRUE(store.Flush());
    fs::remove_all(folder);
    store.SetInt("Money", 70);
    EXPECT_TRUE(store.Flush());
    const PreferenceStore reopened(folder);
    EXPECT_EQ(reopened.GetInt("Day"), 4);
    EXPECT_EQ(reopened.GetInt("Money"), 70);
}

// A write-protected file in a folder we may write: read, said once to be read-only, and never reported as a
// commit that might succeed on a retry.
TEST_F(PreferenceStoreTest, AReadOnlyFileIsReadAndSaysItCannotSave) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root; run as a normal user to check this";
    {
        PreferenceStore store(m_dir);
        store.SetInt("Day", 5);
        ASSERT_TRUE(store.Flush());
    }
    fs::permissions(m_file, fs::perms::owner_read);
    {
        engine::LogCapture capture;
        PreferenceStore store(m_dir);
        EXPECT_EQ(store.GetInt("Day"), 5);
        EXPECT_FALSE(store.IsPersistent());
        store.SetInt("Day", 6);
        EXPECT_FALSE(store.Save());
        EXPECT_FALSE(store.Flush());
        const std::vector<std::string> errors = capture.Texts(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("read-only"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("cannot be saved"), std::string::npos) << errors[0];
    }
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(PreferenceStore(m_dir).GetInt("Day"), 5);
}

// Quitting while the last changes cannot reach the disk says so.
TEST_F(PreferenceStoreTest, QuittingWithChangesThatCouldNotBeSavedSaysSo) {
    engine::Platform::Reset();
    PreferenceStore& store = engine::OpenPrefs(m_dir);
    store.SetInt("Day", 1);
    ASSERT_TRUE(store.Flush());
    engine::LogCapture capture;
    {
        RawDb other(m_file);
        ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);  // held past the store's patience
        store.SetInt("Day", 2);
        engine::Platform::NotifyQuit();
        other.Exec("ROLLBACK");
    }
    EXPECT_EQ(capture.CountContaining("prefs: quitting with changes that could not be saved to " + m_file.string()), 1);
    engine::ClosePrefs();
    engine::Platform::Reset();
}

// Every way of closing a store waits for what it already handed to the writer.
TEST_F(PreferenceStoreTest, ClosingFinishesTheQueuedCommits) {
    // One row for each way to close. Both arguments go to every closer and each uses what it
    // needs; processStore tells whether the test opens the store through OpenPrefs or owns it.
    struct Closer {
        const char* name;
        void (*close)(std::unique_ptr<PreferenceStore>& own, const fs::path& other);
        bool processStore;
    };
    const Closer closers[] = {
        {"destructor", [](std::unique_ptr<PreferenceStore>& own, const fs::path&) { own.reset(); }, false},
        {"ClosePrefs", [](std::unique_ptr<PreferenceStore>&, const fs::path&) { engine::ClosePrefs(); }, true},
        {"OpenPrefs elsewhere",
         [](std::unique_ptr<PreferenceStore>&, const fs::path& other) { engine::OpenPrefs(other); }, true},
    };
    for (const Closer& c : closers) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir / "data");
        std::unique_ptr<PreferenceStore> own;
        PreferenceStore* store = nullptr;
        if (c.processStore) {
            store = &engine::OpenPrefs(m_dir / "data");
        } else {
            own = std::make_unique<PreferenceStore>(m_dir / "data");
            store = own.get();
        }
        store->SetInt("Money", 0);
        // Puts the table and a first row on disk before the lock below opens the file, and gives
        // an old value that a lost commit would leave behind.
        ASSERT_TRUE(store->Flush());
        {
            WriteLock lock(m_dir / "data" / "prefs.sqlite3");
            for (int money = 10; money <= 100; money += 10) {
                store->SetInt("Money", money);
                store->Save();
            }
            store->SetInt("Money", 999);  // never saved: dropped
            // The call that closes blocks this thread until the writer is done, so the release has
            // to come from elsewhere.
            lock.ReleaseAfter(50);
            // After this `store` points to a closed store, so it must not be used again; the
            // result is read from the file.
            c.close(own, m_dir / "other");
        }
        EXPECT_EQ(RawDb(m_dir / "data" / "prefs.sqlite3").Rows(), (std::vector<std::string>{"Money|int|100|integer"}));
    }
    // The last case leaves a process store open in the "other" folder; it is closed before
    // TearDown removes that folder.
    engine::ClosePrefs();
}

// Within one process a store opened on a file another store writes reads what that one saved, even while its
// writer is still on the way.
TEST_F(PreferenceStoreTest, ASecondStoreOnTheSameFileReadsWhatTheFirstSaved) {
    PreferenceStore first(m_dir);
    first.SetInt("Day", 1);
    ASSERT_TRUE(first.Flush());
    // Keeps the second value off the disk: the file still says 1 when the second store starts to
    // open, and reading it right then would give the old day.
    WriteLock lock(m_file);
    first.SetInt("Day", 2);
    first.Save();
    lock.ReleaseAfter(50);
    const PreferenceStore second(m_dir);
    EXPECT_EQ(second.GetInt("Day"), 2);
}

// Deleted, then a folder in its place: the writer cannot create the file, says so once, keeps every change, and
// writes the whole record once the path is free again.
TEST_F(PreferenceStoreTest, AFileThatCannotBeCreatedAgainIsRetriedWithTheWholeRecord) {
    PreferenceStore store(m_dir);
    store.SetInt("Day", 5);
    store.SetString("Name", "Encore");
    ASSERT_TRUE(store.Flush());
    // With a directory of the same name in its place, the file can be neither found nor created.
    fs::remove(m_file);
    fs::create_directory(m_file);
    engine::LogCapture capture;
    for (int money = 10; money <= 40; money += 10) {
        store.SetInt("Money", money);
        store.Save();
    }
    EXPECT_FALSE(store.Flush());
    // One more change after a known failure: it must join the earlier ones, and Save now returns
    // false.
    store.SetInt("Money", 50);
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.Flush());
    // Seven Save and Flush calls have met the same obstacle by now, and they share one error line.
    EXPECT_EQ(capture.Texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_EQ(capture.CountContaining("prefs: cannot create " + m_file.string()), 1);
    EXPECT_TRUE(store.HasUnsavedChanges());

    // Removes the directory, which works because it is empty.
    fs::remove(m_file);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(RawDb(m_file).Rows(),
              (std::vector<std::string>{"Day|int|5|integer", "Money|int|50|integer", "Name|string|Encore|text"}));
    // Still one: the recovery adds no error.
    EXPECT_EQ(capture.Texts(engine::LogLevel::Error).size(), 1u);
}

// A child saves as fast as it can, three keys a save, and is killed at a random moment. The file it leaves is
// readable, holds one save's state whole (the three keys agree), and never less than what the child had seen
// flushed before, nor less than the round before.
TEST_F(PreferenceStoreTest, AKillNineMidBurstLeavesAWholeEarlierStateAndNeverGoesBack) {
    // A fixed seed, so the delays come out the same on each run with the same standard library,
    // though how far the child gets still varies.
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> moment(20, 150);  // milliseconds before the kill
    int last = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        // The raw connection and the store of the round before are destroyed by now. That matters
        // because an SQLite connection must not be carried across a fork.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::close(pipeEnds[0]);
            PreferenceStore store(m_dir);
            // Continues from the number found in the file, so counters rise over the rounds and a
            // later one can be compared with an earlier one.
            for (int n = store.GetInt("Counter") + 1;; ++n) {
                store.SetInt("Counter", n);
                store.SetString("Pad", std::string(200, 'x') + std::to_string(n));
                // With n = 57 the three keys hold 57, 200 x's followed by 57, and -57. A file that
                // mixes two saves would break that match.
                store.SetInt("Mirror", -n);
                store.Save();
                // Now and then tell the parent what is known to be on disk.
                if (n % 50 == 0 && store.Flush() && ::write(pipeEnds[1], &n, sizeof n) != sizeof n) _exit(3);
            }
        }
        ::close(pipeEnds[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        int flushed = 0;
        // Data already in the pipe outlives the child. The loop ends at end of file, which comes
        // because the parent closed its own write end and the child is dead; the last number read
        // is the highest one flushed.
        for (int n = 0; ::read(pipeEnds[0], &n, sizeof n) == sizeof n;) flushed = n;
        ::close(pipeEnds[0]);

        RawDb raw(m_file);
        EXPECT_EQ(raw.Pragma("integrity_check"), "ok");
        engine::LogCapture capture;
        const PreferenceStore store(m_dir);
        EXPECT_TRUE(capture.Texts(engine::LogLevel::Error).empty());
        const int counter = store.GetInt("Counter");
        EXPECT_EQ(store.GetInt("Mirror"), -counter);
        // A child killed before its first commit leaves the state before any save, the empty store: whole too.
        EXPECT_EQ(store.GetString("Pad"), counter == 0 ? "" : std::string(200, 'x') + std::to_string(counter));
        // At least, not equal: the writer may have committed more after the last number it
        // reported.
        EXPECT_GE(counter, flushed);
        EXPECT_GE(counter, last);
        EXPECT_TRUE(AsideFiles().empty());
        last = counter;
    }
    // A counter of 0 passes the checks above, so this makes sure that some round really saved
    // something.
    EXPECT_GT(last, 0) << "the children saved nothing";
}
