/*
 * Runs the routine builder from the moment it is shown until Next hands over to GameManager.
 * CurAddDanceRootCount drives it: it is both the number of filled slots and the index of the next
 * one, and after each change UpdateAddBg and CheckNextBtn must run to bring the highlight and the
 * Next button into line. GameManager keeps its own list of the chosen moves, so AddDance and
 * RemoveDance change that list and the slots together. The move entries are rebuilt on each
 * showing by a sequence that spans a frame end.
 */
#include "game/ui/CreatePoleDanceUIView.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/tween/Tweens.h"
#include "game/characters/PlayerManager.h"
#include "game/characters/TeacherManager.h"
#include "game/flow/GameManager.h"
#include "game/tables/ItemUnlockGLD.h"
#include "game/ui/NormalButton.h"

#include <algorithm>
#include <string>

void CreatePoleDanceUIView::ShowCreatePoleDanceUI() {
    // Comes before CheckNextBtn, which reads the count this resets to 0 and therefore hides Next.
    InitDanceRoot();
    engine::StartSequence(*this, InitButtonList());
    ShowCancelBtn();
    CheckNextBtn();
    ShowNeedDanceRoot();
}

void CreatePoleDanceUIView::InitDanceRoot() {
    CurAddDanceRootCount = 0;
    for (const auto& slot : DanceRootList)
        if (slot) slot->Init();
    UpdateAddBg();
}

// The old entries are destroyed first and gone at the end of the frame; the new list starts with the wanted
// move and then every other move once, in unlock order, locked ones included.
engine::Sequence CreatePoleDanceUIView::InitButtonList() {
    CleanBtn(ButtonRoot.get());
    // Lets the destroyed entries go before new ones are made under the same node. Until the
    // sequence resumes, ButtonList still holds the old entries.
    co_await engine::WaitEndOfFrame();
    ButtonList.clear();
    initHandle = false;

    std::vector<int> moves = ItemUnlockGLD::GetInstance().GetDanceListInRank();
    const int wanted = GameManager::Instance ? GameManager::Instance->NeedDanceNum : 0;
    InitButton(wanted);
    // Keeps the wanted move from being listed twice: with 5 wanted, the ranking 1, 3, 5, 7 gives
    // the entries 5, 1, 3, 7.
    if (auto it = std::find(moves.begin(), moves.end(), wanted); it != moves.end()) moves.erase(it);
    for (int move : moves) InitButton(move);
}

CreatePoleDanceUIButtonView* CreatePoleDanceUIView::InitButton(int DanceNum) {
    const auto prototype = engine::Resources::Load<engine::Template>("CreatePoleDanceUIButton");
    if (!prototype || !ButtonRoot) {
        engine::Log::Error("CreatePoleDanceUIView: cannot make the entry of move {}: {}", DanceNum,
                           prototype ? "the list has no content node" : "no template 'CreatePoleDanceUIButton'");
        return nullptr;
    }
    engine::SceneObject& entry = prototype->Instantiate(ButtonRoot.get());
    engine::Node& node = entry.GetNode();
    // Clears whatever local transform the template carries, so every entry starts at the content
    // node's origin, unrotated and at full size.
    node.SetLocalPosition(glm::vec3(0.0f));
    node.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    node.SetLocalScale(glm::vec3(1.0f));

    auto* view = entry.GetComponent<CreatePoleDanceUIButtonView>();
    if (!view) {
        engine::Log::Error(
            "CreatePoleDanceUIView: template 'CreatePoleDanceUIButton' has no CreatePoleDanceUIButtonView");
        // Without its view the entry could not be set up or tapped, so it is not left behind in
        // the list.
        engine::Destroy(&entry);
        return nullptr;
    }
    view->Init(DanceNum);
    // Only the first entry of a build, the wanted move, points the hand at itself.
    if (!initHandle) {
        view->ShowTip();
        initHandle = true;
    } else {
        view->HideTip();
    }
    ButtonList.emplace_back(view);
    return view;
}

void CreatePoleDanceUIView::CleanBtn(engine::Node* node) {
    if (!node) return;
    for (engine::Node* child : node->Children()) engine::Destroy(&child->Owner());
}

// Gives null both for an index outside the list and for an unset slot, so callers need a single
// check.
CreatePoleDanceUIDanceRootView* CreatePoleDanceUIView::Slot(int index) const {
    if (index < 0 || index >= static_cast<int>(DanceRootList.size())) return nullptr;
    return DanceRootList[index].get();
}

void CreatePoleDanceUIView::UpdateAddBg() {
    for (int i = 0; i < MaxDanceRootCount; ++i) {
        if (auto* slot = Slot(i)) {
            // With two slots filled, index 2, the third slot, lights up; with four filled no index
            // matches and every highlight goes off.
            if (i == CurAddDanceRootCount)
                slot->ShowAddBg();
            else
                slot->HideAddBg();
        }
    }
}

void CreatePoleDanceUIView::AddDance(int pDanceNum) {
    HideHandleTip();
    if (CurAddDanceRootCount >= MaxDanceRootCount) return;
    CreatePoleDanceUIDanceRootView* slot = Slot(CurAddDanceRootCount);
    // Leaves before anything is recorded, so GameManager's list and the filled count stay in step
    // when a slot is not set.
    if (!slot) {
        engine::Log::Error("CreatePoleDanceUIView: there is no routine slot {}", CurAddDanceRootCount + 1);
        return;
    }
    HideNeedDanceRoot();
    if (GameManager::Instance) GameManager::Instance->DanceListAddDanceNum(pDanceNum);
    // The slot must hold the move before PlayDance, which demonstrates whatever move the slot has.
    slot->AddDance(pDanceNum);
    slot->PlayDance();
    // Raised only after the slot was used, since the old value is that slot's index; the two calls
    // below need the new one.
    CurAddDanceRootCount += 1;
    UpdateAddBg();
    CheckNextBtn();
}

// Does nothing on an empty routine, so Cancel can stay visible throughout the building.
void CreatePoleDanceUIView::RemoveDance() {
    if (CurAddDanceRootCount <= 0) return;
    if (GameManager::Instance) GameManager::Instance->DanceListReduceDance();
    // Lowered first, so that the count becomes the index of the last filled slot: from 3 filled
    // slots it drops to 2, the third slot.
    CurAddDanceRootCount -= 1;
    if (auto* slot = Slot(CurAddDanceRootCount)) slot->RemoveDance();
    if (PlayerManager::Instance) PlayerManager::Instance->PlayAni("danceIdle");
    if (TeacherManager::Instance) TeacherManager::Instance->PlayAni("danceIdle");
    UpdateAddBg();
    CheckNextBtn();
}

void CreatePoleDanceUIView::CancelBtnClick() {
    RemoveDance();
}

void CreatePoleDanceUIView::CheckNextBtn() {
    if (CurAddDanceRootCount < MaxDanceRootCount)
        HideNextBtn();
    else
        ShowNextBtn();
}

void CreatePoleDanceUIView::ShowNextBtn() {
    if (!NextBtn) return;
    // Takes effect at once, while the button still needs 0.3 seconds to grow. HideNextBtn likewise
    // refuses clicks from the start of its shrinking.
    NextBtn->allowClick = true;
    engine::Tweens::Scale(NextBtn->Owner(), glm::vec3(1.0f), 0.3f);
}

void CreatePoleDanceUIView::HideNextBtn() {
    if (!NextBtn) return;
    NextBtn->allowClick = false;
    engine::Tweens::Scale(NextBtn->Owner(), glm::vec3(0.0f), 0.3f);
}

void CreatePoleDanceUIView::InitCancelBtn() {
    ShowCancelBtn();
}

void CreatePoleDanceUIView::ShowCancelBtn() {
    if (CancelBtn) CancelBtn->Owner().SetActive(true);
}

void CreatePoleDanceUIView::HideCancelBtn() {
    if (CancelBtn) CancelBtn->Owner().SetActive(false);
}

void CreatePoleDanceUIView::ShowNeedDanceRoot() {
    if (NeedRootImg && GameManager::Instance)
        NeedRootImg->sprite =
            engine::Resources::Load<engine::Sprite>(std::to_string(GameManager::Instance->NeedDanceNum));
    if (NeedDanceRoot) engine::Tweens::Scale(*NeedDanceRoot, glm::vec3(1.0f), 0.3f).SetEase(engine::Ease::OutBack);
}

void CreatePoleDanceUIView::HideNeedDanceRoot() {
    if (NeedDanceRoot) engine::Tweens::Scale(*NeedDanceRoot, glm::vec3(0.0f), 0.3f).SetEase(engine::Ease::OutBack);
}

void CreatePoleDanceUIView::InitNeedDanceRoot() {
    // Collapses the panel at once, without a tween, so that ShowNeedDanceRoot can grow it from
    // nothing.
    if (NeedDanceRoot) NeedDanceRoot->SetLocalScale(glm::vec3(0.0f));
}

void CreatePoleDanceUIView::HideHandleTip() {
    for (const auto& button : ButtonList)
        if (button) button->HideTip();
}

void CreatePoleDanceUIView::NextBtnClick() {
    // Next counts only while its button is up: not while it shrinks away on a take-back, nor a second time.
    if (!NextBtn || !NextBtn->allowClick || CurAddDanceRootCount < MaxDanceRootCount) return;
    HideNextBtn();
    // Cancel goes too, so the player cannot take a move back through it once the phase has ended.
    HideCancelBtn();
    if (GameManager::Instance) GameManager::Instance->EndCreatePoleDance();
}
