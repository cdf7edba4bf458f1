/*
 * Feeds the shared dress screen with the unlock table's shoes in rank order, then hands the flow
 * to the show.
 */
#include "game/ui/SelectShoesUIView.h"

#include "game/flow/GameManager.h"
#include "game/tables/ItemUnlockGLD.h"

std::vector<std::string> SelectShoesUIView::ItemList() const {
    return ItemUnlockGLD::GetInstance().GetShoesListInRank();
}

SelectDressUIViewBase::PhaseStart SelectShoesUIView::NextPhase() const {
    return [] {
        if (GameManager::Instance) GameManager::Instance->StartOnShow();
    };
}
