#include "game/ui/ResultUIView.h"

#include "engine/core/Random.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/tween/Tweens.h"
#include "game/audio/ScreenSound.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManager.h"
#include "game/tables/DayGLD.h"
#include "game/ui/NormalButton.h"
#include "game/ui/UIManager.h"

#include <string>

void ResultUIView::ShowResultUI() {
    InitScore();
    InitGetButton();
}

void ResultUIView::InitScore() {
    for (const auto& score : {Score1, Score2, Score3}) {
        if (!score) continue;
        score->text.clear();
        score->GetNode().SetLocalScale({0, 0, 0});
    }
    ShowScore();
}

void ResultUIView::ShowScore() {
    if (!Owner().ActiveInHierarchy()) return;
    engine::StartSequence(*this, ShowScoreAni());
}

int ResultUIView::DrawScore() {
    return engine::Random::Range(7, 11);
}

void ResultUIView::Pop(engine::Node& node) {
    node.SetLocalScale({0, 0, 0});
    engine::Tweens::Scale(node, {1, 1, 1}, 0.3f).SetEase(engine::Ease::OutBack);
}

engine::Sequence ResultUIView::ShowScoreAni() {
    co_await engine::WaitSeconds(1.0f);
    // The first score is the only one that depends on the show: full marks for dancing the wanted move.
    const bool danced = GameManager::Instance && GameManager::Instance->CheckNeedDanceNum();
    const int scores[3] = {danced ? 10 : DrawScore(), DrawScore(), DrawScore()};
    const engine::Ref<engine::Text> texts[3] = {Score1, Score2, Score3};
    for (int i = 0; i < 3; ++i) {
        if (texts[i]) {
            texts[i]->text = std::to_string(scores[i]);
            Pop(texts[i]->GetNode());
            PlayEffect(scoreSound, "ResultUIView");
        }
        co_await engine::WaitSeconds(1.0f);
    }
    ShowGetButton();
}

void ResultUIView::InitGetButton() {
    if (!GetButton) return;
    GetButton->Owner().SetActive(true);
    GetButton->GetNode().SetLocalScale({0, 0, 0});
}

void ResultUIView::ShowGetButton() {
    if (GetButton) Pop(GetButton->GetNode());
}

void ResultUIView::HideNormalButton() {
    if (GetButton) GetButton->Owner().SetActive(false);
}

void ResultUIView::GetButtonClick() {
    HideNormalButton();
    GameData& data = GameData::GetInstance();
    DayGLD& days = DayGLD::GetInstance();
    {
        // The level closes here: its cash, its share of the day and the next level reach the disk in one commit.
        engine::PreferenceStore::Batch close(engine::Prefs());
        if (UIManager::Instance) {
            UIManager::Instance->AddMoney(days.GetDayCashReward(data.Day, data.Level));
            // One level's share of the day, in single precision, so the bar is full after the day's last level.
            // A day listed with no levels closes after one (as the progress record counts it), so it takes the
            // whole bar.
            const int levels = days.GetDayLevel(data.Day);
            UIManager::Instance->AddSlider(1.0f / static_cast<float>(levels > 0 ? levels : 1));
        }
        data.StoreLevelClose();
    }
    engine::Tweens::DelayedCall(1.0f, [] {
        if (GameManager::Instance) GameManager::Instance->EndResult();
    });
}
