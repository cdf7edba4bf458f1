#include "game/flow/GameData.h"

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/sdk/PublisherSdk.h"
#include "game/tables/DayGLD.h"

#include <algorithm>
#include <climits>

namespace {

constexpr const char* kDayKey = "Day";
constexpr const char* kLevelKey = "Level";
constexpr const char* kMoneyKey = "Money";
constexpr const char* kCurUnlockValueKey = "CurUnlockValue";
constexpr const char* kMissionIdKey = "MissionID";
// A finished day's unlock panel is due (1) until the player continues through it.
constexpr const char* kUnlockPanelKey = "UnlockPanelPending";
// The mission recorded as completed whose event may not have gone out yet.
constexpr const char* kUnsentMissionKey = "UnsentMissionCompleted";

using Kind = engine::PreferenceStore::Kind;

// Every change is saved at once (the store's writer puts it on disk without holding up the frame): a restart
// resumes exactly here.
void StoreInt(const char* key, int value) {
    engine::Prefs().SetInt(key, value);
    engine::Prefs().Save();
}

void StoreFloat(const char* key, float value) {
    engine::Prefs().SetFloat(key, value);
    engine::Prefs().Save();
}

// A stored whole number the game can play: a missing key gets the default; one of another kind or outside
// min..max is put right (the default, or the nearest end) with one error line. Either way the value is stored.
int LoadInt(const char* key, int defaultValue, int min, int max) {
    engine::PreferenceStore& prefs = engine::Prefs();
    const Kind kind = prefs.KindOf(key);
    if (kind == Kind::None) {
        StoreInt(key, defaultValue);
        return defaultValue;
    }
    if (kind != Kind::Int) {
        engine::Log::Error("GameData: the stored \"{}\" is not a whole number; using {}", key, defaultValue);
        StoreInt(key, defaultValue);
        return defaultValue;
    }
    const int value = prefs.GetInt(key, defaultValue);
    if (value >= min && value <= max) return value;
    const int fixed = std::clamp(value, min, max);
    engine::Log::Error("GameData: the stored \"{}\" is {}, outside {}..{}; using {}", key, value, min, max, fixed);
    StoreInt(key, fixed);
    return fixed;
}

// Days and missions only count up: the top of int's range stays out of reach so that the next one exists.
constexpr int kMaxCount = INT_MAX - 1;

// How many levels `day` plays; a day listed with none closes after its first, as AddLevel counts it.
int LevelsOf(int day) {
    return std::max(1, DayGLD::GetInstance().GetDayLevel(day));
}

}  // namespace

std::unique_ptr<GameData> GameData::Instance;

GameData& GameData::GetInstance() {
    if (!Instance) Instance = std::make_unique<GameData>();
    return *Instance;
}

void GameData::InitData() {
    {
        // Defaults for a first run and anything put right reach the disk together.
        engine::PreferenceStore::Batch loaded(engine::Prefs());
        InitDay();
        InitLevel();
        InitMoney();
        InitCurUnlockValue();
        InitMissionID();
    }
    SendUnsentMission();
}

void GameData::InitDay() {
    Day = LoadInt(kDayKey, 1, 1, kMaxCount);
}
// After the day: a level past the day's rows would read another day's row.
void GameData::InitLevel() {
    Level = LoadInt(kLevelKey, 1, 1, LevelsOf(Day));
}
void GameData::InitMoney() {
    Money = LoadInt(kMoneyKey, 0, 0, INT_MAX);
}
void GameData::InitMissionID() {
    missionID = LoadInt(kMissionIdKey, 1, 1, kMaxCount);
}

void GameData::InitCurUnlockValue() {
    engine::PreferenceStore& prefs = engine::Prefs();
    const Kind kind = prefs.KindOf(kCurUnlockValueKey);
    if (kind == Kind::None) {
        StoreFloat(kCurUnlockValueKey, 0.0f);
        CurUnlockValue = 0.0f;
        return;
    }
    if (kind != Kind::Float) {
        engine::Log::Error("GameData: the stored \"{}\" is not a number; using 0", kCurUnlockValueKey);
        StoreFloat(kCurUnlockValueKey, 0.0f);
        CurUnlockValue = 0.0f;
        return;
    }
    CurUnlockValue = prefs.GetFloat(kCurUnlockValueKey, 0.0f);
    // A full bar wraps to empty as it fills, so anything outside [0, 1) (NaN too) starts the bar again.
    if (CurUnlockValue >= 0.0f && CurUnlockValue < 1.0f) return;
    engine::Log::Error("GameData: the stored \"{}\" is {}, outside [0, 1); using 0", kCurUnlockValueKey,
                       CurUnlockValue);
    CurUnlockValue = 0.0f;
    StoreFloat(kCurUnlockValueKey, 0.0f);
}

// A completed mission whose event may not have gone out when the last run stopped: it goes out now, marked as
// sent again, so that a pipeline that already has it counts it once.
void GameData::SendUnsentMission() {
    engine::PreferenceStore& prefs = engine::Prefs();
    if (prefs.KindOf(kUnsentMissionKey) == Kind::None) return;
    const int mission = prefs.KindOf(kUnsentMissionKey) == Kind::Int ? prefs.GetInt(kUnsentMissionKey) : 0;
    if (mission >= 1 && mission < missionID) {
        engine::Log::Warning(
            "MissionConpeleted {} is sent again: the last run stopped before it knew the event "
            "had gone out",
            mission);
        engine::sdk::Current().ProgressionCompleted(mission, {{"missionID", mission}, {"resent", 1}});
    }
    prefs.DeleteKey(kUnsentMissionKey);
    prefs.Flush();
}

void GameData::StoreDay() {
    StoreInt(kDayKey, Day);
}
void GameData::StoreLevel() {
    StoreInt(kLevelKey, Level);
}
void GameData::StoreMoney() {
    StoreInt(kMoneyKey, Money);
}
void GameData::StoreCurUnlockValue() {
    StoreFloat(kCurUnlockValueKey, CurUnlockValue);
}
void GameData::StoreMissionID() {
    StoreInt(kMissionIdKey, missionID);
}

void GameData::AddDay() {
    Day = std::min(Day + 1, kMaxCount);
    StoreDay();
}

GameData::NextLevel GameData::Next() const {
    if (Level + 1 > LevelsOf(Day)) return {std::min(Day + 1, kMaxCount), 1, true};
    return {Day, Level + 1, false};
}

bool GameData::AddLevel() {
    const NextLevel next = Next();
    // Day and Level belong together: a restart never sees the new day with the old level.
    engine::PreferenceStore::Batch level(engine::Prefs());
    if (next.dayAdvanced) AddDay();
    Level = next.level;
    StoreLevel();
    return next.dayAdvanced;
}

void GameData::StoreLevelClose() {
    engine::PreferenceStore& prefs = engine::Prefs();
    const NextLevel next = Next();
    engine::PreferenceStore::Batch close(prefs);
    StoreMoney();
    StoreCurUnlockValue();
    prefs.SetInt(kDayKey, next.day);
    prefs.SetInt(kLevelKey, next.level);
    prefs.SetInt(kMissionIdKey, missionID + 1);
    prefs.SetInt(kUnsentMissionKey, missionID);
    if (next.dayAdvanced) prefs.SetInt(kUnlockPanelKey, 1);
}

bool GameData::UnlockPanelPending() const {
    engine::PreferenceStore& prefs = engine::Prefs();
    return prefs.KindOf(kUnlockPanelKey) == Kind::Int && prefs.GetInt(kUnlockPanelKey) == 1;
}

void GameData::UnlockPanelDone() {
    engine::Prefs().DeleteKey(kUnlockPanelKey);
    engine::Prefs().Save();
}

void GameData::AddMoney(int value) {
    AddShowMoney(value);
    StoreMoney();
}

void GameData::AddShowMoney(int value) {
    // The sum stops at the ends of int's range instead of overflowing.
    Money = static_cast<int>(std::clamp<long long>(static_cast<long long>(Money) + value, INT_MIN, INT_MAX));
}

// Spending the exact balance is allowed: 50 from 50 leaves 0.
bool GameData::ReduceMoney(int value) {
    if (Money < value) return false;
    Money -= value;
    StoreMoney();
    return true;
}

// Whatever exceeds 1 is dropped, not carried over: 0.75 plus 0.5 gives 1.25, which stores 0 and
// returns true.
bool GameData::AddCurUnlockValue(float value) {
    const float sum = CurUnlockValue + value;
    const bool wrapped = sum >= 1.0f;
    CurUnlockValue = wrapped ? 0.0f : sum;
    StoreCurUnlockValue();
    return wrapped;
}

void GameData::AddMissionID() {
    missionID = std::min(missionID + 1, kMaxCount);
    StoreMissionID();
}

void GameData::MissionStart() {
    engine::Log::Error("MissionStart {}", missionID);
    engine::sdk::Current().ProgressionStarted(missionID, {});
}

void GameData::MissionCompeleted() {
    const int completed = missionID;
    engine::Log::Error("MissionConpeleted {}", completed);
    engine::PreferenceStore& prefs = engine::Prefs();
    {
        // Recorded first, with a note that its event may not have gone out: a restart sends it then.
        engine::PreferenceStore::Batch record(prefs);
        AddMissionID();
        prefs.SetInt(kUnsentMissionKey, completed);
    }
    // After a level's close this is on disk already and the flush costs nothing.
    prefs.Flush();
    engine::sdk::Current().ProgressionCompleted(completed, {{"missionID", completed}});
    // At once rather than paced: a stop in between would send the event a second time.
    prefs.DeleteKey(kUnsentMissionKey);
    prefs.Flush();
}
