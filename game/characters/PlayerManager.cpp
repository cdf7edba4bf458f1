#include "game/characters/PlayerManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/tween/Tweens.h"
#include "game/characters/PlayerDress.h"
#include "game/characters/PoleHold.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManager.h"
#include "game/tables/DayGLD.h"
#include "game/ui/UIManager.h"

#include <algorithm>
#include <cmath>

PlayerManager* PlayerManager::Instance = nullptr;

namespace {

constexpr const char* kFallbackDancer = "player1";

// The prefab of dancer `path`, or the first dancer's when that one is missing.
std::shared_ptr<const engine::Template> LoadDancer(const std::string& path) {
    if (auto prefab = engine::Resources::Load<engine::Template>(path)) return prefab;
    // If the missing path was already the fallback, it is not loaded a second time and only the
    // final error is logged.
    if (path != kFallbackDancer) {
        engine::Log::Error("PlayerManager: no dancer model '{}'; using '{}'", path, kFallbackDancer);
        if (auto fallback = engine::Resources::Load<engine::Template>(kFallbackDancer)) return fallback;
    }
    engine::Log::Error("PlayerManager: no dancer model '{}'; the level has no dancer", kFallbackDancer);
    return nullptr;
}

// A number as plain decimal digits: the shortest text that reads back the same, never with an exponent
// (a yaw of 1e-7 degrees is written 0.0000001).
std::string BareDecimal(float value) {
    std::string text = fmt::format("{}", value);
    if (text.find_first_of("eE") == std::string::npos) return text;
    // Nine decimals are kept, so 1e-7 becomes 0.000000100 and is trimmed to 0.0000001, while a
    // magnitude below 5e-10 ends as 0.
    text = fmt::format("{:.9f}", value);
    // The trim cannot pass the decimal point, so zeros of the whole part survive; the bare point
    // left behind is removed next.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text == "-0" ? "0" : text;
}

// Drags are measured against the canvas's reference width, so a drag across the screen is the same turn on
// every screen.
constexpr float kReferenceWidth = 750.0f;

// An angle in degrees brought into -180 to 180.
float Signed(float degrees) {
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180.0f) degrees -= 360.0f;
    if (degrees < -180.0f) degrees += 360.0f;
    return degrees;
}

bool OnMiniGame() {
    return GameManager::Instance && GameManager::Instance->OnMiniGame;
}

}  // namespace

void PlayerManager::OnCreate() {
    Instance = this;
}

void PlayerManager::OnDestroy() {
    // A newer instance may have taken over already, and it must not be cleared by the old one
    // going away.
    if (Instance == this) Instance = nullptr;
}

void PlayerManager::InitPlayer() {
    const GameData& data = GameData::GetInstance();
    const int customer = DayGLD::GetInstance().GetDayCustomerNum(data.Day, data.Level);
    const auto prefab = LoadDancer("player" + std::to_string(customer));
    if (!prefab) return;

    engine::SceneObject& dancer = engine::Instantiate(*prefab->Root());
    Ani = dancer.GetComponent<engine::AnimationController>();
    if (!Ani) {
        // Without a controller the dancer still has to be placed and removed; she just does not animate.
        engine::Log::Error("PlayerManager: dancer '{}' has no AnimationController", dancer.Name());
        Ani = &dancer.AddComponent<engine::AnimationController>();
    }
    playerDress = dancer.GetComponent<PlayerDress>();
    // Raised up the pole in the show, she holds on to it.
    if (!dancer.GetComponent<PoleHold>()) dancer.AddComponent<PoleHold>();

    engine::Node* root = RootList.empty() ? nullptr : RootList[0].get();
    if (!root) engine::Log::Error("PlayerManager: 'RootList' has no entry 0 set in the scene");
    engine::Node& node = dancer.GetNode();
    node.SetParent(root, true);
    node.SetLocalPosition(glm::vec3(0.0f));
    node.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    node.SetLocalScale(glm::vec3(1.0f));
}

void PlayerManager::DeletePlayer() {
    if (engine::AnimationController* animator = Ani.get()) engine::Destroy(&animator->Owner());
    Ani = nullptr;
    playerDress = nullptr;
}

void PlayerManager::SetPlayerRoot(int pRoot) {
    engine::Node* player = PlayerNode();
    if (!player) return;
    // A bad number or an unset entry leaves her at her present station.
    if (pRoot < 0 || pRoot >= static_cast<int>(RootList.size()) || !RootList[pRoot]) {
        engine::Log::Error("PlayerManager: there is no station {} in 'RootList'", pRoot);
        return;
    }
    player->SetParent(RootList[pRoot].get(), true);
    engine::Tweens::MoveLocal(*player, glm::vec3(0.0f), 0);
    engine::Tweens::RotateLocal(*player, glm::vec3(0.0f), 0);
}

void PlayerManager::PlayAni(const std::string& pAniName) {
    if (!Ani) return;
    // Keeps a dance speed dragged to anywhere between 0.5 and 2 in the show from carrying over
    // into the next move.
    ResetSpeed();
    Ani->SetTrigger(pAniName);
}

void PlayerManager::ResetSpeed() {
    if (Ani) Ani->SetSpeed(1.0f);
}

bool PlayerManager::CheckAniIsIdle() const {
    // Also false without a controller, so a caller waiting for idle needs a dancer to be there.
    return Ani && Ani->CurrentStateName(0) == "dance_idle";
}

float PlayerManager::TurnFor(float pixels) const {
    const int width = engine::Platform::ScreenWidth();
    const float scale = width > 0 ? kReferenceWidth / static_cast<float>(width) : 1.0f;
    return -(pixels * scale * MoveSpeed);
}

// The turn no longer scales with the frame's duration: a drag is a distance already, and the same drag would turn
// her twice as far at 30 frames a second as at 60.
void PlayerManager::PlayerRotate(int value) {
    if (engine::Node* player = PlayerNode()) player->Rotate({0.0f, TurnFor(static_cast<float>(value)), 0.0f});
}

float PlayerManager::MiniGameTurn() const {
    const engine::Node* player = PlayerNode();
    return player ? Signed(player->LocalEulerAngles().y) : 0.0f;
}

void PlayerManager::MiniGameRotate(float degrees) {
    engine::Node* player = PlayerNode();
    if (!player || degrees == 0.0f) return;
    const float turn = std::clamp(MiniGameTurn() + degrees, kMiniGameTurnMin, kMiniGameTurnMax);
    player->SetLocalEulerAngles({0.0f, turn, 0.0f});
}

void PlayerManager::TurnBackToFront(float time) {
    if (engine::Node* player = PlayerNode()) engine::Tweens::RotateLocal(*player, glm::vec3(0.0f), time);
}

void PlayerManager::OnShowEndReset(float time) {
    engine::Node& node = GetNode();
    engine::Tweens::FloatOf(
        *this, [&node] { return node.LocalPosition().y; },
        [&node](float y) {
            // Only y is tweened; x and z are read afresh each time, so they keep whatever they
            // hold.
            glm::vec3 position = node.LocalPosition();
            position.y = y;
            node.SetLocalPosition(position);
        },
        0.0f, time);
    engine::Tweens::RotateLocal(node, glm::vec3(0.0f), time);
}

void PlayerManager::ChangeDress(const std::string& dressName) {
    if (PlayerDress* dress = playerDress.get(); dress && dress->AddDress(dressName)) PlayAni("pose");
}

void PlayerManager::ChangeShoes(const std::string& shoesName) {
    if (PlayerDress* dress = playerDress.get(); dress && dress->AddShoes(shoesName)) PlayAni("pose");
}

PlayerDress* PlayerManager::Dress() const {
    return playerDress.get();
}

engine::Node* PlayerManager::PlayerNode() const {
    engine::AnimationController* animator = Ani.get();
    return animator ? &animator->GetNode() : nullptr;
}

// The show's drag: vertical climbs the pole, horizontal changes the dance speed (or turns her in the mini-game).
void PlayerManager::OnUpdate() {
    if (!engine::Input::AnyKey() && engine::Input::TouchCount() == 0) {
        PressPos = glm::vec3(0.0f);
        return;
    }
    if (!allowMove) return;
    const glm::vec3 pointer(engine::Input::MousePosition(), 0.0f);
    // The first frame of a touch only records where it is.
    if (PressPos == glm::vec3(0.0f)) {
        PressPos = pointer;
        return;
    }
    const glm::vec3 drag = pointer - PressPos;

    engine::Node& node = GetNode();
    glm::vec3 position = node.LocalPosition();
    position.y += drag.y / 5000.0f * static_cast<float>(HorizontalMoveSpeed);
    node.SetLocalPosition(position);

    const bool miniGame = OnMiniGame();
    const float top = miniGame ? MiniGameMoveYMax : MoveYMax;
    const float bottom = miniGame ? MiniGameMoveYMin : MoveYMin;
    if (position.y >= top)
        node.SetLocalPosition({0.0f, top, 0.0f});
    else if (position.y <= bottom)
        node.SetLocalPosition({0.0f, bottom, 0.0f});

    if (miniGame) {
        // She swings round the pole the way the finger goes: a drag to the right carries her round to the right.
        MiniGameRotate(TurnFor(drag.x));
    } else if (Ani && drag.x > 0.0f) {
        float speed = Ani->Speed() + 0.01f;
        if (speed >= 2.0f) speed = 2.0f;
        Ani->SetSpeed(speed);
    } else if (Ani && drag.x < 0.0f) {
        float speed = Ani->Speed() - 0.005f;
        if (speed <= 0.5f) speed = 0.5f;
        Ani->SetSpeed(speed);
    }

    CheckMoneyMove();
    PressPos = pointer;
}

// Is the dancer where the current money direction wants her? Asked every frame of a touch in the mini-game.
void PlayerManager::CheckMoneyMove() {
    GameManager* game = GameManager::Instance;
    if (!game || !game->OnMiniGame) return;
    UIManager* ui = UIManager::Instance;
    const float height = GetNode().LocalPosition().y;
    engine::Node* player = PlayerNode();
    switch (game->miniGameState) {
        case MiniGameState::Up:
            if (!ui) break;
            if (height >= MiniGameMoveYMax)
                ui->ShowUpMoney();
            else
                ui->StopUpEffect();
            break;
        case MiniGameState::Down:
            // The show range's bottom, not the mini-game's: the money flows before she reaches the lowest point.
            if (!ui) break;
            if (height <= MoveYMin)
                ui->ShowDownMoney();
            else
                ui->StopDownEffect();
            break;
        case MiniGameState::Left:
        case MiniGameState::Right: {
            if (!player) break;
            const float yaw = player->LocalEulerAngles().y;
            engine::Log::Diagnostic(engine::LogLevel::Error, BareDecimal(yaw));
            if (!ui) break;
            if (game->miniGameState == MiniGameState::Left) {
                if (yaw <= -150.0f || yaw >= 150.0f)
                    ui->ShowLeftMoney();
                else
                    ui->StopLeftEffect();
            } else {
                if (yaw >= -30.0f && yaw <= 30.0f)
                    ui->ShowRightMoney();
                else
                    ui->StopRightEffect();
            }
            break;
        }
        case MiniGameState::None:
            break;
    }
}
