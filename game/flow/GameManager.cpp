/*
 * Carries a level from one phase to the next and closes the loop, since StartExit ends by calling
 * StartMainScene, which draws the next wanted move. Start-up loads the tables, then the saved
 * progress, and opens either the main scene or an unlock panel that is still due. Delays between
 * phases go through After and cannot be called off, while the money mini-game is a sequence whose
 * handle lets StopMiniGame cut it short. Camera, dancer, teacher and UI are looked up at each use
 * and skipped when absent. Mission, day and level move on in StartUnLock, through GameData.
 */
#include "game/flow/GameManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/sdk/PublisherSdk.h"
#include "engine/tween/Tweens.h"
#include "game/characters/PlayerManager.h"
#include "game/characters/TeacherManager.h"
#include "game/flow/CameraManager.h"
#include "game/flow/CameraRoot.h"
#include "game/flow/GameData.h"
#include "game/flow/Preload.h"
#include "game/tables/GLDManager.h"
#include "game/tables/ItemUnlockGLD.h"
#include "game/ui/UIManager.h"

#include <functional>
#include <limits>
#include <utility>

GameManager* GameManager::Instance = nullptr;

namespace {

// Runs `action` after `delay` seconds on the tween timer. Nothing cancels it; it only checks that the manager
// still exists (a test or a scene change may have removed it).
void After(GameManager& manager, float delay, std::function<void(GameManager&)> action) {
    engine::Ref<GameManager> self(&manager);
    // The action gets the live manager as its argument, so callers need not capture `this`, which
    // could dangle by the time the delay ends.
    engine::Tweens::DelayedCall(delay, [self, action = std::move(action)] {
        if (GameManager* alive = self.get()) action(*alive);
    });
}

void SetCamera(CameraRoot station, float time = 0) {
    if (CameraManager::Instance) CameraManager::Instance->SetCamera(static_cast<int>(station), time);
}

PlayerManager* Player() {
    return PlayerManager::Instance;
}

// Phases advance on fixed delays or calls from the screens, not on the animation, so a missing
// dancer skips the trigger without stalling the level.
void PlayerTrigger(const char* trigger) {
    if (PlayerManager::Instance) PlayerManager::Instance->PlayAni(trigger);
}

void PlayerTo(CameraRoot station) {
    if (PlayerManager::Instance) PlayerManager::Instance->SetPlayerRoot(static_cast<int>(station));
}

void TeacherTrigger(const char* trigger) {
    if (TeacherManager::Instance) TeacherManager::Instance->PlayAni(trigger);
}

UIManager* Ui() {
    return UIManager::Instance;
}

void SetActive(const engine::Ref<engine::Node>& node, bool active) {
    if (engine::Node* n = node.get()) n->Owner().SetActive(active);
}

void Play(const engine::Ref<engine::ParticleEmitter>& emitter) {
    if (engine::ParticleEmitter* e = emitter.get()) e->Play(true);
}

void Stop(const engine::Ref<engine::ParticleEmitter>& emitter) {
    if (engine::ParticleEmitter* e = emitter.get()) e->Stop(true);
}

}  // namespace

void GameManager::OnCreate() {
    Instance = this;
    // Comes before OnStart, where InitData may already send a completed event left over from the
    // last run.
    engine::sdk::Current().Setup();
}

void GameManager::OnDestroy() {
    // If another manager has taken over Instance in the meantime, it must stay registered.
    if (Instance == this) Instance = nullptr;
}

void GameManager::OnStart() {
    ReportUnboundFields();
    // The tables come first because InitData limits the stored Level to the day's level count from
    // DayGLD; drawing the wanted move later needs both the tables and Day.
    GLDManager::GetInstance().InitGLD();
    GameData::GetInstance().InitData();
    // The game stopped while a finished day's unlocks were up: they are shown again before anything else.
    if (GameData::GetInstance().UnlockPanelPending()) {
        ResumeUnlock();
        return;
    }
    StartMainScene();
    // The screens' pictures, lists and music, loaded while the player is still on the main screen.
    engine::StartSequence(*this, PreloadAhead(DayPreloadList()));
}

void GameManager::ResumeUnlock() {
    // StoreLevelClose stored the new day together with the pending mark, so Day has already moved
    // on here, just as it has when StartUnLock shows the panel after AddLevel. The flag makes
    // EndUnlock open the main scene afterwards.
    m_unlockResumed = true;
    ShowScene01();
    SetCamera(CameraRoot::MainSceneRoot);
    if (UIManager* ui = Ui()) ui->ShowLockPanel();
}

// A field the scene forgot is said once here; the operations then skip that object.
void GameManager::ReportUnboundFields() const {
    const auto check = [](bool bound, const char* field) {
        if (!bound) engine::Log::Error("GameManager: '{}' is not set in the scene", field);
    };
    check(UpMoney.alive(), "UpMoney");
    check(DownMoney.alive(), "DownMoney");
    check(LeftMoney.alive(), "LeftMoney");
    check(RightMoney.alive(), "RightMoney");
    check(moneyParticle.alive(), "moneyParticle");
    check(light.alive(), "light");
    check(Scene01.alive(), "Scene01");
    check(Scene02.alive(), "Scene02");
    check(UIManager::Instance != nullptr, "UIManager");
    check(CameraManager::Instance != nullptr, "CameraManager");
    check(PlayerManager::Instance != nullptr, "PlayerManager");
    check(TeacherManager::Instance != nullptr, "TeacherManager");
}

void GameManager::StartMainScene() {
    ShowScene01();
    // Drawn before PlayerEnter, whose delayed call shows the wanted move 2 s later.
    InitNeedDanceNum();
    SetCamera(CameraRoot::MainSceneRoot);
    if (UIManager* ui = Ui()) {
        ui->InitNormalUi();
        ui->ShowMainSceneUI();
        ui->ShowSlider();
        ui->ShowMoney();
    }
    PlayerEnter();
}

void GameManager::InitNeedDanceNum() {
    const int day = GameData::GetInstance().Day;
    const std::vector<int> candidates = ItemUnlockGLD::GetInstance().GetCurUnLockDanceList(day);
    if (candidates.empty()) {
        // The design data should unlock a move before day 1; without one the level still needs a wanted move.
        const std::vector<int> every =
            ItemUnlockGLD::GetInstance().GetCurUnLockDanceList(std::numeric_limits<int>::max());
        // Takes the first move listed for the largest possible day, or move 1 when even that list
        // is empty, so NeedDanceNum is set on every path.
        NeedDanceNum = every.empty() ? 1 : every.front();
        engine::Log::Error("GameManager: no move is unlocked before day {}; the wanted move is {}", day, NeedDanceNum);
        return;
    }
    // Relies on Range leaving out its upper end: with three candidates it must give 0, 1 or 2, as
    // 3 would index past the list. Earlier draws are not remembered, so a move may come up two
    // levels running.
    NeedDanceNum = candidates[engine::Random::Range(0, static_cast<int>(candidates.size()))];
}

void GameManager::PlayerEnter() {
    if (PlayerManager* player = Player()) {
        player->InitPlayer();
        player->SetPlayerRoot(static_cast<int>(CameraRoot::MainSceneRoot));
    }
    // The start button appears together with the wanted move, 2 s after the dancer enters. The UI
    // is looked up when the delay ends, as it may be gone by then.
    After(*this, 2.0f, [](GameManager&) {
        if (UIManager* ui = Ui()) {
            ui->ShowNeedDance();
            ui->ShowTapToStartBtn();
        }
    });
}

void GameManager::TapToStartStartCreatePoleDance() {
    if (UIManager* ui = Ui()) {
        ui->HideSlider();
        ui->HideMoney();
    }
    After(*this, 0.5f, [](GameManager& self) { self.StartCreatePoleDance(); });
}

void GameManager::StartCreatePoleDance() {
    DanceList = {};
    SetCamera(CameraRoot::CreatePoleDanceRoot);
    if (UIManager* ui = Ui()) ui->ShowCreatePoleDanceUI();
    PlayerTo(CameraRoot::CreatePoleDanceRoot);
    PlayerTrigger("up");
    TeacherTrigger("up");
}

void GameManager::DanceListAddDanceNum(int Num) {
    DanceList.push_back(Num);
}

void GameManager::DanceListReduceDance() {
    // Calling pop_back on an empty vector is undefined behaviour, so the call is reported and
    // dropped.
    if (DanceList.empty()) {
        engine::Log::Error("GameManager: DanceListReduceDance on an empty routine");
        return;
    }
    DanceList.pop_back();
}

void GameManager::EndCreatePoleDance() {
    PlayerTrigger("down");
    TeacherTrigger("down");
    // The camera stays at the routine builder for 3 s while "down" plays, because
    // StartSelectOutfit moves it with time 0, which is a jump.
    After(*this, 3.0f, [](GameManager& self) { self.StartSelectOutfit(); });
}

void GameManager::StartSelectOutfit() {
    SetCamera(CameraRoot::SelectOutfitRoot);
    if (UIManager* ui = Ui()) ui->ShowSelectOutfitUI();
    PlayerTo(CameraRoot::SelectOutfitRoot);
    PlayerTrigger("idle");
}

void GameManager::StartSelectShoes() {
    SetCamera(CameraRoot::SelectShoesRoot);
    if (UIManager* ui = Ui()) ui->ShowSelectShoesUI();
    PlayerTo(CameraRoot::SelectShoesRoot);
    PlayerTrigger("idle");
}

void GameManager::StartOnShow() {
    // The stage stays up through the result and the unlock panel, until StartExit brings the
    // dressing room back.
    ShowScene02();
    SetCamera(CameraRoot::OnShowRoot);
    if (UIManager* ui = Ui()) ui->ShowOnShowUI();
    PlayerTo(CameraRoot::OnShowRoot);
    PlayerTrigger("up");
}

void GameManager::StartMiniGame() {
    // Set before the sequence starts, so it is already true when the first fountain opens. The
    // handle is kept for StopMiniGame.
    OnMiniGame = true;
    PlayerTrigger("MoneyUp");
    m_miniGame = engine::StartSequence(*this, MiniGame());
    if (UIManager* ui = Ui()) ui->ShowMoney();
}

// One fountain after the other, 5 s each with 0.5 s between: 22 s in all. Nothing stops it early.
engine::Sequence GameManager::MiniGame() {
    for (int direction = 1; direction <= 4; ++direction) {
        ShowMoney(direction);
        co_await engine::WaitSeconds(5.0f);
        HideMoney(direction);
        // Between two fountains she swings back to the front, so that each side's turn starts from there: any drag
        // to the right then pays on the left, any drag to the left on the right.
        if (PlayerManager* player = Player()) player->TurnBackToFront(0.4f);
        co_await engine::WaitSeconds(0.5f);
    }
    EndMiniGame();
}

void GameManager::ShowMoney(int temp) {
    // A second show is ignored until HideMoney has run, so the fountain running now is not joined
    // by another and miniGameState keeps naming it.
    if (AlreadyInitMoney) return;
    AlreadyInitMoney = true;
    switch (temp) {
        case 1:
            Play(UpMoney);
            miniGameState = MiniGameState::Up;
            break;
        case 2:
            Play(DownMoney);
            miniGameState = MiniGameState::Down;
            break;
        case 3:
            Play(LeftMoney);
            miniGameState = MiniGameState::Left;
            break;
        case 4:
            Play(RightMoney);
            miniGameState = MiniGameState::Right;
            break;
        default:
            break;
    }
}

void GameManager::HideMoney(int MoneyNum) {
    // MoneyNum must be the direction that ShowMoney opened: the shown mark and miniGameState are
    // cleared whatever the number, but only that number's fountain and UI effect are stopped.
    if (!AlreadyInitMoney) return;
    AlreadyInitMoney = false;
    switch (MoneyNum) {
        case 1:
            Stop(UpMoney);
            if (UIManager* ui = Ui()) ui->StopUpEffect();
            break;
        case 2:
            Stop(DownMoney);
            if (UIManager* ui = Ui()) ui->StopDownEffect();
            break;
        case 3:
            Stop(LeftMoney);
            if (UIManager* ui = Ui()) ui->StopLeftEffect();
            break;
        case 4:
            Stop(RightMoney);
            if (UIManager* ui = Ui()) ui->StopRightEffect();
            break;
        default:
            break;
    }
    miniGameState = MiniGameState::None;
}

void GameManager::EndMiniGame() {
    OnMiniGame = false;
    // MiniGame calls this as its last step, so no further step is left to stop and dropping the
    // handle is enough. StopMiniGame cuts in midway and has to call Stop first.
    m_miniGame = {};
    if (PlayerManager* player = Player()) {
        player->OnShowEndReset(1);
        // The rest of the show is danced facing the audience again, not from wherever the finale left her.
        player->TurnBackToFront(1);
    }
    PlayerTrigger("MoneyDown");
    // Hides the UI's money display that StartMiniGame showed; the fountains are stopped by this
    // class's own HideMoney.
    if (UIManager* ui = Ui()) ui->HideMoney();
}

void GameManager::StopMiniGame() {
    // Outside the mini-game this does nothing, so a show can be ended without checking first.
    // Unlike EndMiniGame, it fires no trigger and leaves the dancer's pose and the UI's money
    // display alone.
    if (!OnMiniGame) return;
    m_miniGame.Stop();
    m_miniGame = {};
    // The enum values equal the direction numbers: stopped during Left, 3 goes in and the left
    // fountain ends. In the half second between two fountains the state is None and nothing is
    // marked as shown, so HideMoney returns at once.
    HideMoney(static_cast<int>(miniGameState));
    OnMiniGame = false;
    miniGameState = MiniGameState::None;
}

void GameManager::EndOnShow() {
    PlayerTrigger("down");
    if (PlayerManager* player = Player()) player->OnShowEndReset(1);
    After(*this, 3.0f, [](GameManager& self) { self.StartResult(); });
}

void GameManager::StartResult() {
    // Glides over 0.3 s, where the other phases here jump to their station.
    SetCamera(CameraRoot::ResultRoot, 0.3f);
    if (UIManager* ui = Ui()) {
        ui->ShowResultUI();
        ui->ShowSlider();
        ui->ShowMoney();
    }
    PlayerTo(CameraRoot::ResultRoot);
    PlayerTrigger("Kiss");
    Play(moneyParticle);
    SetActive(light, true);
}

// Valid from the routine builder to the result: DanceList is emptied only when the builder opens
// again, and NeedDanceNum is redrawn only at the next main scene. A routine of 3, 7, 3 with 7
// wanted gives true; an empty routine gives false.
bool GameManager::CheckNeedDanceNum() const {
    for (int move : DanceList)
        if (move == NeedDanceNum) return true;
    return false;
}

void GameManager::EndResult() {
    if (UIManager* ui = Ui()) {
        ui->HideMoney();
        ui->HideSlider();
    }
    After(*this, 2.0f, [](GameManager& self) { self.StartUnLock(); });
}

void GameManager::StartUnLock() {
    GameData& data = GameData::GetInstance();
    // Finishing mission 4 on day 2, level 3 of 3, sends the event for 4 and moves missionID to 5;
    // AddLevel then gives day 3, level 1 and returns true, so the panel opens. From level 1 of 3
    // it would give level 2 and false, leading straight to the exit.
    data.MissionCompeleted();
    if (data.AddLevel()) {
        // The day rolled over: the unlock panel shows what it unlocked and calls EndUnlock when it closes.
        if (UIManager* ui = Ui()) ui->ShowLockPanel();
        return;
    }
    StartExit();
}

void GameManager::EndUnlock() {
    // Clears the stored mark before the flow moves on, so a later restart opens the main scene
    // instead of this panel.
    GameData::GetInstance().UnlockPanelDone();
    // Reads and clears the flag in one step: the next panel in the same run belongs to a played
    // level and must take the exit path.
    if (std::exchange(m_unlockResumed, false)) {
        // Resumed at start-up: there is no dancer on the stage to walk out.
        StartMainScene();
        return;
    }
    StartExit();
}

void GameManager::StartExit() {
    ShowScene01();
    SetCamera(CameraRoot::ExitRoot);
    if (UIManager* ui = Ui()) ui->ShowExitUI();
    PlayerTo(CameraRoot::ExitRoot);
    PlayerTrigger("out");
    After(*this, 1.5f, [](GameManager& self) {
        // The old dancer leaves after 1.5 s of "out" and before StartMainScene, whose PlayerEnter
        // sets up the next one. Day and Level have already advanced, so the new wanted move is
        // drawn for the new day.
        if (PlayerManager* player = Player()) player->DeletePlayer();
        self.StartMainScene();
    });
}

void GameManager::ShowScene01() {
    SetActive(Scene01, true);
    SetActive(Scene02, false);
}

void GameManager::ShowScene02() {
    SetActive(Scene01, false);
    SetActive(Scene02, true);
    // ShowScene01 does not touch the light, so it stays off until StartResult turns it on; a path
    // that left the show without the result would leave the dressing room without it.
    SetActive(light, false);
}
