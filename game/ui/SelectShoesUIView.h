#pragma once
// The shoes screen: every pair of shoes of the unlock table; the default pair is never highlighted; the show
// follows.
#include "game/ui/SelectDressUIViewBase.h"

class SelectShoesUIView : public SelectDressUIViewBase {
public:
    void ShowSelectShoesUI() { ShowSelectUI(); }

protected:
    [[nodiscard]] int ItemKind() const override { return 2; }
    [[nodiscard]] const char* DefaultItemName() const override { return "shoes_000_01"; }
    [[nodiscard]] std::vector<std::string> ItemList() const override;
    [[nodiscard]] PhaseStart NextPhase() const override;
};
