/*
 * Sets up one outfit or shoes entry and puts its item on the dancer when tapped. Init must run
 * first: it stores the item and its kind, looks up the unlock day in the table for that kind and
 * opens the gate that ButtonClick checks. A tap on an open entry goes to PlayerManager to change
 * the look and then to UIManager to update the selection.
 */
#include "game/ui/DressAndShoesItemView.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/Resources.h"
#include "game/characters/PlayerDress.h"
#include "game/characters/PlayerManager.h"
#include "game/flow/GameData.h"
#include "game/tables/ItemUnlockGLD.h"
#include "game/ui/LockLabel.h"
#include "game/ui/UIManager.h"

void DressAndShoesItemView::Init(int pButtonType, const std::string& pIconNum) {
    allow = true;
    ButtonType = pButtonType;
    IconName = pIconNum;
    // Each entry starts unmarked, so the worn item has to be highlighted after Init.
    HideSelectBg();
    if (danceIcon) danceIcon->sprite = IconOf(pIconNum);

    // An unknown kind keeps whatever day the entry had.
    if (pButtonType == 1)
        unlockDay = ItemUnlockGLD::GetInstance().GetSuitUnlockDay(pIconNum);
    else if (pButtonType == 2)
        unlockDay = ItemUnlockGLD::GetInstance().GetShoesUnlockDay(pIconNum);

    const bool locked = IsLocked();
    if (LockRoot) LockRoot->Owner().SetActive(locked);
    if (locked && LockText) LockText->text = LockLabel(unlockDay);
    SilenceTapWhileLocked(*this, locked);
}

std::shared_ptr<const engine::Sprite> DressAndShoesItemView::IconOf(const std::string& pItem) {
    // The default outfit and shoes look like what this dancer wears for them, her own colours.
    const PlayerDress* dress = PlayerManager::Instance ? PlayerManager::Instance->Dress() : nullptr;
    // The dancer's own variant is tried only when it differs from the item; if it has no sprite,
    // the item's plain icon is used. IconName keeps the item's name either way.
    if (dress && dress->OwnItem(pItem) != pItem)
        if (auto own = engine::Resources::Load<engine::Sprite>(dress->OwnItem(pItem))) return own;
    return engine::Resources::Load<engine::Sprite>(pItem);
}

// The unlock day itself is still locked: an item with unlockDay 4 can be worn from day 5 on.
bool DressAndShoesItemView::IsLocked() const {
    return unlockDay >= GameData::GetInstance().Day;
}

void DressAndShoesItemView::ShowSelectBg() {
    if (bg) bg->Owner().SetActive(true);
}

void DressAndShoesItemView::HideSelectBg() {
    if (bg) bg->Owner().SetActive(false);
}

void DressAndShoesItemView::ButtonClick() {
    if (!allow) return;
    if (IsLocked()) {
        ShakeLock();
        return;
    }
    if (ButtonType == 2) {
        if (PlayerManager::Instance) PlayerManager::Instance->ChangeShoes(IconName);
        if (UIManager::Instance) UIManager::Instance->SetShoesSelect(IconName);
    } else if (ButtonType == 1) {
        if (PlayerManager::Instance) PlayerManager::Instance->ChangeDress(IconName);
        if (UIManager::Instance) UIManager::Instance->SetSuitSelect(IconName);
    } else {
        engine::Log::Error("ButtonTypeError {}", ButtonType);
    }
}

void DressAndShoesItemView::ShakeLock() {
    // The :: is needed to reach the free function rather than this method of the same name.
    if (engine::Node* lock = LockIcon ? LockIcon.get() : LockRoot.get()) ::ShakeLock(*lock);
}
