#pragma once
// The player's progress: day, level within the day, money, the unlock slider and the mission counter.
// Held in memory for the whole run and mirrored value by value into the preference store, which is flushed
// after every change; it also reports each mission's start and completion to the publisher SDK.
#include <memory>

class GameData {
public:
    static GameData& GetInstance();

    int Day = 0;
    int Level = 0;
    int Money = 0;
    float CurUnlockValue = 0.0f;  // single precision, 0 up to below 1
    int missionID = 1;

    // Loads the five values, writing the default of each one the store lacks. Call after the design tables.
    void InitData();

    void AddDay();
    // Next level; past the day's last level, level 1 of the next day. True when the day advanced.
    bool AddLevel();
    void AddMoney(int value);
    // Spends `value` when there is that much; false (and no change) otherwise.
    bool ReduceMoney(int value);
    // Advances the slider; true when it reached 1 and wrapped to 0.
    bool AddCurUnlockValue(float value);
    void AddMissionID();

    void MissionStart();
    void MissionCompeleted();

private:
    static std::unique_ptr<GameData> Instance;

    void InitDay();
    void InitLevel();
    void InitMoney();
    void InitCurUnlockValue();
    void InitMissionID();

    void StoreDay();
    void StoreLevel();
    void StoreMoney();
    void StoreCurUnlockValue();
    void StoreMissionID();
};
