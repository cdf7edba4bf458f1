/*
 * Keeps the player's progress in memory and copies each change to the preference store under one
 * key per value. InitData fills the members from the store, and afterwards the members are what
 * the game reads while the store only follows them. Each mutator changes its member first and then
 * calls the matching Store function, so code that assigns a member directly leaves the saved value
 * behind.
 */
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

// A missing key is written with its default before it is read, so after the first run every loaded
// value has a stored entry.
int LoadInt(const char* key, int defaultValue) {
    if (!engine::Prefs().HasKey(key)) StoreInt(key, defaultValue);
    return engine::Prefs().GetInt(key, defaultValue);
}

}  // namespace

std::unique_ptr<GameData> GameData::Instance;

GameData& GameData::GetInstance() {
    if (!Instance) Instance = std::make_unique<GameData>();
    return *Instance;
}

void GameData::InitData() {
    InitDay();
    InitLevel();
    InitMoney();
    InitCurUnlockValue();
    InitMissionID();
}

void GameData::InitDay() {
    Day = LoadInt(kDayKey, 1);
}
void GameData::InitLevel() {
    Level = LoadInt(kLevelKey, 1);
}
void GameData::InitMoney() {
    Money = LoadInt(kMoneyKey, 0);
}
void GameData::InitMissionID() {
    missionID = LoadInt(kMissionIdKey, 1);
}

void GameData::InitCurUnlockValue() {
    if (!engine::Prefs().HasKey(kCurUnlockValueKey)) StoreFloat(kCurUnlockValueKey, 0.0f);
    CurUnlockValue = engine::Prefs().GetFloat(kCurUnlockValueKey, 0.0f);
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
    Day += 1;
    StoreDay();
}

// The level is compared with the day that is still current, before AddDay moves it. With three
// levels in the day, level 3 becomes 4, exceeds 3, and turns into level 1 of the next day.
bool GameData::AddLevel() {
    Level += 1;
    bool dayAdvanced = false;
    if (Level > DayGLD::GetInstance().GetDayLevel(Day)) {
        Level = 1;
        AddDay();  // "Day" reaches the disk before "Level"
        dayAdvanced = true;
    }
    StoreLevel();
    return dayAdvanced;
}

void GameData::AddMoney(int value) {
    // The sum stops at the ends of int's range instead of overflowing.
    Money = static_cast<int>(std::clamp<long long>(static_cast<long long>(Money) + value, INT_MIN, INT_MAX));
    StoreMoney();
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
    missionID += 1;
    StoreMissionID();
}

void GameData::MissionStart() {
    engine::Log::Error("MissionStart {}", missionID);
    engine::sdk::Current().ProgressionStarted(missionID, {});
}

// The report goes out before the counter advances, so it carries the number of the mission just
// finished.
void GameData::MissionCompeleted() {
    engine::Log::Error("MissionConpeleted {}", missionID);
    engine::sdk::Current().ProgressionCompleted(missionID, {{"missionID", missionID}});
    AddMissionID();
}
