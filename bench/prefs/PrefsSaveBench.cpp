// What one Save() of the preference store costs next to the bare SQLite work it stands on: an
// INSERT OR REPLACE and a COMMIT on the same kind of file (WAL journal, synchronous NORMAL).
#include "bench/support/BenchTimes.h"
#include "engine/prefs/PreferenceStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kRepetitions = 15;

fs::path MakeTempFolder() {
    char pattern[] = "/tmp/encore-bench-prefs-XXXXXX";
    if (!mkdtemp(pattern)) return fs::temp_directory_path() / "encore-bench-prefs";
    return pattern;
}

// The progress record the game keeps, so both files hold a realistic handful of rows.
void FillLikeTheGame(engine::PreferenceStore& store) {
    store.SetInt("Day", 3);
    store.SetInt("Level", 2);
    store.SetInt("Money", 1250);
    store.SetFloat("CurUnlockValue", 0.5f);
    store.SetInt("MissionID", 11);
    store.SetString("MelloLanguageSetting_SAVEKEY", "English");
}

void BM_PrefsSave(benchmark::State& state) {
    const fs::path folder = MakeTempFolder();
    {
        engine::PreferenceStore store(folder);
        FillLikeTheGame(store);
        store.Save();
        int money = 0;
        for (auto _ : state) {
            store.SetInt("Money", ++money);
            if (!store.Save()) state.SkipWithError("Save failed");
        }
    }
    fs::remove_all(folder);
}

void BM_SqliteInsertCommit(benchmark::State& state) {
    const fs::path folder = MakeTempFolder();
    {
        // Seed the file through the store so the baseline writes into the very same table shape.
        engine::PreferenceStore store(folder);
        FillLikeTheGame(store);
        store.Save();
    }
    sqlite3* db = nullptr;
    sqlite3_open((folder / "prefs.sqlite3").c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_prepare_v2(db, "BEGIN", -1, &begin, nullptr);
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    int money = 0;
    for (auto _ : state) {
        sqlite3_step(begin);
        sqlite3_reset(begin);
        sqlite3_bind_text(insert, 1, "Money", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, "int", -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 3, ++money);
        if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert failed");
        sqlite3_reset(insert);
        if (sqlite3_step(commit) != SQLITE_DONE) state.SkipWithError("commit failed");
        sqlite3_reset(commit);
    }
    sqlite3_finalize(begin);
    sqlite3_finalize(insert);
    sqlite3_finalize(commit);
    sqlite3_close(db);
    fs::remove_all(folder);
}

BENCHMARK(BM_PrefsSave)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteInsertCommit)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::TimesReporter times;
    if (!bench::RunAll(argc, argv, times)) return 1;
    std::printf("Save() after one changed key against a bare INSERT OR REPLACE + COMMIT (medians)\n");
    bench::PrintRatio("prefs save ratio", times.Median("BM_PrefsSave"), times.Median("BM_SqliteInsertCommit"));
    return 0;
}
