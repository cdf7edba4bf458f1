#include "game/autoplay/AutoPlay.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectLayout.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManager.h"
#include "game/ui/CreatePoleDanceUIButtonView.h"
#include "game/ui/CreatePoleDanceUIView.h"
#include "game/ui/DressAndShoesItemView.h"
#include "game/ui/LockPanel.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/NormalButton.h"
#include "game/ui/OnShowUIView.h"
#include "game/ui/ResultUIView.h"
#include "game/ui/SelectOutfitUIVIew.h"
#include "game/ui/SelectShoesUIView.h"
#include "game/ui/UIManager.h"

#include <fmt/format.h>

#include <cmath>
#include <utility>

namespace {

// Scene references may be handles or plain pointers; both read the same here.
template <typename T>
T* Get(const engine::Ref<T>& ref) {
    return ref.get();
}
template <typename T>
T* Get(T* pointer) {
    return pointer;
}

template <typename View>
bool IsUp(const View& view) {
    auto* component = Get(view);
    return component && component->Owner().ActiveInHierarchy();
}

// A button has finished growing in (screens pop or slide their buttons before they take taps).
bool FullySized(const engine::Node& node) {
    const glm::vec3 scale = node.LocalScale();
    return scale.x > 0.99f && scale.y > 0.99f;
}

// The bot plays with one finger, as on a phone (a finger, unlike a mouse, is not hit-tested while it is up).
constexpr int kFinger = 0;

// Seconds the bot lets pass after a tap before it looks again: the screen answers the tap in that time.
constexpr float kAfterTap = 0.35f;
// Seconds without a new move after which the bot takes a show for stuck.
constexpr float kStuckShow = 10.0f;

}  // namespace

AutoPlay::AutoPlay(engine::ScriptedInputBackend& pointer, Options options,
                   std::function<void(const std::string&)> print)
    : m_pointer(pointer), m_options(options), m_print(std::move(print)) {}

const char* AutoPlay::PhaseName(Phase phase) {
    switch (phase) {
        case Phase::None:
            return "starting";
        case Phase::MainScene:
            return "main screen";
        case Phase::RoutineBuilder:
            return "routine builder";
        case Phase::Outfit:
            return "outfit";
        case Phase::Shoes:
            return "shoes";
        case Phase::Show:
            return "show";
        case Phase::Result:
            return "result";
        case Phase::Unlock:
            return "unlock panel";
        case Phase::Exit:
            return "exit";
    }
    return "?";
}

void AutoPlay::Print(const std::string& line) const {
    if (m_print) m_print(line);
}

AutoPlay::Phase AutoPlay::DetectPhase() const {
    return ScreenPhase(m_phase);
}

AutoPlay::Phase AutoPlay::ScreenPhase(Phase previous) {
    UIManager* ui = UIManager::Instance ? Get(UIManager::Instance) : nullptr;
    if (!ui) return Phase::None;
    if (IsUp(ui->mainSceneUIView)) return Phase::MainScene;
    if (IsUp(ui->createPoleDanceUIView)) return Phase::RoutineBuilder;
    if (IsUp(ui->selectOutfitUIVIew)) return Phase::Outfit;
    if (IsUp(ui->selectShoesUIView)) return Phase::Shoes;
    if (IsUp(ui->onShowUIView)) return Phase::Show;
    if (IsUp(ui->resultUIView)) return Phase::Result;
    if (IsUp(ui->lockPanel)) return Phase::Unlock;
    return previous == Phase::None ? Phase::None : Phase::Exit;
}

void AutoPlay::EnterPhase(Phase phase) {
    // A drag of the finale never outlives the show.
    if (m_holding && phase != Phase::Show) {
        m_pointer.Release(kFinger);
        m_holding = false;
        m_dragState = -1;
    }
    m_phase = phase;
    m_phaseStart = engine::Time::time;
    m_readyAt = engine::Time::time;
    m_dressed = false;
    m_movesSeen = -1;
    m_lastMoveAt = engine::Time::time;
    const GameData& data = GameData::GetInstance();
    Print(fmt::format("autoplay {:9.2f}s  day {} level {}  money {:5}  {}", engine::Time::time, data.Day, data.Level,
                      data.Money, PhaseName(phase)));
}

bool AutoPlay::Busy() const {
    return !m_pointer.IsIdle(kFinger) || engine::Time::time < m_readyAt;
}

bool AutoPlay::TapIfShown(const engine::Node& node) {
    if (!node.Owner().ActiveInHierarchy()) return false;
    const engine::Rect bounds = engine::RectLayout::ScreenBounds(node);
    if (bounds.width < 1.0f || bounds.height < 1.0f) return false;
    const glm::vec2 centre{bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f};
    const engine::EventSystem* events = engine::EventSystem::Get();
    if (!events) return false;
    // Only where the finger would really land on this button (not under a panel, not scrolled out of view).
    const engine::RaycastResult hit = events->Raycast(centre);
    if (!hit.IsValid()) return false;
    const engine::Node& hitNode = hit.gameObject->GetNode();
    if (&hitNode != &node && !hitNode.IsChildOf(node)) return false;
    m_pointer.Tap(centre, kFinger);
    m_readyAt = engine::Time::time + kAfterTap;
    return true;
}

void AutoPlay::Update() {
    if (m_done) return;
    TrackProgress();
    if (m_done) return;
    const Phase phase = DetectPhase();
    if (phase != m_phase) EnterPhase(phase);
    switch (m_phase) {
        case Phase::MainScene:
            PlayMain();
            break;
        case Phase::RoutineBuilder:
            PlayRoutineBuilder();
            break;
        case Phase::Outfit:
            PlayDress(true);
            break;
        case Phase::Shoes:
            PlayDress(false);
            break;
        case Phase::Show:
            PlayShow();
            break;
        case Phase::Result:
            PlayResult();
            break;
        case Phase::Unlock:
            PlayUnlock();
            break;
        case Phase::None:
        case Phase::Exit:
            break;
    }
}

void AutoPlay::TrackProgress() {
    const GameData& data = GameData::GetInstance();
    // Counting starts with the first screen: before it the progress record may not be loaded yet.
    if (m_phase == Phase::None) return;
    if (m_lastDay == 0) {
        m_lastDay = data.Day;
        m_lastLevel = data.Level;
    } else if (data.Day != m_lastDay || data.Level != m_lastLevel) {
        ++m_levelsPlayed;
        if (data.Day != m_lastDay) ++m_daysPlayed;
        m_lastDay = data.Day;
        m_lastLevel = data.Level;
    }
    if (UIManager::Instance)
        if (OnShowUIView* show = Get(Get(UIManager::Instance)->onShowUIView)) m_coinsLanded = show->CoinsLanded();

    const bool levelsMet = m_options.levels > 0 && m_levelsPlayed >= m_options.levels;
    const bool daysMet = m_options.days > 0 && m_daysPlayed >= m_options.days;
    const bool limited = m_options.levels > 0 || m_options.days > 0;
    // Stop once the next level's main screen is up, so the exit has run and the store holds the new level.
    if (limited && (levelsMet || daysMet) && DetectPhase() == Phase::MainScene) {
        m_done = true;
        Print(fmt::format("autoplay {:9.2f}s  done: {} levels, {} days; now day {} level {}, money {}, {} coins",
                          engine::Time::time, m_levelsPlayed, m_daysPlayed, data.Day, data.Level, data.Money,
                          m_coinsLanded));
    }
}

void AutoPlay::PlayMain() {
    if (Busy()) return;
    MainSceneUIView* main = Get(Get(UIManager::Instance)->mainSceneUIView);
    if (!main) return;
    if (NormalButton* start = Get(main->tapToStartBtn)) TapIfShown(start->GetNode());
}

void AutoPlay::PlayRoutineBuilder() {
    if (Busy()) return;
    CreatePoleDanceUIView* builder = Get(Get(UIManager::Instance)->createPoleDanceUIView);
    if (!builder || !GameManager::Instance) return;
    GameManager& game = *Get(GameManager::Instance);
    if (builder->CurAddDanceRootCount < 4) {
        // The wanted move first, then the other moves that are open today, round and round.
        const int want = builder->CurAddDanceRootCount;
        int seen = 0;
        for (const auto& entry : builder->ButtonList) {
            CreatePoleDanceUIButtonView* button = Get(entry);
            if (!button || !button->Owner().ActiveInHierarchy()) continue;
            if (button->LockRoot && Get(button->LockRoot)->Owner().ActiveSelf()) continue;
            const bool wanted = button->DanceNum == game.NeedDanceNum;
            if (want == 0 && !wanted) continue;
            if (want > 0 && seen++ < want - 1) continue;
            if (TapIfShown(button->GetNode())) return;
        }
        // Nothing else is in view: the wanted move again.
        for (const auto& entry : builder->ButtonList)
            if (CreatePoleDanceUIButtonView* button = Get(entry); button && button->DanceNum == game.NeedDanceNum)
                if (TapIfShown(button->GetNode())) return;
        return;
    }
    if (NormalButton* next = Get(builder->NextBtn); next && next->allowClick && FullySized(next->GetNode()))
        TapIfShown(next->GetNode());
}

void AutoPlay::PlayDress(bool outfit) {
    if (Busy()) return;
    UIManager& ui = *Get(UIManager::Instance);
    auto pick = [this](auto* screen) {
        if (!screen) return;
        if (!m_dressed) {
            // The newest unlocked item in view (the list runs by unlock day).
            DressAndShoesItemView* choice = nullptr;
            for (const auto& entry : screen->ButtonList) {
                DressAndShoesItemView* item = Get(entry);
                if (!item || !item->Owner().ActiveInHierarchy()) continue;
                if (item->LockRoot && Get(item->LockRoot)->Owner().ActiveSelf()) continue;
                choice = item;
            }
            if (!choice) return;  // the list is built a frame after the screen opens
            if (TapIfShown(choice->GetNode())) {
                m_dressed = true;
                Print(fmt::format("autoplay {:9.2f}s  puts on {}", engine::Time::time, choice->IconName));
                return;
            }
            // Scrolled out of view: the first unlocked item in view will do.
            for (const auto& entry : screen->ButtonList) {
                DressAndShoesItemView* item = Get(entry);
                if (!item || (item->LockRoot && Get(item->LockRoot)->Owner().ActiveSelf())) continue;
                if (TapIfShown(item->GetNode())) {
                    m_dressed = true;
                    Print(fmt::format("autoplay {:9.2f}s  puts on {}", engine::Time::time, item->IconName));
                    return;
                }
            }
            return;
        }
        if (NormalButton* next = Get(screen->NextBtn); next && next->allowClick && FullySized(next->GetNode()))
            TapIfShown(next->GetNode());
    };
    if (outfit)
        pick(Get(ui.selectOutfitUIVIew));
    else
        pick(Get(ui.selectShoesUIView));
}

void AutoPlay::PlayShow() {
    GameManager* game = GameManager::Instance ? Get(GameManager::Instance) : nullptr;
    OnShowUIView* show = Get(Get(UIManager::Instance)->onShowUIView);
    if (!game || !show) return;
    const int state = game->OnMiniGame ? static_cast<int>(game->miniGameState) : 0;
    if (state != m_dragState && m_pointer.IsIdle(kFinger)) HoldFor(state);

    // A dancer who never comes back to her idle dance (no animation for her yet) would hold the show for ever:
    // once the finale is over and no move has started for a while, the player would skip.
    if (show->CurAddDanceRootCount != m_movesSeen) {
        m_movesSeen = show->CurAddDanceRootCount;
        m_lastMoveAt = engine::Time::time;
    }
    const bool stuck = show->IsPlaying() && !game->OnMiniGame && engine::Time::time - m_lastMoveAt > kStuckShow;
    if (stuck && !m_holding && !Busy() && show->SkipButton && TapIfShown(show->SkipButton->GetNode()))
        Print(fmt::format("autoplay {:9.2f}s  skips a show that does not go on", engine::Time::time));
}

void AutoPlay::HoldFor(int state) {
    if (m_holding) {
        m_pointer.Release(kFinger);
        m_holding = false;
    }
    m_dragState = state;
    if (state == 0) return;
    // Hold the dancer where the direction pays: high up, low down, swung round to the right (left) or a little to
    // the left (right).
    // A drag across the screen turns her half way round, and the finale keeps her turn between half way round to
    // the right and a little left of the front, so these drags land inside each side's range.
    const float w = static_cast<float>(engine::Platform::ScreenWidth());
    const float h = static_cast<float>(engine::Platform::ScreenHeight());
    glm::vec2 from{w * 0.5f, h * 0.45f};
    glm::vec2 to = from;
    switch (state) {
        case 1:  // up
            from = {w * 0.5f, h * 0.2f};
            to = {w * 0.5f, h * 0.2f + 500.0f};
            break;
        case 2:  // down
            from = {w * 0.5f, h * 0.7f};
            to = {w * 0.5f, h * 0.7f - 300.0f};
            break;
        case 3:  // left
            from = {w * 0.3f, h * 0.45f};
            to = {w * 0.3f + 240.0f, h * 0.45f};
            break;
        default:  // right
            from = {w * 0.9f, h * 0.45f};
            to = {w * 0.9f - 480.0f, h * 0.45f};
            break;
    }
    m_pointer.Press(from, kFinger).MoveTo(to, 0.3f, kFinger);
    m_holding = true;
    static const char* const kDirections[] = {"", "up", "down", "left", "right"};
    Print(fmt::format("autoplay {:9.2f}s  drags the dancer {}", engine::Time::time,
                      kDirections[state >= 1 && state <= 4 ? state : 0]));
}

void AutoPlay::PlayResult() {
    if (Busy()) return;
    ResultUIView* result = Get(Get(UIManager::Instance)->resultUIView);
    if (!result) return;
    if (NormalButton* get = Get(result->GetButton); get && FullySized(get->GetNode())) TapIfShown(get->GetNode());
}

void AutoPlay::PlayUnlock() {
    if (Busy()) return;
    LockPanel* panel = Get(Get(UIManager::Instance)->lockPanel);
    if (!panel || !panel->AcceptsContinue() || !panel->ContinueBtn || !panel->ItemIcon) return;
    // Each icon is named after the item it shows.
    std::vector<std::string> shown;
    for (const engine::Node* icon : panel->ItemIcon->Children()) shown.push_back(icon->Owner().Name());
    if (!TapIfShown(panel->ContinueBtn->GetNode())) return;
    m_unlockedSeen.insert(m_unlockedSeen.end(), shown.begin(), shown.end());
    std::string list;
    for (const std::string& name : shown) list += (list.empty() ? "" : ", ") + name;
    Print(fmt::format("autoplay {:9.2f}s  unlocked: {}", engine::Time::time, list));
}
