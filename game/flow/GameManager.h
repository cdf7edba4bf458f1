#pragma once
// Runs the day loop: one level is a fixed chain of phases (main scene, routine builder, outfit, shoes, show,
// result, unlock panel, exit), each one public operation here. An operation moves the camera and the dancer to
// the phase's station, fires the dancer's trigger, asks UIManager for the phase's screen, and then either waits
// for that screen to call the next operation or chains to it with a delayed call on the tween timer (never
// cancelled). It also owns the level's wanted move and routine, and the timed money mini-game of the show.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/media/ParticleEmitter.h"
#include "engine/sequence/Sequence.h"

#include <vector>

// The direction in which money is offered right now.
enum class MiniGameState {
    None = 0,
    Up = 1,
    Down = 2,
    Left = 3,
    Right = 4,
};

// The phases of a level. Nothing stores one: the current phase is the operation that ran last.
enum class GameState {
    None = 0,
    MainScene = 1,
    CretePoleDance = 2,
    SelectOutfit = 3,
    SelectShoes = 4,
    Result = 5,
};

class GameManager : public engine::Component {
public:
    static GameManager* Instance;

    // The move the audience wants this level; drawn again at every main scene.
    int NeedDanceNum = 0;
    // The routine of this level, move numbers in slot order; a fresh list whenever the routine builder opens.
    std::vector<int> DanceList;
    // The four money fountains of the mini-game (set in the scene).
    engine::Ref<engine::ParticleEmitter> UpMoney;
    engine::Ref<engine::ParticleEmitter> DownMoney;
    engine::Ref<engine::ParticleEmitter> LeftMoney;
    engine::Ref<engine::ParticleEmitter> RightMoney;
    // True while the money mini-game runs; the dancer controller switches its drag control on it.
    bool OnMiniGame = false;
    // The direction whose fountain runs; None between directions and outside the mini-game.
    MiniGameState miniGameState = MiniGameState::None;
    // The money burst of the result (set in the scene).
    engine::Ref<engine::ParticleEmitter> moneyParticle;
    // The light rig: off for the show, on again from the result (set in the scene).
    engine::Ref<engine::Node> light;
    // The dressing room (main scene, routine builder, outfit, shoes, exit) and the show stage (show, result).
    engine::Ref<engine::Node> Scene01;
    engine::Ref<engine::Node> Scene02;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    void StartMainScene();
    void InitNeedDanceNum();
    void PlayerEnter();
    void TapToStartStartCreatePoleDance();
    void StartCreatePoleDance();
    void DanceListAddDanceNum(int Num);
    // Drops the last move; the routine builder calls it only while the list holds one.
    void DanceListReduceDance();
    void EndCreatePoleDance();
    void StartSelectOutfit();
    void StartSelectShoes();
    void StartOnShow();
    void StartMiniGame();
    // temp / MoneyNum: 1 up, 2 down, 3 left, 4 right.
    void ShowMoney(int temp);
    void HideMoney(int MoneyNum);
    void EndMiniGame();
    // Ends a running mini-game at once when its show ends early (a skip): the fountain of the moment stops and no
    // further step runs, so nothing of it reaches the result or the next level. Coins in flight still land.
    void StopMiniGame();
    void EndOnShow();
    void StartResult();
    // True when the routine holds the wanted move at least once.
    [[nodiscard]] bool CheckNeedDanceNum() const;
    void EndResult();
    void StartUnLock();
    void EndUnlock();
    void StartExit();
    void ShowScene01();
    void ShowScene02();

    // True while one direction's fountain is shown (between a ShowMoney and its HideMoney).
    [[nodiscard]] bool IsMoneyShown() const { return AlreadyInitMoney; }

private:
    engine::Sequence MiniGame();
    // Shows the unlock panel that a restart found still due.
    void ResumeUnlock();
    void ReportUnboundFields() const;

    bool AlreadyInitMoney = false;
    engine::SequenceHandle m_miniGame;
    bool m_unlockResumed = false;  // the panel up now was resumed at start-up
};
