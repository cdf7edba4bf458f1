#pragma once
// The outfit screen: every outfit of the unlock table; the default outfit is never highlighted; shoes follow.
#include "game/ui/SelectDressUIViewBase.h"

class SelectOutfitUIVIew : public SelectDressUIViewBase {
public:
    void ShowSelectOutfitUI() { ShowSelectUI(); }

protected:
    [[nodiscard]] int ItemKind() const override { return 1; }
    [[nodiscard]] const char* DefaultItemName() const override { return "suit_000_01"; }
    [[nodiscard]] std::vector<std::string> ItemList() const override;
    [[nodiscard]] PhaseStart NextPhase() const override;
};
