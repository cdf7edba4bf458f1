/*
 * Sets up one move entry and answers its taps. Init must run first: it stores the move and its
 * unlock day and opens the gate that ButtonClick checks. A tap then either shakes the lock or
 * hands the move to UIManager.
 */
#include "game/ui/CreatePoleDanceUIButtonView.h"

#include "engine/core/SceneObject.h"
#include "engine/resources/Resources.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManager.h"
#include "game/tables/ItemUnlockGLD.h"
#include "game/ui/LockLabel.h"
#include "game/ui/UIManager.h"

#include <string>

void CreatePoleDanceUIButtonView::Init(int pIconNum) {
    allow = true;
    DanceNum = pIconNum;
    const std::string number = std::to_string(pIconNum);
    if (danceIcon) danceIcon->sprite = engine::Resources::Load<engine::Sprite>(number);

    const bool wanted = GameManager::Instance && pIconNum == GameManager::Instance->NeedDanceNum;
    if (Star) Star->Owner().SetActive(wanted);

    unlockDay = ItemUnlockGLD::GetInstance().GetDanceUnlockDay(number);
    const bool locked = IsLocked();
    if (LockRoot) LockRoot->Owner().SetActive(locked);
    if (locked && LockText) LockText->text = LockLabel(unlockDay);
    SilenceTapWhileLocked(*this, locked);
}

// The unlock day itself still counts as locked: with unlockDay 2 the entry is locked on day 2 and
// opens on day 3. Read afresh on each tap, while the overlay keeps the state from Init.
bool CreatePoleDanceUIButtonView::IsLocked() const {
    return unlockDay >= GameData::GetInstance().Day;
}

void CreatePoleDanceUIButtonView::ButtonClick() {
    if (!allow) return;
    if (IsLocked()) {
        ShakeLock();
        return;
    }
    if (UIManager::Instance) UIManager::Instance->AddDance(DanceNum);
}

void CreatePoleDanceUIButtonView::ShowTip() {
    if (handTip) handTip->Owner().SetActive(true);
}

void CreatePoleDanceUIButtonView::HideTip() {
    if (handTip) handTip->Owner().SetActive(false);
}

void CreatePoleDanceUIButtonView::ShakeLock() {
    // The leading :: picks the free function, which this method's own name would otherwise hide.
    if (engine::Node* lock = LockIcon ? LockIcon.get() : LockRoot.get()) ::ShakeLock(*lock);
}
