// What one save of the preference store costs next to the bare SQLite work it stands on: an
// INSERT OR REPLACE and a COMMIT on the same kind of file (WAL journal, synchronous NORMAL).
// Save() only hands the change to the store's writer thread, which commits it. So the store is measured three
// ways: the writer's commit of one changed key, timed inside the writer (the figure held against the bare
// commit); the whole round trip of Save() and Flush(), which adds two thread wake-ups; and Save() alone, all
// the frame pays while the writer commits in the background (mostly waking the writer), once after a quiet spell
// and once in a burst of saves, when the writer is pacing its commits and is not woken.
#include "bench/support/BenchTimes.h"
#include "engine/prefs/PreferenceStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kRepetitions = 15;
// The store's runs wait for the writer every save, so their wall time is several times what they report: a
// fixed count keeps the program to a few seconds.
constexpr int kStoreIterations = 3000;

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

enum class Measure { WriterCommit, RoundTrip, HandOff, Burst };

// A burst: the saves of landing coins, every few frames, while the writer paces its commits.
constexpr int kBurst = 64;

void RunPrefsSaves(benchmark::State& state, Measure measure) {
    const fs::path folder = MakeTempFolder();
    {
        engine::PreferenceStore store(folder);
        FillLikeTheGame(store);
        store.Flush();
        int money = 0;
        for (auto _ : state) {
            store.SetInt("Money", ++money);
            if (measure == Measure::HandOff) {
                // The game's usual case: the writer is asleep when the save comes, so the hand-off wakes it.
                // Only Save() is timed; the wait for the commit is not.
                const auto start = std::chrono::steady_clock::now();
                const bool handedOver = store.Save();
                const auto end = std::chrono::steady_clock::now();
                if (!handedOver || !store.Flush()) state.SkipWithError("Save failed");
                state.SetIterationTime(std::chrono::duration<double>(end - start).count());
                continue;
            }
            if (measure == Measure::Burst) {
                // Only the first save of a burst wakes the writer; the others find it pacing and only queue.
                const auto start = std::chrono::steady_clock::now();
                const bool handedOver = store.Save();
                const auto end = std::chrono::steady_clock::now();
                if (!handedOver || (money % kBurst == 0 && !store.Flush())) state.SkipWithError("Save failed");
                state.SetIterationTime(std::chrono::duration<double>(end - start).count());
                continue;
            }
            const auto before = store.Stats();
            if (!store.Flush()) state.SkipWithError("Save failed");
            if (measure == Measure::WriterCommit) {
                const auto after = store.Stats();
                if (after.commits != before.commits + 1) state.SkipWithError("not one commit per save");
                state.SetIterationTime(std::chrono::duration<double>(after.busy - before.busy).count());
            }
        }
    }
    fs::remove_all(folder);
}

void BM_PrefsWriterCommit(benchmark::State& state) {
    RunPrefsSaves(state, Measure::WriterCommit);
}

void BM_PrefsSaveRoundTrip(benchmark::State& state) {
    RunPrefsSaves(state, Measure::RoundTrip);
}

void BM_PrefsSaveHandOff(benchmark::State& state) {
    RunPrefsSaves(state, Measure::HandOff);
}

void BM_PrefsSaveInABurst(benchmark::State& state) {
    RunPrefsSaves(state, Measure::Burst);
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

BENCHMARK(BM_PrefsWriterCommit)
    ->Iterations(kStoreIterations)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefsSaveRoundTrip)
    ->Iterations(kStoreIterations)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefsSaveHandOff)
    ->Iterations(kStoreIterations)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefsSaveInABurst)
    ->Iterations(kStoreIterations* kBurst / 4)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteInsertCommit)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::TimesReporter times;
    if (!bench::RunAll(argc, argv, times)) return 1;
    std::printf(
        "the writer thread's commit of one changed key, timed inside the writer, against a bare INSERT OR REPLACE + "
        "COMMIT (medians)\n");
    bench::PrintRatio("prefs save ratio", times.Median("BM_PrefsWriterCommit"), times.Median("BM_SqliteInsertCommit"));
    std::printf("Save() + Flush(), the commit with the wake-ups of both threads, against the same bare commit\n");
    bench::PrintRatio("prefs round trip ratio", times.Median("BM_PrefsSaveRoundTrip"),
                      times.Median("BM_SqliteInsertCommit"));
    const auto handOff = times.Median("BM_PrefsSaveHandOff");
    const auto bare = times.Median("BM_SqliteInsertCommit");
    if (handOff && bare)
        std::printf(
            "Save() alone, what the main thread pays (it wakes the writer): %.2f us against the bare commit's %.1f "
            "us\n",
            *handOff, *bare);
    if (const auto burst = times.Median("BM_PrefsSaveInABurst"))
        std::printf("Save() in a burst of %d (the writer paces its commits; one wake a burst): %.2f us\n", kBurst,
                    *burst);
    return 0;
}
