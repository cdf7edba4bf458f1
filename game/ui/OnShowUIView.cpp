#include "game/ui/OnShowUIView.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/tween/Tweens.h"
#include "game/audio/ScreenSound.h"
#include "game/characters/PlayerManager.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManager.h"
#include "game/localization/LocalizationViews.h"
#include "game/ui/CreatePoleDanceUIDanceRootView.h"
#include "game/ui/NormalButton.h"
#include "game/ui/UIManager.h"

#include <algorithm>

void OnShowUIView::OnUpdate() {
    CheckEndDance();
    UpdateFinaleCue();
}

void OnShowUIView::UpdateFinaleCue() {
    const GameManager* game = GameManager::Instance;
    const MiniGameState state = game && game->OnMiniGame ? game->miniGameState : MiniGameState::None;
    const auto show = [](const engine::Ref<engine::Node>& cue, bool on) {
        if (engine::Node* node = cue.get(); node && node->Owner().ActiveSelf() != on) node->Owner().SetActive(on);
    };
    show(UpCue, state == MiniGameState::Up);
    show(DownCue, state == MiniGameState::Down);
    show(LeftCue, state == MiniGameState::Left);
    show(RightCue, state == MiniGameState::Right);
    show(CuePlate, state != MiniGameState::None);
    if (state == MiniGameState::None || !CueText) return;
    static constexpr const char* kKeys[] = {"", "finale_cue_up", "finale_cue_down", "finale_cue_left",
                                            "finale_cue_right"};
    const char* key = kKeys[static_cast<int>(state)];
    if (CueText->LocalizationKey == key) return;
    CueText->LocalizationKey = key;
    // Enabling the line looks its text up again in the player's language.
    engine::SceneObject& line = CueText->Owner();
    line.SetActive(false);
    line.SetActive(true);
}

void OnShowUIView::ShowOnShowUI() {
    isReadyForStart = false;
    isStartPlay = false;
    CurAddDanceRootCount = 0;
    InitTip();
    InitDanceRoot();
    InitButton();
    // The hints are up from the start, so the drags count from the start too: a player who obeys them at once
    // already climbs while the dancer takes the pole.
    if (PlayerManager::Instance) PlayerManager::Instance->allowMove = true;
    // The lead-in: the hints stay up while the dancer climbs the pole.
    engine::Ref<OnShowUIView> self(this);
    engine::Tweens::DelayedCall(3.0f, [self] {
        if (!self) return;
        self->isReadyForStart = true;
        self->StartPlay();
    });
}

void OnShowUIView::StartPlay() {
    if (!isReadyForStart || isStartPlay) return;
    isReadyForStart = false;
    isStartPlay = true;
    if (PlayerManager::Instance) PlayerManager::Instance->allowMove = true;
    HideTip();
    ShowSkipBtn();
}

void OnShowUIView::SetTipScale(const glm::vec3& scale) {
    for (const auto& tip : {upTip, downTip, rotateTip})
        if (tip) tip->GetNode().SetLocalScale(scale);
}

void OnShowUIView::InitTip() {
    SetTipScale({1, 1, 1});
}

void OnShowUIView::HideTip() {
    SetTipScale({0, 0, 0});
}

void OnShowUIView::InitDanceRoot() {
    CurAddDanceRootCount = 0;
    for (const auto& slot : DanceRootList)
        if (slot) slot->Init();
}

void OnShowUIView::InitButton() {
    // Collapsed to zero width: neither seen nor hit, whatever allowClick was left at.
    if (SkipButton) SkipButton->GetNode().SetLocalScale({0, 1, 1});
}

void OnShowUIView::ShowSkipBtn() {
    if (!SkipButton) return;
    SkipButton->allowClick = true;
    engine::Tweens::Scale(SkipButton->GetNode(), {1, 1, 1}, 0.3f);
}

void OnShowUIView::HideSkipBtn() {
    if (!SkipButton) return;
    SkipButton->allowClick = false;
    engine::Tweens::Scale(SkipButton->GetNode(), {0, 1, 1}, 0.3f);
}

void OnShowUIView::SkipBtnClick() {
    // Only a show that is playing can be skipped: a second tap while the button closes, or one after the routine
    // has ended (the result is already on its way), would open the result a second time.
    if (!isStartPlay) return;
    HideSkipBtn();
    isStartPlay = false;
    if (PlayerManager::Instance) PlayerManager::Instance->allowMove = false;
    // The finale ends with its show: no fountain keeps paying, nor its last steps run, under the result.
    if (GameManager::Instance) GameManager::Instance->StopMiniGame();
    engine::Tweens::DelayedCall(0.1f, [] {
        if (PlayerManager::Instance) PlayerManager::Instance->OnShowEndReset(0);
        if (GameManager::Instance) GameManager::Instance->StartResult();
    });
}

void OnShowUIView::AddDance(int pDanceNum) {
    if (CurAddDanceRootCount >= MaxDanceRootCount) return;
    if (CurAddDanceRootCount < static_cast<int>(DanceRootList.size())) {
        if (CreatePoleDanceUIDanceRootView* slot = DanceRootList[CurAddDanceRootCount].get()) {
            slot->AddDance(pDanceNum);
            slot->OnShowPlayDance();
        }
    }
    CurAddDanceRootCount += 1;
}

void OnShowUIView::CheckEndDance() {
    if (!isStartPlay || OnPlay) return;
    if (!PlayerManager::Instance || !PlayerManager::Instance->CheckAniIsIdle()) return;
    // A routine shorter than the slots (the builder never makes one) ends after its last move.
    const std::vector<int>* danceList = GameManager::Instance ? &GameManager::Instance->DanceList : nullptr;
    const int moves = danceList ? std::min(MaxDanceRootCount, static_cast<int>(danceList->size())) : 0;
    // A finale outlasting the routine keeps the show open: she dances on at the pole until its last fountain
    // is done, and the show ends with it.
    if (CurAddDanceRootCount >= moves && GameManager::Instance && GameManager::Instance->OnMiniGame) return;
    OnPlay = true;
    if (CurAddDanceRootCount < moves) {
        AddDance((*danceList)[CurAddDanceRootCount]);
    } else {
        isStartPlay = false;
        PlayerManager::Instance->allowMove = false;
        if (GameManager::Instance) GameManager::Instance->EndOnShow();
    }
    // The latch gives the controller a second to leave the idle state for the move just triggered.
    engine::Ref<OnShowUIView> self(this);
    engine::Tweens::DelayedCall(1.0f, [self] {
        if (self) self->OnPlay = false;
    });
}

OnShowUIView::FountainFields OnShowUIView::FieldsOf(Direction direction) {
    switch (direction) {
        case Direction::Up:
            return {isUpEffect, UpRoot, kUpFlightTime, m_spawners[0]};
        case Direction::Down:
            return {isDownEffect, DownRoot, kOtherFlightTime, m_spawners[1]};
        case Direction::Left:
            return {isLeftEffect, LeftRoot, kOtherFlightTime, m_spawners[2]};
        case Direction::Right:
            break;
    }
    return {isRightEffect, RightRoot, kOtherFlightTime, m_spawners[3]};
}

void OnShowUIView::TurnOn(Direction direction) {
    const FountainFields fountain = FieldsOf(direction);
    if (fountain.flag) return;
    fountain.flag = true;
    // A hidden screen runs no spawner (its sequences would end at once); the flag is still the caller's to clear.
    if (!Owner().ActiveInHierarchy()) return;
    fountain.spawner = engine::StartSequence(*this, FlyEffect(direction));
}

void OnShowUIView::TurnOff(Direction direction) {
    const FountainFields fountain = FieldsOf(direction);
    fountain.flag = false;
    fountain.spawner.Stop();
    fountain.spawner = {};
}

engine::Sequence OnShowUIView::FlyEffect(Direction direction) {
    while (FieldsOf(direction).flag) {
        SpawnCoin(direction);
        co_await engine::WaitSeconds(0.1f);
    }
}

void OnShowUIView::SpawnCoin(Direction direction) {
    const FountainFields fountain = FieldsOf(direction);
    // The coin template is looked up once per screen, not once per coin.
    if (!m_money) m_money = engine::Resources::Load<engine::Template>("Money");
    const std::shared_ptr<const engine::Template>& money = m_money;
    if (!money || !money->Root() || !fountain.root || !EndRoot) return;
    // Made under the spawn root with the template's world pose (upright, its size on screen whatever the root's
    // scale and turn), at a random spot round the root. The root and the collection point stand still while a
    // fountain runs: the pose and the flight's end are worked out with the first coin and again after a move.
    engine::Node& root = *fountain.root;
    CoinPlacement& placement = m_coinPlacements[static_cast<size_t>(direction)];
    const glm::vec3 endWorld = EndRoot->Position();
    const bool known =
        placement.known && placement.rootToWorld == root.LocalToWorld() && placement.endWorld == endWorld;
    engine::SceneObject& coin = money->Instantiate(&root, /*keepWorld=*/!known);
    if (known) {
        coin.GetNode().SetLocalRotation(placement.rotation);
        coin.GetNode().SetLocalScale(placement.scale);
    } else {
        placement = {root.LocalToWorld(),
                     endWorld,
                     coin.GetNode().LocalRotation(),
                     coin.GetNode().LocalScale(),
                     root.InverseTransformPoint(endWorld),
                     true};
    }
    const int x = engine::Random::Range(-30, 30);
    const int y = engine::Random::Range(-10, 10);
    coin.GetNode().SetLocalPosition({static_cast<float>(x), static_cast<float>(y), 0.0f});

    ++m_coinsInFlight;
    engine::Ref<OnShowUIView> self(this);
    engine::Ref<engine::SceneObject> coinRef(&coin);
    // The flight is a straight line to where the collection point stands now. The spawn root does not move while a
    // coin flies, so the same line in the root's own space is the same flight without a matrix inverse a frame.
    engine::Tweens::MoveLocal(coin.GetNode(), placement.target, fountain.flightTime).OnComplete([self, coinRef] {
        if (self) {
            --self->m_coinsInFlight;
            ++self->m_coinsLanded;
            self->PlayLandingSound();
        }
        // Paid with the level's close, so a show left half-way is played again unpaid.
        GameData::GetInstance().AddShowMoney(kCoinValue);
        if (UIManager::Instance) UIManager::Instance->UpdateMoney();
        if (coinRef) engine::Destroy(coinRef.get());
    });
}

void OnShowUIView::PlayLandingSound() {
    const float now = engine::Time::time;
    if (now - m_lastCoinSound < coinSoundGap) return;
    m_lastCoinSound = now;
    PlayEffect(coinSound, "OnShowUIView");
}

void OnShowUIView::ShowUpEffect() {
    TurnOn(Direction::Up);
}
void OnShowUIView::StopUpEffect() {
    TurnOff(Direction::Up);
}
void OnShowUIView::ShowDownEffect() {
    TurnOn(Direction::Down);
}
void OnShowUIView::StopDownEffect() {
    TurnOff(Direction::Down);
}
void OnShowUIView::ShowLeftEffect() {
    TurnOn(Direction::Left);
}
void OnShowUIView::StopLeftEffect() {
    TurnOff(Direction::Left);
}
void OnShowUIView::ShowRightEffect() {
    TurnOn(Direction::Right);
}
void OnShowUIView::StopRightEffect() {
    TurnOff(Direction::Right);
}

engine::Sequence OnShowUIView::ShowUpFlyEffect() {
    return FlyEffect(Direction::Up);
}
engine::Sequence OnShowUIView::ShowDownFlyEffect() {
    return FlyEffect(Direction::Down);
}
engine::Sequence OnShowUIView::ShowLeftFlyEffect() {
    return FlyEffect(Direction::Left);
}
engine::Sequence OnShowUIView::ShowRightFlyEffect() {
    return FlyEffect(Direction::Right);
}
