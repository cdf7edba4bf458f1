#include "game/ui/ShowUiComponents.h"

#include "engine/resources/ComponentFields.h"
#include "game/ui/LockPanel.h"
#include "game/ui/NormalButton.h"
#include "game/ui/ResultUIView.h"

void RegisterShowUiComponents() {
    engine::ComponentFields<ResultUIView>("ResultUIView")
        .Field("Score1", &ResultUIView::Score1)
        .Field("Score2", &ResultUIView::Score2)
        .Field("Score3", &ResultUIView::Score3)
        .Field("GetButton", &ResultUIView::GetButton);
    engine::ComponentFields<LockPanel>("LockPanel")
        .Field("ContinueBtn", &LockPanel::ContinueBtn)
        .Field("ItemIcon", &LockPanel::ItemIcon);
}
