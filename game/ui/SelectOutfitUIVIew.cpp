/*
 * Feeds the shared dress screen with the unlock table's suits in rank order, then hands the flow
 * to shoe selection.
 */
#include "game/ui/SelectOutfitUIVIew.h"

#include "game/flow/GameManager.h"
#include "game/tables/ItemUnlockGLD.h"

std::vector<std::string> SelectOutfitUIVIew::ItemList() const {
    return ItemUnlockGLD::GetInstance().GetSuitListInRank();
}

SelectDressUIViewBase::PhaseStart SelectOutfitUIVIew::NextPhase() const {
    return [] {
        if (GameManager::Instance) GameManager::Instance->StartSelectShoes();
    };
}
