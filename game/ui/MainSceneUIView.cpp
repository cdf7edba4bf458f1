/*
 * Puts the level's opening screen into its starting state from GameData and DayGLD, then reveals
 * the rest on request. ShowMainSceneUI must run first: ShowNeedDanceRoot and ShowTapToStartBtn
 * undo the zero scale and the hidden button it leaves. A tap hands over to GameManager and
 * GameData.
 */
#include "game/ui/MainSceneUIView.h"

#include "engine/core/Log.h"
#include "engine/media/Sprite.h"
#include "engine/resources/Resources.h"
#include "engine/tween/Tweens.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManager.h"
#include "game/tables/DayGLD.h"
#include "game/ui/LockLabel.h"

#include <string>

namespace {
constexpr float kPopTime = 0.3f;
}

void MainSceneUIView::ShowMainSceneUI() {
    InitTapToStartBtn();
    UpdateDay();
    InitNeedDanceRoot();
    UpdateLevel();
}

void MainSceneUIView::InitTapToStartBtn() {
    if (tapToStartBtn) tapToStartBtn->Owner().SetActive(false);
}

void MainSceneUIView::UpdateDay() {
    if (Day) Day->text = DayLabel(GameData::GetInstance().Day);
}

void MainSceneUIView::InitNeedDanceRoot() {
    // Zero scale hides the node while leaving it active, and is where the pop to full size starts.
    if (NeedDanceRoot) NeedDanceRoot->SetLocalScale(glm::vec3(0.0f));
}

void MainSceneUIView::UpdateLevel() {
    // Markers left on from a day with more levels would otherwise stay visible; a day with no
    // levels shows none.
    for (const auto& marker : LevelRoot)
        if (marker) marker->Owner().SetActive(false);

    const GameData& data = GameData::GetInstance();
    const int levels = DayGLD::GetInstance().GetDayLevel(data.Day);
    if (levels <= 0) return;
    if (levels > static_cast<int>(LevelRoot.size()))
        engine::Log::Warning("MainSceneUIView: day {} has {} levels but the screen has {} markers", data.Day, levels,
                             LevelRoot.size());

    // Levels count from 1, the list from 0. With 3 levels and Level 2, the markers read Done,
    // CurSelect, NotDone.
    for (int i = 1; i <= levels && i <= static_cast<int>(LevelRoot.size()); ++i) {
        LevelRootView* marker = LevelRoot[i - 1].get();
        if (!marker) continue;
        marker->Owner().SetActive(true);
        if (i < data.Level)
            marker->Init(LevelRootType::Done);
        else if (i == data.Level)
            marker->Init(LevelRootType::CurSelect);
        else
            marker->Init(LevelRootType::NotDone);
    }
}

void MainSceneUIView::ShowNeedDanceRoot() {
    // The sprite's resource name is the bare number, so move 3 loads "3".
    if (NeedRootImg && GameManager::Instance)
        NeedRootImg->sprite =
            engine::Resources::Load<engine::Sprite>(std::to_string(GameManager::Instance->NeedDanceNum));
    // OutBack overshoots full size briefly before settling.
    if (NeedDanceRoot) engine::Tweens::Scale(*NeedDanceRoot, glm::vec3(1.0f), kPopTime).SetEase(engine::Ease::OutBack);
}

void MainSceneUIView::ShowTapToStartBtn() {
    if (tapToStartBtn) tapToStartBtn->Owner().SetActive(true);
}

void MainSceneUIView::TapToStartBtnClick() {
    if (tapToStartBtn) tapToStartBtn->Owner().SetActive(false);
    if (GameManager::Instance)
        GameManager::Instance->TapToStartStartCreatePoleDance();
    else
        engine::Log::Error("MainSceneUIView: no GameManager to start the level");
    GameData::GetInstance().MissionStart();
}
