#pragma once
// The player's progress: day, level within the day, money, the unlock slider and the mission counter.
// Held in memory for the whole run and mirrored into the preference store, saved after every change; it also
// reports each mission's start and completion to the publisher SDK.
//
// A level's end reaches the disk as one commit (StoreLevelClose, at the result's Get): its money, the unlock
// share, the next level's Day, Level and MissionID, and whether the unlock panel is due. So a restart at any
// moment finds either the level unpaid or the next level paid, never a mix. The coins of a show count in memory
// until then. A mission's completed event goes out only after the commit that records the mission.
#include <memory>

class GameData {
public:
    static GameData& GetInstance();

    int Day = 0;
    int Level = 0;
    int Money = 0;
    float CurUnlockValue = 0.0f;  // single precision, 0 up to below 1
    int missionID = 1;

    // Loads the five values, writing the default of each one the store lacks and putting right (one error line
    // each) any the game cannot play: Day >= 1, 1 <= Level <= the day's levels, Money >= 0, the share in [0, 1),
    // MissionID >= 1. Sends a completed event the last run may have lost. Call after the design tables.
    void InitData();

    void AddDay();
    // Next level; past the day's last level, level 1 of the next day. True when the day advanced.
    bool AddLevel();
    void AddMoney(int value);
    // Money earned during the show (a landed coin): counted now, stored with the level's close, so a level left
    // before it closes is played again unpaid instead of being paid twice.
    void AddShowMoney(int value);
    // Spends `value` when there is that much; false (and no change) otherwise.
    bool ReduceMoney(int value);
    // Advances the slider; true when it reached 1 and wrapped to 0.
    bool AddCurUnlockValue(float value);
    void AddMissionID();

    void MissionStart();
    // Records the mission as done (MissionID moves on), waits until that is on disk, then sends the event.
    void MissionCompeleted();

    // The level's close: stores Money and CurUnlockValue as they stand, the next level's Day and Level, the next
    // MissionID and, when the day rolls over, that the unlock panel is due, in one commit. The values in memory
    // move on when the flow gets there (MissionCompeleted, AddLevel), which then changes nothing on disk.
    void StoreLevelClose();
    // A finished day's unlock panel that the player has not continued through yet (it survives a restart).
    [[nodiscard]] bool UnlockPanelPending() const;
    void UnlockPanelDone();

private:
    static std::unique_ptr<GameData> Instance;

    struct NextLevel {
        int day;
        int level;
        bool dayAdvanced;
    };
    [[nodiscard]] NextLevel Next() const;
    void SendUnsentMission();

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
